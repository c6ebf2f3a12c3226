// DOCX to HTML. The package is read with libzip and every member through a byte count that stops
// as soon as the data outgrows its recorded size. XML is parsed with QXmlStreamReader fed in
// chunks; the body becomes a compact tree of the elements the conversion looks at (unknown
// elements without such descendants are dropped while parsing), stored in document order so
// that the descendants of a node are the nodes right after it. The page is written through a
// buffered sink with a size cap, so that markup whose output grows faster than its input (a
// picture inside nested drawings is listed once for every enclosing drawing) cannot fill the
// disk.

#include "prepare/docx_to_html.h"

#include "model/errors.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "prepare/html_printing.h"

#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessvane {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t picture_limit = 33554432; // bytes, uncompressed
constexpr std::size_t chunk_bytes = 262144;       // copy and parse chunk
constexpr std::uint64_t min_output_limit = 64ull * 1024 * 1024;
constexpr std::uint64_t output_per_body_byte = 64; // output cap: this many bytes per body byte

const char* const document_member = "word/document.xml";
const char* const relationships_member = "word/_rels/document.xml.rels";
const char* const media_prefix = "word/media/";
const char* const images_folder = "docx-images";

const char* const body_too_large = "DOCX 正文过大，请使用 Word 或 LibreOffice 排版引擎。";
const char* const no_body = "DOCX 没有有效的正文。";
const char* const picture_too_large = "跳过过大的内嵌图片：";
const char* const relationships_too_large =
    "DOCX 的关系部件过大，请使用 Word 或 LibreOffice 排版引擎。";
const char* const output_too_large =
    "DOCX 转换生成的网页过大，请使用 Word 或 LibreOffice 排版引擎。";

const char* const head = "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                         "table{border-collapse:collapse;width:100%;table-layout:fixed}"
                         "td{border:1px solid #adb5bd;padding:6px;overflow-wrap:anywhere}"
                         "p{margin:0 0 0.6em}td p{margin:0}"
                         "</style></head><body>";
const char* const tail = "</body></html>";
const char* const page_break = "<span style=\"display:block;break-after:page;height:0\"></span>";

const QLatin1String w_ns("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QLatin1String a_ns("http://schemas.openxmlformats.org/drawingml/2006/main");
const QLatin1String r_ns("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

std::string doctype_refused(const std::string& member) {
    return "DOCX 文件的 " + member + " 含有文档类型声明（DTD），出于安全考虑不予转换。";
}

std::string inconsistent_member(const std::string& member) {
    return "DOCX 压缩包已损坏：" + member + " 解压后的数据多于压缩包记录的大小。";
}

// ---- archive ---------------------------------------------------------------------------------

std::string zip_code_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// A ZIP archive opened for reading. Owns the zip_t.
class Archive {
public:
    explicit Archive(const fs::path& path) {
        int code = 0;
        zip_ = zip_open(path_utf8(path).c_str(), ZIP_RDONLY, &code);
        if (zip_ == nullptr) {
            throw Error(zip_code_text(code));
        }
    }
    ~Archive() { zip_discard(zip_); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    zip_t* get() const noexcept { return zip_; }

    // Index of the member with exactly this name, or nullopt.
    std::optional<zip_uint64_t> find(const std::string& name) const {
        const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_ENC_GUESS);
        if (index < 0) {
            return std::nullopt;
        }
        return static_cast<zip_uint64_t>(index);
    }

    // Like find, but a missing member fails with the archive reader's description.
    zip_uint64_t require(const std::string& name) const {
        const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_ENC_GUESS);
        if (index < 0) {
            throw Error(std::string(zip_strerror(zip_)) + ": " + name);
        }
        return static_cast<zip_uint64_t>(index);
    }

    // The uncompressed size the archive records for a member.
    std::uint64_t recorded_size(zip_uint64_t index, const std::string& name) const {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip_, index, 0, &stat) != 0) {
            throw Error(std::string(zip_strerror(zip_)) + ": " + name);
        }
        if ((stat.valid & ZIP_STAT_SIZE) == 0) {
            throw Error(zip_code_text(ZIP_ER_INCONS) + ": " + name);
        }
        return stat.size;
    }

