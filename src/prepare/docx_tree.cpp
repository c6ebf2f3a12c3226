/*
 * Turns two kinds of XML member, the document body and the relationships, into structures held in
 * memory. Each read builds one XmlPull, which takes chunks from the MemberReader, feeds them to
 * the Qt parser and hands out tokens until the document ends. For the body, a start element
 * appends a node, an end element fixes where its descendants stop, and characters extend a text;
 * kept values share one string pool. Relationships are picked by nesting depth. The parser has to
 * be advanced through XmlPull::next, where document types are refused, data is fed and a stop
 * request is tested.
 */
#include "prepare/docx_tree.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/job_context.h"
#include "prepare/docx_archive.h"

#include <QXmlStreamReader>

#include <limits>

namespace tessvane::docx {

namespace {

const QLatin1String w_ns("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QLatin1String a_ns("http://schemas.openxmlformats.org/drawingml/2006/main");
const QLatin1String r_ns("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

std::string doctype_refused(const std::string& member) {
    return text(Texts::tr("DOCX 文件的 %1 含有文档类型声明（DTD），出于安全考虑不予转换。"),
                member);
}

// Tokens of one XML member, the data fed to the parser chunk by chunk. A document type
// declaration is refused as soon as the parser reports it: entities are only expanded where
// they are referenced, after the declaration, and the parser itself never opens a file or a
// network address.
class XmlPull {
public:
    XmlPull(MemberReader& member, std::string name, const JobContext& context)
        : member_(member), name_(std::move(name)), context_(context), chunk_(chunk_bytes) {}

    // Gives access to the attributes and text of the token next() returned last. Calling
    // readNext() on it directly would bypass the DTD refusal and the feeding of chunks.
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
            // A premature end only means that the chunks fed so far stop in the middle of the XML,
            // so it leads to another read. Any other error is final, and so is a premature end
            // once the member has run out: a truncated member ends here with its name, line and
            // column.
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
                // QByteArray copies the bytes, so chunk_ can be overwritten by the next read while
                // the parser still holds unparsed data.
                reader_.addData(QByteArray(chunk_.data(), static_cast<int>(got)));
            }
        }
    }

private:
    // The member and the context are borrowed and have to outlive this object.
    MemberReader& member_;
    std::string name_;
    const JobContext& context_;
    std::vector<char> chunk_;
    QXmlStreamReader reader_;
    bool ended_ = false;
};

struct WordName {
    QLatin1String name;
    Tag tag;
};

// Searched from top to bottom. The names are distinct, so the order affects only the search time,
// not the result.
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

// Compares namespace addresses, not prefixes, so a document may bind any prefix to them. An
// element with a known name in another namespace is Other.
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

// Tags that fall to the default, such as Tab, NumPr or Tbl, are recorded by their presence and
// position alone; their attributes are not kept.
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

// Called before bytes are appended, so that the pool stays within 4294967295 bytes and each
// value_size fits its 32 bits.
void check_pool(const std::string& pool, std::size_t more) {
    if (pool.size() + more > std::numeric_limits<std::uint32_t>::max()) {
        throw Error(text(Texts::tr(body_too_large)));
    }
}

// Copies the value into the pool, since a QStringRef does not own its characters. The offset is
// taken before the append. An empty attribute still sets has_value, which tells it from a missing
// one.
void keep_value(Tree& tree, Node& node, QStringRef value) {
    const QByteArray bytes = value.toUtf8();
    check_pool(tree.pool, static_cast<std::size_t>(bytes.size()));
    node.value_at = tree.pool.size();
    node.value_size = static_cast<std::uint32_t>(bytes.size());
    node.has_value = true;
    tree.pool.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Both name and namespace must match: an attribute written without a prefix has no namespace and
// is not found here.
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
    // A starting guess of one node per 64 bytes: a member of 6,400,000 bytes reserves room for
    // 100,000 nodes. The vector still grows when there are more.
    tree.nodes.reserve(static_cast<std::size_t>(size_hint / 64));
    // The elements not yet closed, innermost last. They are held as indices because growing the
    // node vector would invalidate pointers.
    std::vector<std::uint32_t> open;
    QXmlStreamReader& reader = pull.reader();
    for (;;) {
        const QXmlStreamReader::TokenType token = pull.next();
        if (token == QXmlStreamReader::EndDocument) {
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            // Indices and Node::end are 32-bit, and end may equal the number of nodes, so the
            // count itself has to stay representable.
            if (tree.nodes.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
                throw Error(text(Texts::tr(body_too_large)));
            }
            Node node;
            node.tag = classify(reader.namespaceUri(), reader.name());
            std::optional<QStringRef> value;
            // Keep::Text falls to the default: a text node starts without a value and gets one
            // from the Characters tokens further down.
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
            // The parser reports only matched end tags, so the last open index belongs to the
            // element closing here.
            const std::uint32_t index = open.back();
            open.pop_back();
            Node& node = tree.nodes[index];
            node.end = static_cast<std::uint32_t>(tree.nodes.size());
            // An Other node with nothing after it is the last node, so popping it shifts no index,
            // and it has no bytes in the pool. Children close first, so nested unknown elements
            // vanish from the inside out. In a paragraph at index 0, an empty unknown child takes
            // index 1, is dropped, and the run after it takes index 1 again.
            if (node.tag == Tag::Other && node.end == index + 1) {
                tree.nodes.pop_back(); // nothing the conversion reads is inside
            }
        } else if (token == QXmlStreamReader::Characters && !open.empty() &&
                   tree.nodes[open.back()].tag == Tag::T) {
            // The text of one element may arrive in several tokens, so each is appended to what
            // the node already has. Only characters directly inside the text element count,
            // because the innermost open node decides.
            Node& node = tree.nodes[open.back()];
            const QByteArray bytes = reader.text().toUtf8();
            // Counts the earlier text as well, since it may have to be copied to the end of the
            // pool. With "ab" kept, then "x" from an inner element, a following "c" makes the pool
            // "abxabc" and the value starts at 3 with size 3.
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

// Counterpart of attribute() for names without a namespace; a missing attribute gives an empty
// string.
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
            // The root is at depth 1, so its direct children are taken whatever their element
            // name, and deeper elements are ignored.
            if (depth == 2) {
                const QXmlStreamAttributes attributes = reader.attributes();
                // A missing TargetMode reads as empty and so counts as internal.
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

} // namespace

Tree read_body(MemberReader& member, const std::string& name, std::uint64_t size_hint,
               const JobContext& context) {
    XmlPull pull(member, name, context);
    return parse_body(pull, size_hint);
}

Relationships read_relationships(MemberReader& member, const std::string& name,
                                 const JobContext& context) {
    XmlPull pull(member, name, context);
    return parse_relationships(pull);
}

} // namespace tessvane::docx
