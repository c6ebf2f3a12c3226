/*
 * Turns the body of a document tree into one HTML page with inline styles. write_page walks the
 * body's direct children and passes paragraphs and tables to Converter, whose output goes piece by
 * piece through HtmlSink to the file. The tree is a flat list in document order: the descendants
 * of node i lie from i + 1 up to, but not including, its end. Stepping by one therefore visits all
 * descendants, while jumping to a node's end moves to its next sibling. The sink counts bytes
 * before it buffers them, and the page is complete only after its close has succeeded.
 */
#include "prepare/docx_page.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/job_context.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "prepare/docx_archive.h"
#include "prepare/docx_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

namespace tessvane::docx {

namespace {

namespace fs = std::filesystem;

// Only marked for the translation tools here; Texts::tr looks the text up when the error is
// thrown.
const char* const no_body = QT_TRANSLATE_NOOP("Texts", "DOCX 没有有效的正文。");
const char* const output_too_large =
    QT_TRANSLATE_NOOP("Texts", "DOCX 转换生成的网页过大，请使用 Word 或 LibreOffice 排版引擎。");

// "td p" is more specific than "p", so paragraphs in cells lose their bottom margin. The fixed
// layout keeps tables at page width, and overflow-wrap breaks long words that would otherwise
// stick out of the narrow columns.
const char* const head = "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                         "table{border-collapse:collapse;width:100%;table-layout:fixed}"
                         "td{border:1px solid #adb5bd;padding:6px;overflow-wrap:anywhere}"
                         "p{margin:0 0 0.6em}td p{margin:0}"
                         "</style></head><body>";
const char* const tail = "</body></html>";
// A span, because it is written inside a run's span within a <p>, where an HTML parser would end
// the paragraph at a <div>. It is displayed as a block since break-after applies to block-level
// boxes.
const char* const page_break = "<span style=\"display:block;break-after:page;height:0\"></span>";

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// The page file, written through a buffer. Fails once more than `limit` bytes were appended.
class HtmlSink {
public:
    HtmlSink(const fs::path& path, std::uint64_t limit) : path_(path), limit_(limit) {
        std::error_code ignored;
        fs::remove(path, ignored); // replaced, never written through a link left there
        file_.reset(create_exclusive(path));
        if (!file_) {
            // Saved at once, since building the message may change errno.
            const int error_number = errno;
            throw_system_error(text(Texts::tr("无法创建网页文件 %1"), path_utf8(path)),
                               error_number);
        }
        // The buffer holds less than one chunk between appends, so a piece of up to one chunk fits
        // without reallocation.
        buffer_.reserve(chunk_bytes * 2);
    }

    void append(std::string_view text) {
        // Counting comes first, so the piece that crosses the limit never enters the buffer. A
        // page of exactly limit_ bytes still passes.
        count(text.size());
        buffer_ += text;
        if (buffer_.size() >= chunk_bytes) {
            flush();
        }
    }

    // Appends text with the five HTML-special characters as character references.
    void append_escaped(std::string_view text) {
        // Start of the stretch not yet written. For "a<b" the loop appends "a" and "&lt;" and sets
        // this to 2, and the last append writes "b". Multi-byte UTF-8 characters pass unchanged,
        // as their bytes never equal these ASCII characters. The limit counts the references at
        // their full length.
        std::size_t plain = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char* reference = nullptr;
            switch (text[i]) {
            case '&':
                reference = "&amp;";
                break;
            case '<':
                reference = "&lt;";
                break;
            case '>':
                reference = "&gt;";
                break;
            case '"':
                reference = "&quot;";
                break;
            case '\'':
                reference = "&#x27;";
                break;
            default:
                // Continues the for loop, not just the switch, so ordinary characters only
                // lengthen the pending stretch.
                continue;
            }
            append(text.substr(plain, i - plain));
            append(reference);
            plain = i + 1;
        }
        append(text.substr(plain));
    }