private:
    zip_t* zip_ = nullptr;
};

// The data of one member, read in pieces. Owns the zip_file_t. Never yields more than the
// recorded size: a member whose data goes on beyond it fails at the first extra byte.
class MemberReader {
public:
    MemberReader(const Archive& archive, zip_uint64_t index, std::string name)
        : name_(std::move(name)), expected_(archive.recorded_size(index, name_)) {
        file_ = zip_fopen_index(archive.get(), index, 0);
        if (file_ == nullptr) {
            throw Error(std::string(zip_strerror(archive.get())) + ": " + name_);
        }
    }
    ~MemberReader() { zip_fclose(file_); }
    MemberReader(const MemberReader&) = delete;
    MemberReader& operator=(const MemberReader&) = delete;

    std::uint64_t recorded_size() const noexcept { return expected_; }

    // Fills up to `capacity` bytes; 0 means the member has ended.
    std::size_t read(char* buffer, std::size_t capacity) {
        // Ask for one byte more than is left, so that data beyond the recorded size shows.
        const std::uint64_t allowed = expected_ - done_ + 1;
        const auto wanted = static_cast<zip_uint64_t>(std::min<std::uint64_t>(capacity, allowed));
        const zip_int64_t got = zip_fread(file_, buffer, wanted);
        if (got < 0) {
            throw Error(std::string(zip_file_strerror(file_)) + ": " + name_);
        }
        done_ += static_cast<std::uint64_t>(got);
        if (done_ > expected_) {
            throw Error(inconsistent_member(name_));
        }
        return static_cast<std::size_t>(got);
    }

private:
    std::string name_;
    std::uint64_t expected_ = 0;
    std::uint64_t done_ = 0;
    zip_file_t* file_ = nullptr;
};

// ---- XML -------------------------------------------------------------------------------------

// Tokens of one XML member, the data fed to the parser chunk by chunk. A document type
// declaration is refused as soon as the parser reports it: entities are only expanded where
// they are referenced, after the declaration, and the parser itself never opens a file or a
// network address.
class XmlPull {
public:
    XmlPull(MemberReader& member, std::string name, const JobContext& context)
        : member_(member), name_(std::move(name)), context_(context), chunk_(chunk_bytes) {}

    QXmlStreamReader& reader() noexcept { return reader_; }

    // The next token; EndDocument once the root element has closed.
    QXmlStreamReader::TokenType next() {
        for (;;) {
            const QXmlStreamReader::TokenType token = reader_.readNext();
            if (token == QXmlStreamReader::DTD) {
                throw Error(doctype_refused(name_));
            }
            if (token != QXmlStreamReader::Invalid) {
                return token;
            }
            if (reader_.error() != QXmlStreamReader::PrematureEndOfDocumentError || ended_) {
                throw Error(name_ + ": " + reader_.errorString().toStdString() + " (line " +
                            std::to_string(reader_.lineNumber()) + ", column " +
                            std::to_string(reader_.columnNumber()) + ")");
            }
            context_.check();
            const std::size_t got = member_.read(chunk_.data(), chunk_.size());
            if (got == 0) {
                ended_ = true; // the next premature end is the document's own
            } else {
                reader_.addData(QByteArray(chunk_.data(), static_cast<int>(got)));
            }
        }
    }

private:
    MemberReader& member_;
    std::string name_;
    const JobContext& context_;
    std::vector<char> chunk_;
    QXmlStreamReader reader_;
    bool ended_ = false;
};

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

struct WordName {
    QLatin1String name;
    Tag tag;
};

