/*
 * Checks docx_to_html by converting DOCX archives built on the spot and comparing the page, the
 * picture files, the messages and the log with exact expectations. Small string builders nest into
 * one another (text in run, run in para, para in document_xml), package turns the XML into archive
 * members, and DocxJob writes the archive, runs the conversion in its own temporary folder and
 * hands back the page or the error message. body_of then strips the fixed frame so that a test
 * compares just the converted elements. Tests build their own DocxJob and share only constants, so
 * files left by one cannot satisfy another. The later tests cover size limits, refused XML,
 * stopping, and a folder of real files when one is configured.
 */
#include "prepare/docx_to_html.h"

#include "base/errors.h"
#include "model/local_events.h"
#include "platform/utf8_path.h"
#include "support/job_fixture.h"
#include "support/test_dir.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TestDir;
using test::ZipMember;

// Compared byte for byte, so a change to the converter's style sheet has to be repeated here. It
// is also the whole expected page when a conversion fails after the head was written but before a
// body was found.
const std::string head = "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                         "table{border-collapse:collapse;width:100%;table-layout:fixed}"
                         "td{border:1px solid #adb5bd;padding:6px;overflow-wrap:anywhere}"
                         "p{margin:0 0 0.6em}td p{margin:0}</style></head><body>";
const std::string tail = "</body></html>";
// Expected for a w:br or w:cr whose type is "page"; the other break types in the tests become a
// plain <br>.
const std::string page_break = "<span style=\"display:block;break-after:page;height:0\"></span>";

// Declared on the root element so that the fragments below can use these prefixes freely. The URIs
// are what counts: one body case binds the prefix "word" to the first URI and its paragraph is
// still converted.
const std::string namespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml")";

// Ends inside the open body. Tests that pad a body to a chosen size put their filler between this
// and document_close, which keeps the XML well formed. It must stay below namespaces, because
// constants in one file are initialised in the order they are defined.
const std::string document_open =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document)" + namespaces +
    "><w:body>";
// The section properties are a child of the body that must leave no trace in the page: the case
// with no body elements contains only them and expects an empty result.
const std::string document_close =
    R"(<w:sectPr><w:pgSz w:w="11906"/></w:sectPr></w:body></w:document>)";

// The body goes in as raw XML, so callers escape special characters themselves and can also pass
// deliberately odd markup.
std::string document_xml(const std::string& body) {
    return document_open + body + document_close;
}

// One row of the relationships part, which maps the id used by a picture to a member of the
// archive. Rows are written in the given order and ids may repeat; the picture test relies on
// both.
struct Relationship {
    std::string id;
    std::string target;
    std::string mode; // TargetMode, or empty for none
};

std::string relationships_xml(const std::vector<Relationship>& relationships) {
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const Relationship& r : relationships) {
        // Values are inserted without escaping. An empty mode leaves the attribute out altogether
        // instead of writing TargetMode="", so the default can be tested apart from "Internal" and
        // "External".
        xml +=
            R"(<Relationship Id=")" + r.id +
            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target=")" +
            r.target + "\"" + (r.mode.empty() ? "" : " TargetMode=\"" + r.mode + "\"") + "/>";
    }
    return xml + "</Relationships>";
}

// Takes raw XML, so properties, several texts, breaks and pictures can share one run. A run
// becomes one span in the page, even when it has no content.
std::string run(const std::string& inner) {
    return "<w:r>" + inner + "</w:r>";
}
// The string must already be XML-escaped; the DTD tests depend on this to pass entity references
// such as "&l9;" through unchanged.
std::string text(const std::string& t) {
    return "<w:t>" + t + "</w:t>";
}
std::string para(const std::string& inner) {
    return "<w:p>" + inner + "</w:p>";
}

// An inline picture as Word writes it, pointing at relationship `id`.
std::string drawing(const std::string& id) {
    // Only the relationship id varies. The extent of 100 by 100 does not reach the page: the
    // expected img elements carry just max-width:100%;height:auto.
    return R"(<w:drawing><wp:inline><wp:extent cx="100" cy="100"/><wp:docPr id="1" name="P"/>)"
           R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
           R"(<pic:pic><pic:blipFill><a:blip r:embed=")" +
           id +
           R"("/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>)";
}

// What a plain paragraph of plain runs becomes.
std::string p_html(const std::string& inner, const std::string& style = "") {
    // The white-space declaration comes first and extra declarations follow it, so style must end
    // with a semicolon and list them in the converter's fixed order.
    return "<p style=\"white-space:pre-wrap;" + style + "\">" + inner + "</p>";
}
// The style attribute is written even when it is empty, because the converter does the same and
// the comparison is exact.
std::string span(const std::string& inner, const std::string& style = "") {
    return "<span style=\"" + style + "\">" + inner + "</span>";
}

// The folders of one conversion: the job's work folder below a folder with a blank and Chinese
// characters (they show in the picture URIs), the page beside it.
class DocxJob {
public:
    // Creates the work folder but not docx-images, which lets a test prove that the conversion
    // makes that folder itself. The source does not exist until a test writes it or points source
    // elsewhere.
    DocxJob() {
        fs::create_directories(work);
        source = dir.path() / "in.docx";
        target = dir.path() / "page.html";
    }

    // Must be declared before work, whose initialiser calls dir.path(). Being first, it is also
    // destroyed last, after the members that refer to paths below it.
    TestDir dir;
    fs::path work = dir.path() / utf8_path("作业 目录") / "work";
    fs::path source;
    fs::path target;
    Options options;
    LocalEventQueue events{4096};

    std::string convert(const std::vector<ZipMember>& members,
                        const CancelSignal* cancel_signal = nullptr) {
        // Writes the source anew, so one job can convert several archives in a row. The page and
        // pictures of the earlier call are not cleared here.
        test::write_zip(source, members);
        return convert_source(cancel_signal);
    }

    std::string convert_source(const CancelSignal* cancel_signal = nullptr) {
        // Without a signal from the caller the job's own one is used, which nothing in this class
        // ever triggers.
        const CancelSignal& signal = cancel_signal ? *cancel_signal : cancel;
        JobContext context(options, signal, events, work);
        // The function must return the very path it was given as target. The page is then read
        // from disk, so the test sees what was really written.
        EXPECT_EQ(docx_to_html(source, target, context), target);
        return read_file(target);
    }