    // Empties the buffer into the C stream and then flushes that too, so a write error shows here
    // rather than at some later call.
    void flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
            const int error_number = errno;
            throw_system_error(text(Texts::tr("无法写入网页文件 %1"), path_utf8(path_)),
                               error_number);
        }
        buffer_.clear();
        if (std::fflush(file_.get()) != 0) {
            const int error_number = errno;
            throw_system_error(text(Texts::tr("无法写入网页文件 %1"), path_utf8(path_)),
                               error_number);
        }
    }

    // Must be called to finish the page: the destructor closes the file but drops whatever is
    // still in buffer_. The handle is released before fclose so that it is not closed twice, even
    // when fclose fails.
    void close() {
        flush();
        if (std::fclose(file_.release()) != 0) {
            const int error_number = errno;
            throw_system_error(text(Texts::tr("无法写入网页文件 %1"), path_utf8(path_)),
                               error_number);
        }
    }

private:
    void count(std::size_t size) {
        written_ += size;
        if (written_ > limit_) {
            throw Error(text(Texts::tr(output_too_large)));
        }
    }

    fs::path path_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    std::string buffer_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};

bool ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "heading" (any case) or "标题" directly followed by a digit from 1 to 6, anywhere.
bool heading_style(std::string_view value) {
    const std::string_view latin = "heading";
    const std::string_view chinese = "标题";
    const auto level_at = [&](std::size_t i) {
        return i < value.size() && value[i] >= '1' && value[i] <= '6';
    };
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The length test guarantees that a character follows the word, and the digit is checked
        // before the letters are compared. "Heading1" has 8 bytes, so at i = 0 the digit is looked
        // for at index 7. "heading 1" fails because of the blank, while "Heading12" passes because
        // nothing after the first digit is examined.
        if (value.size() - i > latin.size() && level_at(i + latin.size())) {
            bool same = true;
            for (std::size_t k = 0; k < latin.size() && same; ++k) {
                same = ascii_lower(value[i + k]) == latin[k];
            }
            if (same) {
                return true;
            }
        }
        if (value.substr(i, chinese.size()) == chinese && level_at(i + chinese.size())) {
            return true;
        }
    }
    return false;
}

// A whole number, optionally signed, with blanks around it. Magnitudes beyond a million are
// capped there (the font size is clamped long before).
std::optional<long long> whole_number(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Reached for blank text as well as for a lone sign. A second sign, as in "+-5", fails in the
    // loop below because it is not a digit.
    if (text.empty()) {
        return std::nullopt;
    }
    long long number = 0;
    for (const char c : text) {
        if (!ascii_digit(c)) {
            return std::nullopt;
        }
        // Capping after each digit keeps the product far from overflow however long the text is:
        // the largest value before the cap is 1000000 * 10 + 9.
        number = std::min(number * 10 + (c - '0'), 1000000LL);
    }
    return negative ? -number : number;
}

// Half-points as points, clamped to 4..100: "12.0", "10.5", or a bare bound.
std::string font_size(long long half_points) {
    // Zero and negative sizes end here too, so the division below only sees 9 to 199. For 21 it
    // gives 10 with remainder 1, hence "10.5".
    if (half_points <= 8) {
        return "4";
    }
    if (half_points >= 200) {
        return "100";
    }
    return std::to_string(half_points / 2) + (half_points % 2 == 0 ? ".0" : ".5");
}