const WordName word_names[] = {
    {QLatin1String("p"), Tag::P},
    {QLatin1String("r"), Tag::R},
    {QLatin1String("t"), Tag::T},
    {QLatin1String("rPr"), Tag::RPr},
    {QLatin1String("pPr"), Tag::PPr},
    {QLatin1String("sz"), Tag::Sz},
    {QLatin1String("b"), Tag::B},
    {QLatin1String("i"), Tag::I},
    {QLatin1String("u"), Tag::U},
    {QLatin1String("color"), Tag::Color},
    {QLatin1String("strike"), Tag::Strike},
    {QLatin1String("tab"), Tag::Tab},
    {QLatin1String("br"), Tag::Br},
    {QLatin1String("cr"), Tag::Cr},
    {QLatin1String("jc"), Tag::Jc},
    {QLatin1String("pStyle"), Tag::PStyle},
    {QLatin1String("numPr"), Tag::NumPr},
    {QLatin1String("pageBreakBefore"), Tag::PageBreakBefore},
    {QLatin1String("tc"), Tag::Tc},
    {QLatin1String("tr"), Tag::Tr},
    {QLatin1String("tcPr"), Tag::TcPr},
    {QLatin1String("gridSpan"), Tag::GridSpan},
    {QLatin1String("tbl"), Tag::Tbl},
    {QLatin1String("drawing"), Tag::Drawing},
    {QLatin1String("body"), Tag::Body},
};

Tag classify(QStringRef ns, QStringRef name) {
    if (ns == w_ns) {
        for (const WordName& entry : word_names) {
            if (name == entry.name) {
                return entry.tag;
            }
        }
    } else if (ns == a_ns && name == QLatin1String("blip")) {
        return Tag::Blip;
    }
    return Tag::Other;
}

// Which attribute (or the text) a node keeps.
enum class Keep { Nothing, Val, Type, Embed, Text };

Keep kept_value(Tag tag) {
    switch (tag) {
    case Tag::Jc:
    case Tag::PStyle:
    case Tag::B:
    case Tag::I:
    case Tag::U:
    case Tag::Strike:
    case Tag::Color:
    case Tag::Sz:
    case Tag::GridSpan:
        return Keep::Val;
    case Tag::Br:
    case Tag::Cr:
        return Keep::Type;
    case Tag::Blip:
        return Keep::Embed;
    case Tag::T:
        return Keep::Text;
    default:
        return Keep::Nothing;
    }
}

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

void check_pool(const std::string& pool, std::size_t more) {
    if (pool.size() + more > std::numeric_limits<std::uint32_t>::max()) {
        throw Error(body_too_large);
    }
}

void keep_value(Tree& tree, Node& node, QStringRef value) {
    const QByteArray bytes = value.toUtf8();
    check_pool(tree.pool, static_cast<std::size_t>(bytes.size()));
    node.value_at = tree.pool.size();
    node.value_size = static_cast<std::uint32_t>(bytes.size());
    node.has_value = true;
    tree.pool.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<QStringRef> attribute(const QXmlStreamAttributes& attributes, QLatin1String ns,
                                    QLatin1String name) {
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == name && a.namespaceUri() == ns) {
            return a.value();
        }
    }
    return std::nullopt;
}