    // The error message of a conversion that must fail with Error.
    std::string failure(const std::vector<ZipMember>& members) {
        test::write_zip(source, members);
        return failure_of_source();
    }

    // Runs on whatever source already holds. Tests that alter the archive after writing it, or
    // supply no archive, must call this one, since failure() would write the source again.
    // Exceptions other than the two caught here pass through to the test framework.
    std::string failure_of_source() {
        JobContext context(options, cancel, events, work);
        try {
            docx_to_html(source, target, context);
        } catch (const Cancelled&) {
            // A stop is not an acceptable failure here. Control then leaves the try block, so the
            // second failure below is recorded as well and an empty message is returned.
            ADD_FAILURE() << "stopped instead of failing";
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "the conversion did not fail";
        return {};
    }

    fs::path images() const { return work / "docx-images"; }

    // Gives the file URI expected in an img element. fs::canonical needs an existing folder, so
    // call this only after a conversion has made docx-images; the named file itself need not
    // exist. Full encoding turns blanks and Chinese characters into percent sequences.
    std::string uri(const std::string& name) const {
        const fs::path file = fs::canonical(images()) / name;
        return QUrl::fromLocalFile(QString::fromStdString(path_utf8(file)))
            .toString(QUrl::FullyEncoded)
            .toStdString();
    }

    // Every file and folder below the test folder, relative to it, except the source.
    std::set<std::string> tree() const {
        // Folders are listed along with files, so an expected set has to name the parents too.
        // Comparing the whole set reveals an unexpected extra file anywhere below the test folder,
        // not just in the picture folder.
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            const std::string name = path_utf8(fs::relative(entry.path(), dir.path()));
            if (name != "in.docx") {
                names.insert(name);
            }
        }
        return names;
    }

private:
    LocalCancel cancel;
};

// Without relationships the part is left out of the archive entirely, which is different from an
// empty part; the body cases show that a document converts without it. Extra members follow in the
// order given.
std::vector<ZipMember> package(const std::string& document,
                               const std::optional<std::string>& relationships = std::nullopt,
                               std::vector<ZipMember> more = {}) {
    std::vector<ZipMember> members{{"[Content_Types].xml", "<Types/>"},
                                   {"word/document.xml", document}};
    if (relationships) {
        members.push_back({"word/_rels/document.xml.rels", *relationships});
    }
    members.insert(members.end(), more.begin(), more.end());
    return members;
}

// The converted body elements: the page without its fixed head and tail.
std::string body_of(const std::string& page) {
    EXPECT_TRUE(page.starts_with(head)) << page.substr(0, 200);
    EXPECT_TRUE(page.ends_with(tail)) << page.substr(page.size() > 200 ? page.size() - 200 : 0);
    // The expectations above do not end the function, and the sizes are unsigned. For a page
    // shorter than head and tail together, the subtraction below would wrap round to a huge
    // length.
    if (page.size() < head.size() + tail.size()) {
        return {};
    }
    return page.substr(head.size(), page.size() - head.size() - tail.size());
}

// One row of the table test. The name only labels a failure; expected is the complete output, so
// missing and surplus elements both show up.
struct BodyCase {
    const char* name;
    std::string body;     // inside w:body
    std::string expected; // the page between head and tail
};

