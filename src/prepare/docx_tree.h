#pragma once
// The document tree reader of the built-in DOCX route. XML is parsed with QXmlStreamReader fed
// in chunks; the body becomes a compact tree of the elements the conversion looks at (unknown
// elements without such descendants are dropped while parsing), stored in document order so
// that the descendants of a node are the nodes right after it.

#include "base/plain_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessvane {

class JobContext;

namespace docx {

class MemberReader;

// Marked for translation: shown through Texts::tr.
inline constexpr const char* body_too_large =
    QT_TRANSLATE_NOOP("Texts", "DOCX 正文过大，请使用 Word 或 LibreOffice 排版引擎。");

// Elements the conversion looks at; everything else is Other.
enum class Tag : std::uint8_t {
    Other,
    Body,
    P,
    Tbl,
    Tr,
    Tc,
    TcPr,
    GridSpan,
    PPr,
    Jc,
    PStyle,
    NumPr,
    PageBreakBefore,
    R,
    RPr,
    B,
    I,
    U,
    Strike,
    Color,
    Sz,
    T,
    Tab,
    Br,
    Cr,
    Drawing,
    Blip,
};

struct Node {
    std::uint64_t value_at = 0; // offset of the kept value in the text pool
    std::uint32_t value_size = 0;
    std::uint32_t end = 0; // one past the last descendant
    Tag tag = Tag::Other;
    bool has_value = false; // attribute present, or text seen
};

// The body as nodes in document order: the descendants of node i are i+1 .. end-1, its first
// child is i+1 and the sibling after child c is nodes[c].end.
class Tree {
public:
    std::vector<Node> nodes;
    std::string pool;

    const Node& operator[](std::uint32_t i) const { return nodes[i]; }
    bool has(std::uint32_t i) const { return nodes[i].has_value; }
    std::string_view value(std::uint32_t i) const {
        return std::string_view(pool).substr(static_cast<std::size_t>(nodes[i].value_at),
                                             nodes[i].value_size);
    }

    // First direct child with this tag.
    std::optional<std::uint32_t> child(std::uint32_t parent, Tag tag) const {
        for (std::uint32_t c = parent + 1; c < nodes[parent].end; c = nodes[c].end) {
            if (nodes[c].tag == tag) {
                return c;
            }
        }
        return std::nullopt;
    }
};

// Relationships in order of first appearance; a repeated id takes the later target.
class Relationships {
public:
    void put(std::string id, std::string target) {
        const auto found = index_.find(id);
        if (found != index_.end()) {
            entries_[found->second].second = std::move(target);
            return;
        }
        index_.emplace(id, entries_.size());
        entries_.emplace_back(std::move(id), std::move(target));
    }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Reads the XML member `name` into the body tree; `size_hint` is the member's size. XML that
// declares a document type is refused before any entity is expanded. Fails (Error) with the
// XML parser's description or with a message of its own, or with Cancelled (tested per parsed
// chunk).
Tree read_body(MemberReader& member, const std::string& name, std::uint64_t size_hint,
               const JobContext& context);

// Reads the package relationships in the XML member `name`; external targets are left out.
// Fails as read_body does.
Relationships read_relationships(MemberReader& member, const std::string& name,
                                 const JobContext& context);

} // namespace docx

} // namespace tessvane