Tree parse_body(XmlPull& pull, std::uint64_t size_hint) {
    Tree tree;
    tree.nodes.reserve(static_cast<std::size_t>(size_hint / 64));
    std::vector<std::uint32_t> open;
    QXmlStreamReader& reader = pull.reader();
    for (;;) {
        const QXmlStreamReader::TokenType token = pull.next();
        if (token == QXmlStreamReader::EndDocument) {
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            if (tree.nodes.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
                throw Error(body_too_large);
            }
            Node node;
            node.tag = classify(reader.namespaceUri(), reader.name());
            std::optional<QStringRef> value;
            switch (kept_value(node.tag)) {
            case Keep::Val:
                value = attribute(reader.attributes(), w_ns, QLatin1String("val"));
                break;
            case Keep::Type:
                value = attribute(reader.attributes(), w_ns, QLatin1String("type"));
                break;
            case Keep::Embed:
                value = attribute(reader.attributes(), r_ns, QLatin1String("embed"));
                break;
            default:
                break;
            }
            if (value) {
                keep_value(tree, node, *value);
            }
            open.push_back(static_cast<std::uint32_t>(tree.nodes.size()));
            tree.nodes.push_back(node);
        } else if (token == QXmlStreamReader::EndElement) {
            const std::uint32_t index = open.back();
            open.pop_back();
            Node& node = tree.nodes[index];
            node.end = static_cast<std::uint32_t>(tree.nodes.size());
            if (node.tag == Tag::Other && node.end == index + 1) {
                tree.nodes.pop_back(); // nothing the conversion reads is inside
            }
        } else if (token == QXmlStreamReader::Characters && !open.empty() &&
                   tree.nodes[open.back()].tag == Tag::T) {
            Node& node = tree.nodes[open.back()];
            const QByteArray bytes = reader.text().toUtf8();
            check_pool(tree.pool, node.value_size + static_cast<std::size_t>(bytes.size()));
            if (!node.has_value) {
                node.value_at = tree.pool.size();
                node.has_value = true;
            } else if (node.value_at + node.value_size != tree.pool.size()) {
                // An element inside the text kept a value in between: move the text to the end.
                const std::string earlier = tree.pool.substr(node.value_at, node.value_size);
                node.value_at = tree.pool.size();
                tree.pool += earlier;
            }
            tree.pool.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            node.value_size += static_cast<std::uint32_t>(bytes.size());
        }
    }
    return tree;
}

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

std::string plain_attribute(const QXmlStreamAttributes& attributes, QLatin1String name,
                            bool* present = nullptr) {
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == name && a.namespaceUri().isEmpty()) {
            if (present != nullptr) {
                *present = true;
            }
            return a.value().toString().toStdString();
        }
    }
    if (present != nullptr) {
        *present = false;
    }
    return {};
}