// Several inputs are chained in one case and their expected results follow in the same order. Run
// properties come out in a fixed order whatever the XML order: size, colour, strike, underline,
// italic, bold are given and the bold declaration is still written first. A colour needs exactly
// six hex digits and keeps its case; "auto", "12345", "GG0000", "#FF0000" and a missing value give
// no declaration.
std::vector<BodyCase> body_cases() {
    // A style id counts as a heading when it contains "heading", in any letter case, or "标题",
    // directly followed by a digit from 1 to 6. So "SubHeading2" and "Heading12" match, the latter
    // through its "1", while "Heading 1", "Heading7", "Heading" and "Title" stay plain.
    const auto pstyle = [](const std::string& style) {
        return para(R"(<w:pPr><w:pStyle w:val=")" + style + R"("/></w:pPr>)" + run(text("h")));
    };
    // Sizes are in half points and are clamped to 4 to 100 points. 21 gives 10.5pt, 7 would be 3.5
    // and becomes 4pt, and 300 would be 150 and becomes 100pt. Inside the range one decimal is
    // printed (24 gives 12.0pt), at the limits none (8 gives 4pt). Blanks and a plus sign are
    // accepted, a number too long for an integer is clamped, and "10.5", "abc" or no value give no
    // size. For bold, "0" and "false" switch it off, but "False" does not.
    const auto rpr = [](const std::string& properties) {
        return para(run("<w:rPr>" + properties + "</w:rPr>" + text("x")));
    };
    // "both" becomes justify, while left and right keep their names. The comparison is exact:
    // "Center" with a capital gives no declaration, and neither do "start" and "distribute".
    const auto jc = [](const std::string& value) {
        return para(R"(<w:pPr><w:jc w:val=")" + value + R"("/></w:pPr>)" + run(text("j")));
    };
    // Shared by the six heading levels; the level itself is not kept in the page.
    const std::string heading = "font-weight:bold;font-size:1.25em;";
    // Runs are found at any depth inside a paragraph, but the body and table cells take only
    // direct paragraphs and tables, and a table only direct rows. That is why text in a w:sdt
    // shows within a paragraph and vanishes around one. A text box follows the span of the run
    // that anchors it, and its Choice and Fallback copies both appear, hence two "box" spans. A
    // colspan is always written, with 1 for a missing or unreadable gridSpan. Bullets stand before
    // the first span, and a paragraph with neither runs nor bullet holds &nbsp;.
    return {
        {"centred_heading_declarations_in_fixed_order",
         para(R"(<w:pPr><w:pageBreakBefore w:val="0"/><w:pStyle w:val="Heading2"/><w:numPr/>)"
              R"(<w:jc w:val="center"/></w:pPr>)" +
              run(text("Title"))),
         p_html("\u2022 " + span("Title"),
                "text-align:center;font-weight:bold;font-size:1.25em;break-before:page;")},
        {"heading_style_ids",
         pstyle("heading3") + pstyle("标题2") + pstyle("Heading12") + pstyle("SubHeading2") +
             pstyle("HEADING6") + pstyle("Heading 1") + pstyle("Heading7") + pstyle("Heading") +
             pstyle("Title"),
         p_html(span("h"), heading) + p_html(span("h"), heading) + p_html(span("h"), heading) +
             p_html(span("h"), heading) + p_html(span("h"), heading) + p_html(span("h")) +
             p_html(span("h")) + p_html(span("h")) + p_html(span("h"))},
        {"justification",
         jc("both") + jc("left") + jc("right") + jc("start") + jc("distribute") + jc("Center"),
         p_html(span("j"), "text-align:justify;") + p_html(span("j"), "text-align:left;") +
             p_html(span("j"), "text-align:right;") + p_html(span("j")) + p_html(span("j")) +
             p_html(span("j"))},
        {"empty_paragraphs_and_bullets",
         "<w:p/>" + para("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/></w:numPr></w:pPr>") +
             para("<w:pPr><w:numPr/></w:pPr>" + run(text("item"))) + para(run("")),
         p_html("&nbsp;") + p_html("\u2022 ") + p_html("\u2022 " + span("item")) +
             p_html(span(""))},
        {"bold_italic_underline_strike_values",
         rpr("<w:b/>") + rpr(R"(<w:b w:val="0"/>)") + rpr(R"(<w:b w:val="false"/>)") +
             rpr(R"(<w:b w:val="False"/>)") + rpr(R"(<w:i w:val="1"/>)") +
             rpr(R"(<w:i w:val="none"/>)") + rpr(R"(<w:u w:val="none"/>)") +
             rpr(R"(<w:u w:val="double"/>)") + rpr(R"(<w:strike/><w:u w:val="single"/>)") +
             rpr(R"(<w:strike w:val="off"/>)"),
         p_html(span("x", "font-weight:bold;")) + p_html(span("x")) + p_html(span("x")) +
             p_html(span("x", "font-weight:bold;")) + p_html(span("x", "font-style:italic;")) +
             p_html(span("x")) + p_html(span("x")) +
             p_html(span("x", "text-decoration:underline;")) +
             p_html(span("x", "text-decoration:underline;text-decoration:line-through;")) +
             p_html(span("x", "text-decoration:line-through;"))},
        {"all_run_properties_in_fixed_order",
         rpr(R"(<w:sz w:val="21"/><w:color w:val="1F4E79"/><w:strike/><w:u/><w:i/><w:b/>)"),
         p_html(span("x", "font-weight:bold;font-style:italic;text-decoration:underline;"
                          "text-decoration:line-through;color:#1F4E79;font-size:10.5pt;"))},
        {"colours",
         rpr(R"(<w:color w:val="auto"/>)") + rpr(R"(<w:color w:val="a0b1c2"/>)") +
             rpr(R"(<w:color w:val="12345"/>)") + rpr(R"(<w:color w:val="GG0000"/>)") +
             rpr(R"(<w:color w:val="#FF0000"/>)") + rpr("<w:color/>"),
         p_html(span("x")) + p_html(span("x", "color:#a0b1c2;")) + p_html(span("x")) +
             p_html(span("x")) + p_html(span("x")) + p_html(span("x"))},
        {"font_sizes_clamped_and_formatted",
         rpr(R"(<w:sz w:val="24"/>)") + rpr(R"(<w:sz w:val="21"/>)") + rpr(R"(<w:sz w:val="8"/>)") +
             rpr(R"(<w:sz w:val="7"/>)") + rpr(R"(<w:sz w:val="9"/>)") +
             rpr(R"(<w:sz w:val="199"/>)") + rpr(R"(<w:sz w:val="200"/>)") +
             rpr(R"(<w:sz w:val="300"/>)") + rpr(R"(<w:sz w:val=" +22 "/>)") +
             rpr(R"(<w:sz w:val="-30"/>)") + rpr(R"(<w:sz w:val="99999999999999999999999"/>)") +
             rpr(R"(<w:sz w:val="10.5"/>)") + rpr(R"(<w:sz w:val="abc"/>)") + rpr("<w:sz/>"),
         p_html(span("x", "font-size:12.0pt;")) + p_html(span("x", "font-size:10.5pt;")) +
             p_html(span("x", "font-size:4pt;")) + p_html(span("x", "font-size:4pt;")) +
             p_html(span("x", "font-size:4.5pt;")) + p_html(span("x", "font-size:99.5pt;")) +
             p_html(span("x", "font-size:100pt;")) + p_html(span("x", "font-size:100pt;")) +
             p_html(span("x", "font-size:11.0pt;")) + p_html(span("x", "font-size:4pt;")) +
             p_html(span("x", "font-size:100pt;")) + p_html(span("x")) + p_html(span("x")) +
             p_html(span("x"))},
        {"text_escaped_and_kept_as_written",
         para(run(R"(<w:t xml:space="preserve">  a &amp; &lt;b&gt; "q" 'x' 中文  </w:t>)") +
              run("<w:t/>") + run("<w:t><![CDATA[<i>]]></w:t>")),
         p_html(span("  a &amp; &lt;b&gt; &quot;q&quot; &#x27;x&#x27; 中文  ") + span("") +
                span("&lt;i&gt;"))},
        {"tabs_and_breaks",
         para(run(text("a") + "<w:tab/>" + text("b") + "<w:br/>" + R"(<w:br w:type="page"/>)" +
                  R"(<w:br w:type="textWrapping"/>)" + "<w:cr/>" + R"(<w:cr w:type="page"/>)" +
                  R"(<w:br w:type="column"/>)")),
         p_html(span("a&emsp;&emsp;b<br>" + page_break + "<br><br>" + page_break + "<br>"))},
        {"runs_found_anywhere_in_the_paragraph",
         para(R"(<w:hyperlink r:id="rId9">)" + run(text("link")) + "</w:hyperlink>" + "<w:ins>" +
              run(text("new")) + "</w:ins>" + "<w:del>" + run("<w:delText>old</w:delText>") +
              "</w:del>" + R"(<w:fldSimple w:instr="PAGE">)" + run(text("1")) + "</w:fldSimple>" +
              "<w:sdt><w:sdtContent>" + run(text("ctl")) + "</w:sdtContent></w:sdt>" +
              run("<w:instrText>PAGE</w:instrText><w:sym/>")),
         p_html(span("link") + span("new") + span("") + span("1") + span("ctl") + span(""))},
        {"text_boxes_after_their_anchor_once_per_copy",
         para(run(text("A")) +
              run("<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor>"
                  "<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>" +
                  para(run(text("box"))) +
                  "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>"
                  "</wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape>"
                  "<v:textbox><w:txbxContent>" +
                  para(run(text("box"))) +
                  "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>"
                  "</mc:AlternateContent>") +
              run("<w:drawing><wp:anchor><a:graphic><a:graphicData><wps:wsp><wps:txbx>"
                  "<w:txbxContent>" +
                  para(run(R"(<w:rPr><w:b/></w:rPr>)" + text("modern"))) +
                  "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>"
                  "</wp:anchor></w:drawing>") +
              run(text("B"))),
         p_html(span("A") + span("") + span("box") + span("box") + span("") +
                span("modern", "font-weight:bold;") + span("B"))},
        {"only_paragraphs_and_tables_of_the_body",
         "<w:sdt><w:sdtContent>" + para(run(text("hidden"))) +
             "</w:sdtContent></w:sdt><w:bookmarkStart w:id=\"0\" w:name=\"x\"/>" +
             R"(<mc:AlternateContent><mc:Choice Requires="x">)" + para(run(text("alt"))) +
             "</mc:Choice></mc:AlternateContent>" +
             R"(<o:p xmlns:o="urn:other"><w:r><w:t>other</w:t></w:r></o:p>)" +
             R"(<word:p xmlns:word="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
             R"(<word:r><word:t>prefix</word:t></word:r></word:p>)" +
             R"(<w:customXml>)" + para(run(text("xml"))) + "</w:customXml>" +
             para(run(text("shown"))),
         p_html(span("prefix")) + p_html(span("shown"))},
        {"tables_spans_and_nesting",
         "<w:tbl><w:tblPr><w:tblW w:w=\"0\"/></w:tblPr><w:tblGrid><w:gridCol/></w:tblGrid><w:tr>"
         "<w:trPr/><w:tc><w:tcPr><w:gridSpan w:val=\"3\"/></w:tcPr>" +
             para(run(text("wide"))) + "</w:tc><w:tc><w:tcPr><w:vMerge/></w:tcPr>" +
             para(run(text("a"))) + para(run(text("b"))) +
             "</w:tc></w:tr><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"x2\"/></w:tcPr>" +
             "<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"0\"/></w:tcPr>" +
             para(run(text("inner"))) + "</w:tc></w:tr></w:tbl>" + para(run(text("after"))) +
             "</w:tc><w:tc><w:tcPr><w:gridSpan/></w:tcPr></w:tc><w:tc>"
             "<w:sdt><w:sdtContent>" +
             para(run(text("sdt"))) + "</w:sdtContent></w:sdt></w:tc></w:tr>" +
             "<w:sdt><w:sdtContent><w:tr><w:tc>" + para(run(text("row in sdt"))) +
             "</w:tc></w:tr></w:sdtContent></w:sdt><w:tr/></w:tbl>" + "<w:tbl/>",
         "<table><tr><td colspan=\"3\">" + p_html(span("wide")) + "</td><td colspan=\"1\">" +
             p_html(span("a")) + p_html(span("b")) + "</td></tr><tr><td colspan=\"1\"><table><tr>" +
             "<td colspan=\"0\">" + p_html(span("inner")) + "</td></tr></table>" +
             p_html(span("after")) + "</td><td colspan=\"1\"></td><td colspan=\"1\"></td></tr>" +
             "<tr></tr></table><table></table>"},
        {"no_body_elements", "", ""},
    };
}

TEST(DocxToHtml, BodyElementsBecomeExactHtml) {
    for (const BodyCase& c : body_cases()) {
        SCOPED_TRACE(c.name);
        // A fresh job for each case, so the picture folder checked below cannot be left over from
        // the case before. These bodies have no pictures, yet the folder must exist.
        DocxJob job;
        const std::string page = job.convert(package(document_xml(c.body)));
        EXPECT_EQ(body_of(page), c.expected);
        EXPECT_TRUE(fs::is_directory(job.images())) << "made at every call";
    }
}

// Tables nest inside cells to any depth in a hostile file; the walk must not recurse.
TEST(DocxToHtml, DeepNestingNeedsNoDeepStack) {
    // A level takes 41 bytes of XML and gives 45 bytes of HTML, so the body is about 4.1 MB and
    // the page about 4.5 MB. Only the nesting is extreme; the size limits tested further down do
    // not come into play.
    const int depth = 100000;
    std::string tables;
    std::string expected;
    for (int i = 0; i < depth; ++i) {
        tables += "<w:tbl><w:tr><w:tc>";
        expected += "<table><tr><td colspan=\"1\">";
    }
    for (int i = 0; i < depth; ++i) {
        tables += "</w:tc></w:tr></w:tbl>";
        expected += "</td></tr></table>";
    }
    DocxJob job;
    EXPECT_EQ(body_of(job.convert(package(document_xml(tables)))), expected);
}

TEST(DocxToHtml, PicturesAreCopiedNumberedAndLinked) {
    DocxJob job;
    // Numbers follow the order of this table and only rows that yield a picture use one up: rIdA
    // is 0, rId5 is 1, rId7 is 2, rId8 is 3, rIdB is 4 and rIdE is 5. A repeated id takes the last
    // target but the first position, so 0 has the extension of c.jpg.
    const std::vector<Relationship> relationships{
        {"rIdA", "media/first.png", ""},           // later replaced by c.jpg, keeps its place
        {"rId2", "media/missing.png", ""},         // no such member: no number
        {"rId3", "media/ext.png", "External"},     // external: never read
        {"rId4", "../secret.png", ""},             // outside word/media
        {"rId5", "media/photo.JPEG", ""},          // extension case kept
        {"rId6", "/word/media/first.png", ""},     // becomes word/word/media/first.png
        {"rId7", "media\\sub\\..\\pic.gif", ""},   // backslashes are separators
        {"rId8", "./media/../media/x.tar.gz", ""}, // last extension only
        {"rId9", "media", ""},                     // the folder itself
        {"rIdA", "media/c.jpg", ""},
        {"rIdB", "media/noext", ""},
        {"rIdE", "media/ext.png", "Internal"}, // any other mode is internal
    };
    // rId99 has no row in the table. Together with the three unusable ids before it, it must leave
    // nothing behind, not even an empty img, so the first paragraph shows a single picture. rIdA
    // is used twice and must link to the same file both times.
    const std::string body = para(run(drawing("rIdA") + drawing("rId2") + drawing("rId3") +
                                      drawing("rId4") + drawing("rId99"))) +
                             para(run(drawing("rId5") + text("t") + drawing("rId6")) +
                                  run(drawing("rId7") + drawing("rId8") + drawing("rId9") +
                                      drawing("rIdB") + drawing("rIdE") + drawing("rIdA")));
    // Holds data also for the targets that must not be used, such as both secret.png members, so a
    // wrongly resolved path would produce an extra file instead of passing as a missing member.
    const std::vector<ZipMember> media{
        {"word/media/first.png", "FIRST"},   {"word/media/c.jpg", "CCC"},
        {"word/media/ext.png", "EXT"},       {"secret.png", "SECRET"},
        {"word/secret.png", "SECRET"},       {"word/media/photo.JPEG", "PHOTO"},
        {"word/media/pic.gif", "GIF", true}, {"word/media/x.tar.gz", "GZ"},
        {"word/media/noext", "NOEXT"}};
    const std::string page =
        job.convert(package(document_xml(body), relationships_xml(relationships), media));

    // Calls job.uri, which needs the picture folder, so it is used only after the conversion
    // above.
    const auto img = [&](const std::string& name) {
        return "<img src=\"" + job.uri(name) + "\" style=\"max-width:100%;height:auto\">";
    };
    EXPECT_EQ(body_of(page),
              p_html(span(img("0.jpg"))) +
                  p_html(span(img("1.JPEG") + "t") + span(img("2.gif") + img("3.gz") + img("4") +
                                                          img("5.png") + img("0.jpg"))));
    // Spells the encoded folder name out by hand. The uri helper relies on Qt for the encoding, so
    // this check does not depend on that helper being right.
    EXPECT_NE(page.find("/%E4%BD%9C%E4%B8%9A%20%E7%9B%AE%E5%BD%95/work/docx-images/0.jpg"),
              std::string::npos);
    // The complete listing: first.png is absent because its row was replaced, and the skipped rows
    // left neither files nor gaps in the numbers.
    EXPECT_EQ(test::list_names(job.images()),
              (std::vector<std::string>{"0.jpg", "1.JPEG", "2.gif", "3.gz", "4", "5.png"}));
    EXPECT_EQ(read_file(job.images() / "0.jpg"), "CCC");
    EXPECT_EQ(read_file(job.images() / "2.gif"), "GIF");
    EXPECT_EQ(read_file(job.images() / "5.png"), "EXT");
    // Missing, external and outside targets are passed over silently; only an oversized picture is
    // expected to log something.
    EXPECT_TRUE(test::log_texts(job.events).empty());
}

TEST(DocxToHtml, PicturesAboveThirtyTwoMebibytesAreSkippedWithAWarning) {
    DocxJob job;
    // 32 * 1024 * 1024 bytes. The limit is inclusive: a picture of exactly this size is copied and
    // one byte more is skipped. The large one comes first in the relationships, yet the other
    // still becomes 0.png, so a skipped picture uses no number.
    const std::uint64_t limit = 33554432;
    const std::string page = job.convert(
        package(document_xml(para(run(drawing("big") + drawing("fits")))),
                relationships_xml({{"big", "media/big.png", ""}, {"fits", "media/fits.png", ""}}),
                {{"word/media/big.png", "", "\x89", limit + 1},
                 {"word/media/fits.png", "", "\x89", limit}}));
    EXPECT_EQ(body_of(page), p_html(span("<img src=\"" + job.uri("0.png") +
                                         "\" style=\"max-width:100%;height:auto\">")));
    EXPECT_EQ(test::list_names(job.images()), std::vector<std::string>{"0.png"});
    EXPECT_EQ(fs::file_size(job.images() / "0.png"), limit);
    const auto events = job.events.drain(100);
    // Stops the test here when the count is wrong, because the next lines index the first event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].level, "WARN");
    EXPECT_EQ(events[0].text, "跳过过大的内嵌图片：big.png");
}

// Relationship targets that climb out of the media folder, absolute paths, drive letters and
// backslashes: nothing is read outside "word/media/" and nothing is written but the page and
// numbered files in docx-images.
TEST(DocxToHtml, HostileTargetsStayInsideTheirFolders) {
    // Five of these name a member that really lies under word/media/. The percent sequence is not
    // decoded, so "%2e%2e" is an ordinary folder name, and the colon in "C:" is an ordinary
    // character. Most of the others climb out of the folder, start from a root or use backslashes
    // as separators to do so.
    const std::vector<std::string> targets{
        "../../../../../../../tmp/evil.png",
        "media/../../evil.png",
        "media\\..\\..\\evil.png",
        "..\\media\\evil.png",
        "/etc/passwd",
        "C:\\Windows\\evil.png",
        "C:/evil.png",
        "\\\\server\\share\\evil.png",
        "media/%2e%2e/evil.png",
        "media/../../word/media/../../evil.png",
        "media/C:/evil.png",
        "media/evil.png:stream",
        "media/a.p g",
        "media/.hidden",
        "media/..\\..\\..\\..\\..\\..\\..\\..\\tmp\\evil.png",
    };
    std::vector<Relationship> relationships;
    std::string runs;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        relationships.push_back({"rId" + std::to_string(i), targets[i], ""});
        runs += run(drawing("rId" + std::to_string(i)));
    }
    std::vector<ZipMember> members;
    // Members are placed where a wrongly resolved target could lead, including names that
    // themselves contain "..". The content of each repeats its name, so the checks below can tell
    // which member a numbered file came from.
    for (const char* name :
         {"evil.png", "tmp/evil.png", "word/evil.png", "etc/passwd", "word/C:/evil.png",
          "word/media/C:/evil.png", "word/media/evil.png:stream", "word/media/a.p g",
          "word/media/.hidden", "word/media/%2e%2e/evil.png", "../evil.png", "/tmp/evil.png",
          "word/media/../../evil.png"}) {
        members.push_back({name, std::string("data of ") + name});
    }
    DocxJob job;
    const std::string page =
        job.convert(package(document_xml(para(runs)), relationships_xml(relationships), members));

    // Of all of these only members really inside word/media/ are taken, and only as numbers.
    EXPECT_EQ(job.tree(), (std::set<std::string>{
                              "page.html", "作业 目录", "作业 目录/work",
                              "作业 目录/work/docx-images", "作业 目录/work/docx-images/0.png",
                              "作业 目录/work/docx-images/1.png", "作业 目录/work/docx-images/2",
                              "作业 目录/work/docx-images/3", "作业 目录/work/docx-images/4"}));
    EXPECT_EQ(read_file(job.images() / "0.png"), "data of word/media/%2e%2e/evil.png");
    EXPECT_EQ(read_file(job.images() / "1.png"), "data of word/media/C:/evil.png");
    EXPECT_EQ(read_file(job.images() / "2"), "data of word/media/evil.png:stream");
    EXPECT_EQ(read_file(job.images() / "3"), "data of word/media/a.p g");
    EXPECT_EQ(read_file(job.images() / "4"), "data of word/media/.hidden");
    // Names from the archive must not reach the page either; it refers to pictures by number
    // alone.
    EXPECT_EQ(page.find("evil"), std::string::npos);
}