// The colour goes into a style attribute without escaping, so nothing but hex digits may pass. A
// value such as "auto" fails and leaves the text in its inherited colour.
bool six_hex_digits(std::string_view text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
               return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Holds references only, so the tree, the media map, the sink and the context must outlive it. It
// keeps no state between calls; the output order is simply the order of the calls.
class Converter {
public:
    Converter(const Tree& tree, const std::unordered_map<std::string, std::string>& media,
              HtmlSink& out, const JobContext& context)
        : tree_(tree), media_(media), out_(out), context_(context) {}

    // Collects the paragraph's style from its properties first, because the opening tag must be
    // complete before any run is written. The style is built from fixed pieces, so it needs no
    // escaping.
    void paragraph(std::uint32_t p) {
        context_.check();
        std::string style;
        bool bullet = false;
        if (const auto properties = tree_.child(p, Tag::PPr)) {
            if (const auto jc = tree_.child(*properties, Tag::Jc)) {
                const std::string_view value = tree_.value(*jc);
                if (tree_.has(*jc) && (value == "left" || value == "center" || value == "right")) {
                    style += "text-align:" + std::string(value) + ";";
                } else if (tree_.has(*jc) && value == "both") {
                    style += "text-align:justify;";
                }
            }
            if (const auto name = tree_.child(*properties, Tag::PStyle)) {
                if (tree_.has(*name) && heading_style(tree_.value(*name))) {
                    // All heading levels get the same look. A run with its own size still
                    // overrides this one, since its span lies inside the paragraph.
                    style += "font-weight:bold;font-size:1.25em;";
                }
            }
            // Only the presence of the element counts, so a list item gets a bullet whatever its
            // numbering.
            bullet = tree_.child(*properties, Tag::NumPr).has_value();
            if (tree_.child(*properties, Tag::PageBreakBefore)) {
                style += "break-before:page;";
            }
        }
        // pre-wrap keeps repeated blanks in the document's text, which HTML would otherwise
        // collapse into one.
        out_.append("<p style=\"white-space:pre-wrap;");
        out_.append(style);
        out_.append("\">");
        bool empty = true;
        if (bullet) {
            out_.append("\u2022 ");
            empty = false;
        }
        // Steps through all descendants, not just children, so runs wrapped in other elements are
        // found. run() itself looks only at direct children, which leaves a run nested inside
        // another one to this loop.
        for (std::uint32_t i = p + 1; i < tree_[p].end; ++i) {
            if (tree_[i].tag == Tag::R) {
                run(i);
                empty = false;
            }
        }
        if (empty) {
            // A <p> without content would collapse to no height; the blank keeps the empty line
            // visible.
            out_.append("&nbsp;");
        }
        out_.append("</p>");
    }

    // Tables nest without limit in a hostile file, so the walk keeps its own stack.
    void table(std::uint32_t t) {
        enum class Level { Table, Row, Cell };
        struct Frame {
            std::uint32_t node;
            std::uint32_t next; // next child to visit
            Level level;
        };
        // Take a table at node 5, its row at 6, cell at 7 and paragraph at 8, all ending at 9. The
        // frames are pushed with next = 6, 7 and 8, and each next becomes 9 as its child is taken.
        // After the paragraph the three frames are popped in turn, writing </td>, </tr> and
        // </table>.
        std::vector<Frame> stack{{t, t + 1, Level::Table}};
        out_.append("<table>");
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next >= tree_[frame.node].end) {
                out_.append(frame.level == Level::Table ? "</table>"
                            : frame.level == Level::Row ? "</tr>"
                                                        : "</td>");
                stack.pop_back();
                continue;
            }
            const std::uint32_t c = frame.next;
            // Advanced before anything is pushed, so that the parent resumes at the following
            // sibling. A push may also move the stack's storage, so frame must not be used after
            // one. Children that match no branch below are skipped with all their content.
            frame.next = tree_[c].end;
            const Tag tag = tree_[c].tag;
            if (frame.level == Level::Table && tag == Tag::Tr) {
                out_.append("<tr>");
                stack.push_back({c, c + 1, Level::Row});
            } else if (frame.level == Level::Row && tag == Tag::Tc) {
                out_.append("<td colspan=\"");
                out_.append(colspan(c));
                out_.append("\">");
                stack.push_back({c, c + 1, Level::Cell});
            } else if (frame.level == Level::Cell && tag == Tag::P) {
                paragraph(c);
            } else if (frame.level == Level::Cell && tag == Tag::Tbl) {
                out_.append("<table>");
                stack.push_back({c, c + 1, Level::Table});
            }
        }
    }