Relationships parse_relationships(XmlPull& pull) {
    Relationships relationships;
    QXmlStreamReader& reader = pull.reader();
    int depth = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = pull.next();
        if (token == QXmlStreamReader::EndDocument) {
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                const QXmlStreamAttributes attributes = reader.attributes();
                if (plain_attribute(attributes, QLatin1String("TargetMode")) != "External") {
                    relationships.put(plain_attribute(attributes, QLatin1String("Id")),
                                      plain_attribute(attributes, QLatin1String("Target")));
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return relationships;
}

// ---- pictures --------------------------------------------------------------------------------

// "word/" + target, with backslashes as slashes, empty and "." segments dropped and ".." taking
// away the segment before it (a leading ".." stays).
std::string member_name(const std::string& target) {
    std::string text = "word/" + target;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos) {
            slash = text.size();
        }
        const std::string segment = text.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
            } else {
                segments.push_back(segment);
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string name;
    for (const std::string& segment : segments) {
        name += name.empty() ? segment : "/" + segment;
    }
    return name;
}

std::string last_segment(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The last extension of the member's file name with its dot, case kept; nothing when there is
// none, or when it holds anything but ASCII letters and digits (it becomes part of a file name
// of ours).
std::string picture_extension(const std::string& name) {
    const std::string file = last_segment(name);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= file.size()) {
        return {};
    }
    const std::string extension = file.substr(dot);
    const bool plain = std::all_of(extension.begin() + 1, extension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return plain && extension.size() <= 16 ? extension : std::string();
}

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// Copies a member into a new file at `path` in chunks, with a stop test before each.
void copy_member(const Archive& archive, zip_uint64_t index, const std::string& name,
                 const fs::path& path, const JobContext& context) {
    MemberReader member(archive, index, name);
    std::error_code ignored;
    fs::remove(path, ignored); // a file left by an earlier run in this work folder
    std::unique_ptr<std::FILE, FileCloser> file(create_exclusive(path));
    if (!file) {
        throw_system_error("无法创建图片文件 " + path_utf8(path), errno);
    }
    std::vector<char> chunk(chunk_bytes);
    try {
        for (;;) {
            context.check();
            const std::size_t got = member.read(chunk.data(), chunk.size());
            if (got == 0) {
                break;
            }
            if (std::fwrite(chunk.data(), 1, got, file.get()) != got) {
                throw_system_error("无法写入图片文件 " + path_utf8(path), errno);
            }
        }
        if (std::fclose(file.release()) != 0) {
            throw_system_error("无法写入图片文件 " + path_utf8(path), errno);
        }
    } catch (...) {
        file.reset();
        fs::remove(path, ignored);
        throw;
    }
}

// ---- HTML ------------------------------------------------------------------------------------

// The page file, written through a buffer. Fails once more than `limit` bytes were appended.
class HtmlSink {
public:
    HtmlSink(const fs::path& path, std::uint64_t limit) : path_(path), limit_(limit) {
        std::error_code ignored;
        fs::remove(path, ignored); // replaced, never written through a link left there
        file_.reset(create_exclusive(path));
        if (!file_) {
            throw_system_error("无法创建网页文件 " + path_utf8(path), errno);
        }
        buffer_.reserve(chunk_bytes * 2);
    }

    void append(std::string_view text) {
        count(text.size());
        buffer_ += text;
        if (buffer_.size() >= chunk_bytes) {
            flush();
        }
    }

    // Appends text with the five HTML-special characters as character references.
    void append_escaped(std::string_view text) {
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
                continue;
            }
            append(text.substr(plain, i - plain));
            append(reference);
            plain = i + 1;
        }
        append(text.substr(plain));
    }

    void flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
            throw_system_error("无法写入网页文件 " + path_utf8(path_), errno);
        }
        buffer_.clear();
        if (std::fflush(file_.get()) != 0) {
            throw_system_error("无法写入网页文件 " + path_utf8(path_), errno);
        }
    }

    void close() {
        flush();
        if (std::fclose(file_.release()) != 0) {
            throw_system_error("无法写入网页文件 " + path_utf8(path_), errno);
        }
    }