// A member that records a small size but inflates to 200 MB: reading stops at the first byte
// beyond the recorded size, for the body and for pictures alike.
TEST(DocxToHtml, MembersInflatingBeyondTheirRecordedSizeAreCutOff) {
    const std::uint64_t huge = 200ull * 1024 * 1024;
    {
        DocxJob job;
        // The filler is 204800 blocks of 1024 blanks, 200 MiB in total, between the two halves of
        // a valid document. The recorded size is set only after writing. At 4096 it passes any
        // check of the recorded size, so the excess must be noticed while reading.
        test::write_zip(job.source, {{"word/document.xml", document_open + para(run(text("x"))),
                                      std::string(1024, ' '), huge / 1024, document_close}});
        test::set_recorded_size(job.source, "word/document.xml", 4096);
        EXPECT_EQ(job.failure_of_source(),
                  "DOCX 压缩包已损坏：word/document.xml 解压后的数据多于压缩包记录的大小。");
        // The body is read before the page is opened, so a damaged body leaves no page at all.
        EXPECT_FALSE(fs::exists(job.target));
    }
    {
        DocxJob job;
        test::write_zip(job.source, package(document_xml(para(run(drawing("rId1")))),
                                            relationships_xml({{"rId1", "media/bomb.png", ""}}),
                                            {{"word/media/bomb.png", "\x89PNG",
                                              std::string(4096, '\0'), huge / 4096}}));
        // The picture inflates to 4 bytes plus 200 MiB but claims 1000, far below the picture
        // limit, so it is neither skipped nor copied whole: the conversion fails.
        test::set_recorded_size(job.source, "word/media/bomb.png", 1000);
        EXPECT_EQ(job.failure_of_source(),
                  "DOCX 压缩包已损坏：word/media/bomb.png 解压后的数据多于压缩包记录的大小。");
        EXPECT_TRUE(test::list_names(job.images()).empty()) << "the partial copy is removed";
    }
}