private:
    // A property without a value counts as on, and a missing one as off. "none" is the off value
    // for underlines, where a style name such as "single" means on.
    bool switched_on(std::optional<std::uint32_t> node) const {
        if (!node) {
            return false;
        }
        if (!tree_.has(*node)) {
            return true;
        }
        const std::string_view value = tree_.value(*node);
        return value != "0" && value != "false" && value != "none";
    }

    void run(std::uint32_t r) {
        std::string style;
        if (const auto properties = tree_.child(r, Tag::RPr)) {
            const std::uint32_t rpr = *properties;
            if (switched_on(tree_.child(rpr, Tag::B))) {
                style += "font-weight:bold;";
            }
            if (switched_on(tree_.child(rpr, Tag::I))) {
                style += "font-style:italic;";
            }
            if (switched_on(tree_.child(rpr, Tag::U))) {
                style += "text-decoration:underline;";
            }
            if (switched_on(tree_.child(rpr, Tag::Strike))) {
                style += "text-decoration:line-through;";
            }
            if (const auto color = tree_.child(rpr, Tag::Color)) {
                if (tree_.has(*color) && six_hex_digits(tree_.value(*color))) {
                    style += "color:#" + std::string(tree_.value(*color)) + ";";
                }
            }
            if (const auto size = tree_.child(rpr, Tag::Sz)) {
                if (tree_.has(*size)) {
                    // A size that is not a whole number adds no font-size, so the run inherits the
                    // paragraph's.
                    if (const auto half_points = whole_number(tree_.value(*size))) {
                        style += "font-size:" + font_size(*half_points) + "pt;";
                    }
                }
            }
        }
        out_.append("<span style=\"");
        out_.append(style);
        out_.append("\">");
        // Jumps from child to child. Only T carries text from the document, so it is the one that
        // needs escaping; the others write fixed markup or go to pictures().
        for (std::uint32_t c = r + 1; c < tree_[r].end; c = tree_[c].end) {
            switch (tree_[c].tag) {
            case Tag::T:
                out_.append_escaped(tree_.value(c));
                break;
            case Tag::Tab:
                out_.append("&emsp;&emsp;");
                break;
            case Tag::Br:
            case Tag::Cr:
                out_.append(tree_.has(c) && tree_.value(c) == "page" ? page_break : "<br>");
                break;
            case Tag::Drawing:
                pictures(c);
                break;
            default:
                break;
            }
        }
        out_.append("</span>");
    }

    // Searches the drawing at any depth, as the picture reference may lie several elements down.
    // Runs nested in the drawing are also reached by paragraph(), which is how an inner drawing
    // gets written again on its own.
    void pictures(std::uint32_t drawing) {
        for (std::uint32_t i = drawing + 1; i < tree_[drawing].end; ++i) {
            if (tree_[i].tag != Tag::Blip || !tree_.has(i)) {
                continue;
            }
            // Pictures that were not copied have no entry and are left out without a placeholder.
            // The URI is written as it stands because the map already holds it escaped.
            const auto found = media_.find(std::string(tree_.value(i)));
            if (found != media_.end()) {
                out_.append("<img src=\"");
                out_.append(found->second);
                out_.append("\" style=\"max-width:100%;height:auto\">");
            }
        }
    }

    std::string colspan(std::uint32_t cell) const {
        if (const auto properties = tree_.child(cell, Tag::TcPr)) {
            if (const auto span = tree_.child(*properties, Tag::GridSpan)) {
                const std::string_view value = tree_.value(*span);
                // The value goes unescaped into an attribute, so only digits are accepted: "3" is
                // passed on, "-2" becomes "1". The empty test is needed because all_of is true for
                // an empty range.
                if (tree_.has(*span) && !value.empty() &&
                    std::all_of(value.begin(), value.end(), ascii_digit)) {
                    return std::string(value);
                }
            }
        }
        return "1";
    }

    const Tree& tree_;
    const std::unordered_map<std::string, std::string>& media_;
    HtmlSink& out_;
    const JobContext& context_;
};

} // namespace

void write_page(const Tree& tree, const std::unordered_map<std::string, std::string>& media,
                const fs::path& target, std::uint64_t limit, const JobContext& context) {
    HtmlSink out(target, limit);
    out.append(head);
    // Puts the head on disk before the tree is examined, so the file already has it when the
    // missing body is reported.
    out.flush();

    std::optional<std::uint32_t> body;
    // child() starts from node 0, the root, which an empty tree does not have.
    if (!tree.nodes.empty()) {
        body = tree.child(0, Tag::Body);
    }
    if (!body) {
        throw Error(text(Texts::tr(no_body)));
    }
    Converter converter(tree, media, out, context);
    // Moves from sibling to sibling. Body children other than paragraphs and tables are skipped
    // together with what they contain.
    for (std::uint32_t c = *body + 1; c < tree[*body].end; c = tree[c].end) {
        context.check();
        if (tree[c].tag == Tag::P) {
            converter.paragraph(c);
        } else if (tree[c].tag == Tag::Tbl) {
            converter.table(c);
        }
    }
    // The closing tags count towards the limit too, so a page can still fail here after its last
    // element was accepted.
    out.append(tail);
    out.close();
}

} // namespace tessvane::docx