private:
    void count(std::size_t size) {
        written_ += size;
        if (written_ > limit_) {
            throw Error(output_too_large);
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
    if (text.empty()) {
        return std::nullopt;
    }
    long long number = 0;
    for (const char c : text) {
        if (!ascii_digit(c)) {
            return std::nullopt;
        }
        number = std::min(number * 10 + (c - '0'), 1000000LL);
    }
    return negative ? -number : number;
}

// Half-points as points, clamped to 4..100: "12.0", "10.5", or a bare bound.
std::string font_size(long long half_points) {
    if (half_points <= 8) {
        return "4";
    }
    if (half_points >= 200) {
        return "100";
    }
    return std::to_string(half_points / 2) + (half_points % 2 == 0 ? ".0" : ".5");
}

bool six_hex_digits(std::string_view text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
               return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

class Converter {
public:
    Converter(const Tree& tree, const std::unordered_map<std::string, std::string>& media,
              HtmlSink& out, const JobContext& context)
        : tree_(tree), media_(media), out_(out), context_(context) {}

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
                    style += "font-weight:bold;font-size:1.25em;";
                }
            }
            bullet = tree_.child(*properties, Tag::NumPr).has_value();
            if (tree_.child(*properties, Tag::PageBreakBefore)) {
                style += "break-before:page;";
            }
        }
        out_.append("<p style=\"white-space:pre-wrap;");
        out_.append(style);
        out_.append("\">");
        bool empty = true;
        if (bullet) {
            out_.append("\u2022 ");
            empty = false;
        }
        for (std::uint32_t i = p + 1; i < tree_[p].end; ++i) {
            if (tree_[i].tag == Tag::R) {
                run(i);
                empty = false;
            }
        }
        if (empty) {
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
                    if (const auto half_points = whole_number(tree_.value(*size))) {
                        style += "font-size:" + font_size(*half_points) + "pt;";
                    }
                }
            }
        }
        out_.append("<span style=\"");
        out_.append(style);
        out_.append("\">");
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

    void pictures(std::uint32_t drawing) {
        for (std::uint32_t i = drawing + 1; i < tree_[drawing].end; ++i) {
            if (tree_[i].tag != Tag::Blip || !tree_.has(i)) {
                continue;
            }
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

// Copies the pictures the relationships point at under "word/media/" into `folder`, numbered in
// relationship order. Returns relationship id -> escaped file: URI of the copy.
std::unordered_map<std::string, std::string> extract_pictures(const Archive& archive,
                                                              const Relationships& relationships,
                                                              const fs::path& folder,
                                                              JobContext& context) {
    std::unordered_map<std::string, std::string> media;
    int number = 0;
    for (const auto& [id, target] : relationships.entries()) {
        context.check();
        const std::string name = member_name(target);
        if (name.rfind(media_prefix, 0) != 0) {
            continue;
        }
        const auto index = archive.find(name);
        if (!index) {
            continue;
        }
        if (archive.recorded_size(*index, name) > picture_limit) {
            context.log(picture_too_large + last_segment(name), "WARN");
            continue;
        }
        const fs::path copy = folder / (std::to_string(number) + picture_extension(name));
        copy_member(archive, *index, name, copy, context);
        media[id] = html_escape(file_uri(copy));
        ++number;
    }
    return media;
}

} // namespace

std::filesystem::path docx_to_html(const std::filesystem::path& source,
                                   const std::filesystem::path& target, JobContext& context) {
    context.check();
    const Archive archive(source);

    const zip_uint64_t document = archive.require(document_member);
    const std::uint64_t memory = static_cast<std::uint64_t>(std::max(context.options.memory_mb, 0));
    const std::uint64_t body_limit = memory * 1024 * 1024 / 3;
    const std::uint64_t body_size = archive.recorded_size(document, document_member);
    if (body_size > body_limit) {
        throw Error(body_too_large);
    }
    Tree tree;
    {
        MemberReader member(archive, document, document_member);
        XmlPull pull(member, document_member, context);
        tree = parse_body(pull, body_size);
    }

    Relationships relationships;
    if (const auto index = archive.find(relationships_member)) {
        if (archive.recorded_size(*index, relationships_member) > body_limit) {
            throw Error(relationships_too_large);
        }
        MemberReader member(archive, *index, relationships_member);
        XmlPull pull(member, relationships_member, context);
        relationships = parse_relationships(pull);
    }

    const fs::path folder = context.work / images_folder;
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path resolved = error ? fs::path() : fs::canonical(folder, error);
    if (error) {
        throw Error("无法创建图片文件夹 " + path_utf8(folder) + ": " + error.message());
    }
    const auto media = extract_pictures(archive, relationships, resolved, context);

    HtmlSink out(target, std::max(min_output_limit, body_size * output_per_body_byte));
    out.append(head);
    out.flush();

    std::optional<std::uint32_t> body;
    if (!tree.nodes.empty()) {
        body = tree.child(0, Tag::Body);
    }
    if (!body) {
        throw Error(no_body);
    }
    Converter converter(tree, media, out, context);
    for (std::uint32_t c = *body + 1; c < tree[*body].end; c = tree[c].end) {
        context.check();
        if (tree[c].tag == Tag::P) {
            converter.paragraph(c);
        } else if (tree[c].tag == Tag::Tbl) {
            converter.table(c);
        }
    }
    out.append(tail);
    out.close();
    return target;
}

} // namespace tessvane