// Documents that declare a document type are refused before any entity is expanded: an
// external entity naming a local file never brings that file's text into the page.
TEST(DocxToHtml, DocumentTypeDeclarationsAreRefused) {
    // Kept apart from the job's folder, so the entity refers to a real, readable file that has
    // nothing to do with the conversion.
    TestDir secrets;
    const fs::path secret = secrets.path() / "secret.txt";
    test::write_file(secret, "TOP-SECRET-4711");
    const std::string secret_uri =
        QUrl::fromLocalFile(QString::fromStdString(secret.string())).toString().toStdString();
    const std::string xml_declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    // document_open cannot be used here, because a document type declaration has to stand between
    // the XML declaration and the root element.
    const std::string root = "<w:document" + namespaces + "><w:body>";
    // l0 is "lol" and each of l1 to l9 repeats the one before it ten times. Expanding &l9; would
    // therefore give 1,000,000,000 copies, about 3 GB of text, from a few hundred bytes.
    std::string laughs = R"(<!ENTITY l0 "lol">)";
    for (int i = 1; i < 10; ++i) {
        std::string value;
        for (int k = 0; k < 10; ++k) {
            value += "&l" + std::to_string(i - 1) + ";";
        }
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + value + "\">";
    }
    const std::string document_refused =
        "DOCX 文件的 word/document.xml 含有文档类型声明（DTD），出于安全考虑不予转换。";
    struct Case {
        const char* name;
        std::string document;
        std::optional<std::string> relationships;
        std::string expected;
    };
    // Four rows put the declaration in the document, and the last puts it in the relationships
    // with a valid document, so that refusal can only come from the second part. The message must
    // name the part concerned.
    const std::vector<Case> cases{
        {"external_entity_in_text",
         xml_declaration + "<!DOCTYPE w:document [<!ENTITY x SYSTEM \"" + secret_uri + "\">]>" +
             root + para(run(text("[&x;]"))) + document_close,
         std::nullopt, document_refused},
        {"external_parameter_entity",
         xml_declaration + "<!DOCTYPE w:document [<!ENTITY % x SYSTEM \"" + secret_uri +
             "\"> %x;]>" + root + para(run(text("a"))) + document_close,
         std::nullopt, document_refused},
        {"external_subset",
         xml_declaration + "<!DOCTYPE w:document SYSTEM \"" + secret_uri + "\">" + root +
             para(run(text("a"))) + document_close,
         std::nullopt, document_refused},
        {"billion_laughs",
         xml_declaration + "<!DOCTYPE w:document [" + laughs + "]>" + root +
             para(run(text("&l9;"))) + document_close,
         std::nullopt, document_refused},
        {"entity_in_relationships", document_xml(para(run(drawing("rId1")))),
         "<?xml version=\"1.0\"?><!DOCTYPE Relationships [<!ENTITY t SYSTEM \"" + secret_uri +
             "\">]><Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Target=\"&t;\"/></Relationships>",
         "DOCX 文件的 word/_rels/document.xml.rels "
         "含有文档类型声明（DTD），出于安全考虑不予转换。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxJob job;
        EXPECT_EQ(job.failure(package(c.document, c.relationships)), c.expected);
        EXPECT_FALSE(fs::exists(job.target));
    }
}

TEST(DocxToHtml, FailuresCarryTheReadersOrOwnMessages) {
    // expected_start is only a prefix, which leaves room for detail that the XML reader may add
    // after its message.
    struct Case {
        const char* name;
        std::vector<ZipMember> members; // empty: the source is "not a zip"
        std::string expected_start;
        // XML errors surface before the page is opened and leave no file. A missing body is
        // noticed only once the head is on disk, so the page then consists of exactly the head. A
        // body counts only as a direct child of the root and in the expected namespace.
        bool page_is_head = false; // the head was written before the failure
    };
    const std::string no_body = "DOCX 没有有效的正文。";
    const std::vector<Case> cases{
        {"not_a_zip", {}, "Not a zip archive"},
        {"no_document", {{"[Content_Types].xml", "<Types/>"}}, "No such file: word/document.xml"},
        {"mismatched_tags", package(document_open + "<w:p></w:body></w:document>"),
         "word/document.xml: Opening and ending tag mismatch."},
        {"undeclared_prefix", package("<w:document><w:body/></w:document>"),
         "word/document.xml: Namespace prefix 'w' not declared"},
        {"truncated_body", package(document_open + "<w:p><w:r>"),
         "word/document.xml: Premature end of document."},
        {"empty_body_member", package(""), "word/document.xml: Premature end of document."},
        {"bad_relationships", package(document_xml(""), "<Relationships><a></Relationships>"),
         "word/_rels/document.xml.rels: Opening and ending tag mismatch."},
        {"no_body_element", package("<w:document" + namespaces + "><w:p/></w:document>"), no_body,
         true},
        {"body_not_a_child_of_the_root",
         package("<w:document" + namespaces + "><w:x><w:body/></w:x></w:document>"), no_body, true},
        {"strict_namespace",
         package(
             R"(<w:document xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main"><w:body>)"
             R"(<w:p/></w:body></w:document>)"),
         no_body, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxJob job;
        std::string message;
        // An empty member list stands for a source that is no archive. The text begins with "PK",
        // the letters a zip file starts with, so those two alone must not be enough to accept it.
        if (c.members.empty()) {
            test::write_file(job.source, "PK this is not an archive at all");
            message = job.failure_of_source();
        } else {
            message = job.failure(c.members);
        }
        EXPECT_TRUE(message.starts_with(c.expected_start)) << message;
        if (c.page_is_head) {
            EXPECT_EQ(read_file(job.target), head);
        } else {
            EXPECT_FALSE(fs::exists(job.target));
        }
    }
    // A path that does not exist is reported by the reader's own message, compared here in full.
    DocxJob job;
    job.source = job.dir.path() / "absent.docx";
    EXPECT_EQ(job.failure_of_source(), "No such file");
}

// The body limit is a third of the memory budget, compared with the recorded size: with 256 MB
// that is 89478485 bytes. The body is padded with comments to the exact size.
TEST(DocxToHtml, BodySizeLimitIsAThirdOfTheMemoryBudget) {
    // 256 * 1024 * 1024 / 3 is 89478485.33, rounded down. The limit is inclusive, so this size
    // converts and one byte more is refused.
    const std::uint64_t limit = 89478485;
    // Repeats a comment of 1023 bytes (4 + 1016 + 3) and fills the remainder with blanks: a room
    // of 3000 bytes takes 2 comments and 954 blanks. Neither produces output, so the page stays a
    // single paragraph. size must be at least that of the start and the end together, since the
    // subtraction is unsigned.
    const auto body_of_size = [](std::uint64_t size) {
        const std::string start = document_open + para(run(text("ok")));
        const std::string unit = "<!--" + std::string(1016, 'x') + "-->";
        const std::uint64_t room = size - start.size() - document_close.size();
        return ZipMember{"word/document.xml", start, unit, room / unit.size(),
                         std::string(room % unit.size(), ' ') + document_close};
    };
    DocxJob job;
    // The limit above is worked out for the default budget. If that default changes, the test
    // stops here instead of failing in a confusing way further down.
    ASSERT_EQ(job.options.memory_mb, 256);
    ZipMember fits = body_of_size(limit);
    ASSERT_EQ(fits.size(), limit);
    EXPECT_EQ(body_of(job.convert({fits})), p_html(span("ok")));

    // A job of its own, so that the missing page really shows that the refusal came before any
    // output.
    DocxJob over;
    EXPECT_EQ(over.failure({body_of_size(limit + 1)}),
              "DOCX 正文过大，请使用 Word 或 LibreOffice 排版引擎。");
    EXPECT_FALSE(fs::exists(over.target));

    DocxJob small;
    // 1048576 / 3 is 349525.33, again rounded down, which shows that the limit follows the option
    // and is not a constant. This job is used twice, so its page from the first conversion remains
    // and only the message is checked afterwards.
    small.options.memory_mb = 1; // 349525 bytes
    EXPECT_EQ(body_of(small.convert({body_of_size(349525)})), p_html(span("ok")));
    EXPECT_EQ(small.failure({body_of_size(349526)}),
              "DOCX 正文过大，请使用 Word 或 LibreOffice 排版引擎。");
}

// A picture listed inside nested drawings appears once per enclosing drawing: the page grows
// with the square of the nesting. The page may not outgrow a multiple of the body.
TEST(DocxToHtml, PageSizeIsCapped) {
    std::string nested;
    // The picture at level k lies inside k drawings and is listed k times, which adds up to 6000 *
    // 6001 / 2 = 18003000 entries from a body of well under a megabyte.
    const int depth = 6000; // about 18 million pictures listed without the cap
    for (int i = 0; i < depth; ++i) {
        nested += R"(<w:r><w:drawing><a:blip r:embed="rId1"/><w:p>)";
    }
    for (int i = 0; i < depth; ++i) {
        nested += "</w:p></w:drawing></w:r>";
    }
    DocxJob job;
    EXPECT_EQ(job.failure(package(document_xml("<w:p>" + nested + "</w:p>"),
                                  relationships_xml({{"rId1", "media/a.png", ""}}),
                                  {{"word/media/a.png", "A"}})),
              "DOCX 转换生成的网页过大，请使用 Word 或 LibreOffice 排版引擎。");
    // The page is already being written when the cap is reached, so a partial file remains. It
    // must exist, or file_size throws, and may hold at most 64 MiB.
    EXPECT_LE(fs::file_size(job.target), 64u * 1024 * 1024);
}

TEST(DocxToHtml, StopIsTestedPerElementAndChunk) {
    // Enough paragraphs and picture data for tests inside both loops to show up in the count: 200
    // paragraphs, and 1024 * 2048 bytes, or 2 MiB, which makes 8 chunks of 256 KiB.
    std::string paragraphs;
    for (int i = 0; i < 200; ++i) {
        paragraphs += para(run(text(std::to_string(i))));
    }
    const std::vector<ZipMember> members =
        package(document_xml(paragraphs + para(run(drawing("rId1")))),
                relationships_xml({{"rId1", "media/big.bin", ""}}),
                {{"word/media/big.bin", "", std::string(1024, 'x'), 2048}}); // 8 chunks
    // A first run without a stop counts how often the signal is tested. The same members are
    // converted again below, so the count tells which positions a later run will reach.
    DocxJob counted;
    test::ScriptedCancel never;
    counted.convert(members, &never);
    EXPECT_GE(never.tests(), 200 + 8);

    // Stops at the first, a middle and the very last test. The last one matters most: even a stop
    // that arrives when the work is nearly done must end in Cancelled and not in a finished page.
    for (const long at : {1L, never.tests() / 2, never.tests()}) {
        SCOPED_TRACE(at);
        DocxJob stopped;
        test::write_zip(stopped.source, members);
        test::ScriptedCancel cancel(at);
        // The context is built by hand because DocxJob::failure_of_source reports Cancelled as a
        // test failure, while here it is the expected result.
        JobContext context(stopped.options, cancel, stopped.events, stopped.work);
        EXPECT_THROW(docx_to_html(stopped.source, stopped.target, context), Cancelled);
    }
}

// The environment variable takes precedence over the path compiled in, and an empty value counts
// as not set. With neither, the result is an empty path, which the caller must check.
fs::path corpus_dir() {
    if (const char* env = std::getenv("TESSVANE_CORPUS_DIR"); env && *env) {
        return env;
    }
#ifdef TESSVANE_CORPUS_DIR
    return TESSVANE_CORPUS_DIR;
#else
    return {};
#endif
}

// Real and hostile DOCX files: each gives a whole page or a failure with a message, never a
// crash, and nothing is written but the page and numbered pictures.
TEST(DocxToHtml, CorpusFilesConvertOrFailCleanly) {
    const fs::path folder = corpus_dir() / "docx";
    // The empty path is tested by itself: joined with "docx" it would give a relative path, and a
    // folder of that name in the current directory would be taken for the corpus.
    if (corpus_dir().empty() || !fs::is_directory(folder)) {
        GTEST_SKIP() << "no DOCX corpus at " << folder.string();
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    // Directory iteration has no defined order; sorting makes runs and their output comparable.
    std::sort(files.begin(), files.end());
    // Digits with at most one extension of letters and digits, the form the converter gives its
    // picture files.
    const std::regex picture_name(R"(\d+(\.[A-Za-z0-9]+)?)");
    int converted = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // A new folder for each file, so the listing below shows only what this file caused. The
        // corpus file is converted where it lies and is not copied.
        DocxJob job;
        job.source = file;
        LocalCancel cancel;
        JobContext context(job.options, cancel, job.events, job.work);
        try {
            docx_to_html(file, job.target, context);
            const std::string page = read_file(job.target);
            EXPECT_TRUE(page.starts_with(head) && page.ends_with(tail));
            ++converted;
        } catch (const Cancelled&) {
            ADD_FAILURE() << "stopped without a stop request";
        } catch (const Error& e) {
            // A failure is a valid result for a corpus file, provided it has a message to show.
            EXPECT_FALSE(std::string(e.what()).empty());
        } catch (const std::exception& e) {
            // Any other standard exception is recorded as a test failure, and the loop goes on
            // with the remaining files.
            ADD_FAILURE() << "not a user-facing failure: " << e.what();
        }
        // Runs after failures too, since a conversion that breaks off must not leave stray files
        // either. A partial page or some numbered pictures are allowed.
        for (const std::string& name : job.tree()) {
            const bool picture = name.starts_with("作业 目录/work/docx-images/") &&
                                 std::regex_match(name.substr(name.rfind('/') + 1), picture_name);
            EXPECT_TRUE(picture || name == "page.html" || name == "作业 目录" ||
                        name == "作业 目录/work" || name == "作业 目录/work/docx-images")
                << name;
        }
    }
    // Without this, an empty folder, or a converter that refused everything, would pass.
    EXPECT_GT(converted, 0);
}

} // namespace
} // namespace tessvane
