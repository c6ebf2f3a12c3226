// HTML printing: wrapper texts and argument lists compared exactly, browser discovery, and real
// printing through Chromium, read back with MuPDF.

#include "base/errors.h"
#include "model/local_events.h"
#include "platform/process.h"
#include "platform/qt_application.h"
#include "prepare/browser.h"
#include "prepare/cjk_fonts.h"
#include "prepare/html_printing.h"
#include "prepare/preparation.h"
#include "render/document_job.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "support/pdf_text.h"
#include "support/process_probe.h"
#include "support/test_dir.h"

#include <QBuffer>
#include <QImage>
#include <QTextCodec>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

namespace {

// Compared byte for byte with the error of a run whose custom browser path leads nowhere, so a
// change of wording in the program has to be repeated here.
const char* const no_browser_message =
    "HTML 转换需要 Microsoft Edge 或 Google Chrome；可在转换设置中指定浏览器程序。";

// Replaces every `token` in `text`.
std::string replace_all(const std::string& text, const std::string& token,
                        const std::string& value) {
    std::string out;
    std::size_t from = 0;
    // The search goes on behind the match in the source text, never in the output, so a value that
    // contains the token is not expanded a second time. The token must not be empty: an empty one
    // matches without moving forward and the loop would not end.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + token.size();
    }
    // Copies what follows the last match; without a match `from` is still 0 and the whole text
    // comes back unchanged.
    out.append(text, from);
    return out;
}

// Goes from UTF-8 through QString to GB 18030 bytes, so test sources can be written as readable
// literals and still reach the code under test in the legacy encoding.
std::string gb18030(const std::string& utf8) {
    return QTextCodec::codecForName("GB18030")
        ->fromUnicode(QString::fromStdString(utf8))
        .toStdString();
}

// Sets environment variables for one test and restores them afterwards.
class EnvironmentGuard {
public:
    void set(const std::string& name, const std::optional<std::string>& value) {
        // The old value is saved on the first call for a name only. Saving again on a second call
        // would record the value the test itself had set, and the destructor would restore that
        // one. A saved nullopt means that the variable did not exist.
        if (saved_.find(name) == saved_.end()) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // An empty string and nullopt differ: the first leaves the variable defined but empty, the
        // second removes it. The browser search rows use both.
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    // Restoring in the destructor also covers tests that leave early through a failed ASSERT or an
    // exception, so a changed PATH does not leak into later tests of the same process.
    ~EnvironmentGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Gives the owner all permissions and the others read permission, replacing what the file had. The
// script does nothing but exit with 0, since the lookups have to find it, not run it.
void make_executable(const fs::path& path) {
    write_file(path, "#!/bin/sh\nexit 0\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// Creates the missing folders above the file and sets no execute permission. A path such as
// first/google-chrome/x therefore also yields a folder named google-chrome, which a row uses to
// show that a folder is not taken for a program.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    write_file(path, "");
}

} // namespace

// ---- pure parts ---------------------------------------------------------------------------

TEST(HtmlPrinting, FileUriForms) {
    struct Row {
        const char* name;
        const char* path;
        const char* uri;
    };
    const Row rows[] = {
        {"plain", "/srv/pages/index.html", "file:///srv/pages/index.html"},
        {"blank_and_chinese", "/srv/a b/中文", "file:///srv/a%20b/%E4%B8%AD%E6%96%87"},
        {"reserved_characters", "/x/a~b-c_d.e/%#?;&'", "file:///x/a~b-c_d.e/%25%23%3F%3B%26%27"},
        {"drive_letter", "C:/Users/张/a b.html", "file:///C:/Users/%E5%BC%A0/a%20b.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The literals are UTF-8. Going through char8_t makes the path read them as such instead
        // of in the platform's narrow encoding, so 中 is expected as its three bytes, %E4%B8%AD.
        EXPECT_EQ(file_uri(fs::path(std::u8string(reinterpret_cast<const char8_t*>(row.path)))),
                  row.uri);
    }
}

TEST(HtmlPrinting, BaseAddressIsTheRealFolderPercentEncoded) {
    TestDir dir;
    // The temporary folder may itself lie behind a symbolic link. Its canonical form is needed
    // here because the expected address holds the resolved folder, as the second check with the
    // link shows.
    const std::string root = fs::canonical(dir.path()).string();
    ASSERT_EQ(root.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789-._~/"),
              std::string::npos)
        << "the expectation below writes the temporary folder unencoded";
    const fs::path folder = dir.path() / "a b" / "中文";
    fs::create_directories(folder);
    write_file(folder / "page.html", "<p>x</p>");
    fs::create_directory_symlink(folder, dir.path() / "link");

    // The closing slash matters: a browser resolves a relative address against everything up to
    // the last slash, so without it img/a.png would be looked up beside the page's folder and not
    // in it.
    const std::string expected = "file://" + root + "/a%20b/%E4%B8%AD%E6%96%87/";
    EXPECT_EQ(base_address(folder / "page.html"), expected);
    EXPECT_EQ(base_address(dir.path() / "link" / "page.html"), expected);
}

TEST(HtmlPrinting, StyleText) {
    struct Row {
        const char* name;
        Options options;
        const char* css;
    };
    // Together the rows fix how values are written. Page sizes are swapped for landscape (Legal
    // 215.9 by 355.6 becomes 355.6mm 215.9mm), margins and line spacing keep at least one decimal
    // (0 gives 0.0mm, 1 gives 1.0), and the font size stays whole (9pt).
    Options letter;
    letter.page_size = "Letter";
    letter.line_spacing = 2.0;
    // Holds each character that has a meaning in HTML or would end the quoted family name, because
    // the style text is placed inside a style element of the wrapper page.
    letter.font_family = "A&B <\"x\"> 'y'";
    letter.font_size = 9;
    Options legal_landscape;
    legal_landscape.page_size = "Legal";
    legal_landscape.landscape = true;
    legal_landscape.margin_mm = 7.25;
    legal_landscape.line_spacing = 1;
    Options a5_landscape;
    a5_landscape.page_size = "A5";
    a5_landscape.landscape = true;
    a5_landscape.margin_mm = 0;
    a5_landscape.font_family = "宋体";

    const Row rows[] = {
        {"defaults", Options{},
         "@page{size:210mm 297mm;margin:15.0mm;} "
         "html{-webkit-print-color-adjust:exact;print-color-adjust:exact;} "
         "body{font-family:'Microsoft YaHei',sans-serif;font-size:12pt;line-height:1.35;} "
         "img{max-width:100%;}"},
        {"letter_escaped_font", letter,
         "@page{size:215.9mm 279.4mm;margin:15.0mm;} "
         "html{-webkit-print-color-adjust:exact;print-color-adjust:exact;} "
         "body{font-family:'A&amp;B &lt;&quot;x&quot;&gt; &#x27;y&#x27;',sans-serif;"
         "font-size:9pt;line-height:2.0;} img{max-width:100%;}"},
        {"legal_landscape", legal_landscape,
         "@page{size:355.6mm 215.9mm;margin:7.25mm;} "
         "html{-webkit-print-color-adjust:exact;print-color-adjust:exact;} "
         "body{font-family:'Microsoft YaHei',sans-serif;font-size:12pt;line-height:1.0;} "
         "img{max-width:100%;}"},
        {"a5_landscape_no_margin", a5_landscape,
         "@page{size:210mm 148mm;margin:0.0mm;} "
         "html{-webkit-print-color-adjust:exact;print-color-adjust:exact;} "
         "body{font-family:'宋体',sans-serif;font-size:12pt;line-height:1.35;} "
         "img{max-width:100%;}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(style_text(row.options), row.css);
    }
}

TEST(HtmlPrinting, BrowserArguments) {
    // The comparison below is on whole vectors, so the order and the number of switches count as
    // well as their text.
    const std::vector<std::string> head = {
        "/opt/browser/chrome",
        "--headless=new",
        "--disable-gpu",
        "--disable-extensions",
        "--disable-background-networking",
        "--no-first-run",
        "--no-default-browser-check",
        "--no-pdf-header-footer",
        "--print-to-pdf-no-header",
        "--allow-file-access-from-files",
        "--disable-crash-reporter",
    };
    // Expected only when the page may not use the network. The first switch makes host names fail
    // to resolve, the second sends requests to a proxy on the local machine, and the third removes
    // Chromium's built-in exception that would let loopback addresses go round that proxy.
    const std::vector<std::string> blocked = {"--host-resolver-rules=MAP * ~NOTFOUND",
                                              "--proxy-server=http://127.0.0.1:9",
                                              "--proxy-bypass-list=<-loopback>"};
    struct Row {
        const char* name;
        int wait;
        bool network;
        const char* budget;
    };
    // The budget is the wait in milliseconds with a floor of one second: 2 gives 2000 and 30 gives
    // 30000, but 0 gives 1000.
    const Row rows[] = {
        {"defaults", 2, false, "--virtual-time-budget=2000"},
        {"no_wait_still_one_second", 0, false, "--virtual-time-budget=1000"},
        {"network_allowed", 2, true, "--virtual-time-budget=2000"},
        {"long_wait", 30, true, "--virtual-time-budget=30000"},
    };
    for (const Row& row : rows) {
        // The sandbox is switched off for the superuser only, whom Chromium refuses otherwise.
        for (const bool as_root : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (as_root ? " as root" : ""));
            Options options;
            options.html_wait = row.wait;
            options.html_network = row.network;
            std::vector<std::string> expected = head;
            if (as_root) {
                expected.push_back("--no-sandbox");
            }
            expected.push_back("--user-data-dir=/w/browser-profile");
            expected.push_back(row.budget);
            expected.push_back("--print-to-pdf=/w/document.pdf");
            if (!row.network) {
                expected.insert(expected.end(), blocked.begin(), blocked.end());
            }
            // The page address comes last, behind the optional network switches, so the expected
            // list can't be completed before those are added.
            expected.push_back("file:///w/print.html");
            // The superuser flag is passed in and not read from the running process, which lets
            // both forms be tested by whichever user runs the suite.
            const std::vector<std::string> args =
                browser_arguments("/opt/browser/chrome", "/w/browser-profile", "/w/document.pdf",
                                  "file:///w/print.html", options, as_root);
            EXPECT_EQ(args, expected);
        }
    }
}

// ---- the wrapper ------------------------------------------------------------------------------

namespace {

// Sets up one source page and the place for its wrapper. The member order is part of the design:
// `context` is built from `dir`, `cancel` and `events`, and C++ initialises members in the order
// of declaration, so these three have to stand before it.
struct WrapperJob {
    TestDir dir;
    ScriptedCancel cancel;
    LocalEventQueue events;
    JobContext context;
    fs::path source;
    fs::path wrapper;

    // With the default of 0 the large source is written to its end, while 3 makes the same write
    // throw Cancelled. The source lies in a folder with a blank and Chinese characters, so its
    // base address has to be percent-encoded.
    explicit WrapperJob(const std::string& bytes, long stop_at = 0)
        : cancel(stop_at), context(Options{}, cancel, events, dir.path()) {
        fs::create_directories(dir / "源 文件");
        source = dir / "源 文件" / "page.html";
        wrapper = dir / "print.html";
        write_file(source, bytes);
    }

    std::string write(const std::string& encoding) {
        // The style is the fixed text p{}, which keeps these tests independent of the real style
        // text; the expected wrappers contain exactly this one.
        write_print_wrapper(source, encoding, wrapper, "p{}", context);
        return read_file(wrapper);
    }
};

// A text of exactly `count` characters (code points), mixing one-, three- and four-byte UTF-8
// characters and four-byte ones that are two UTF-16 units.
std::string filler(std::size_t count) {
    // One round of six characters takes 13 bytes in UTF-8 and 7 units in UTF-16. A prefix measured
    // in either of those units would thus end well before the character the tests expect. There is
    // no carriage return in it, so converting line ends leaves the filler as it is.
    const std::string cycle[] = {"a", "中", "𠀀", "\n", "b", "文"};
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += cycle[i % 6];
    }
    return out;
}

} // namespace

TEST(HtmlPrinting, WrapperText) {
    // Exactly 20 characters long, and the opening head tag has 6. With 65536 - 6 - 20 = 65510
    // characters of filler between them the declaration ends on character 65536; with one filler
    // character more its closing bracket is character 65537 and falls outside the prefix.
    const std::string meta = "<meta charset=\"gbk\">";
    struct Row {
        const char* name;
        std::string source; // bytes
        std::string encoding;
        std::string wrapper; // {I}: the injection with the base address, {N}: without it
    };
    // The injection goes right behind the first opening head tag, or to the very start, even
    // before the doctype, when the prefix has none. Removed declarations leave their line ends
    // behind, hence the runs of newlines. The UTF-16 row passes its length of 16 because the text
    // contains NUL bytes, which would end a plain literal early.
    const std::vector<Row> rows = {
        {"head_in_capitals_with_attribute",
         "<!DOCTYPE html>\n<HTML><HEAD lang=\"zh\">\n<TITLE>t</TITLE></HEAD>"
         "<body><head>x</head></body></HTML>\n",
         "utf-8",
         "<!DOCTYPE html>\n<HTML><HEAD lang=\"zh\">{I}\n<TITLE>t</TITLE></HEAD>"
         "<body><head>x</head></body></HTML>\n"},
        {"header_element_only", "<!doctype html><header>top</header><heading>h</heading><p>x</p>",
         "utf-8", "{I}<!doctype html><header>top</header><heading>h</heading><p>x</p>"},
        {"gbk_meta_removed_when_read_as_gb18030",
         gb18030("<html><head><meta charset=\"gbk\" /><title>中文标题</title></head>"
                 "<body>正文</body></html>"),
         "gb18030", "<html><head>{I}<title>中文标题</title></head><body>正文</body></html>"},
        {"content_type_in_three_quotings_and_other_metas_kept",
         "<head>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html\">\n"
         "<meta http-equiv='content-type' content='text/html'>\n"
         "<meta http-equiv = Content-Type content=text/html>\n"
         "<meta name=\"viewport\" content=\"width=device-width\">\n"
         "<meta http-equiv=\"refresh\" content=\"30\">\n<metadata charset=\"x\">\n"
         "<meta\ncharset = utf-8>\n</head>",
         "utf-8",
         "<head>{I}\n\n\n\n<meta name=\"viewport\" content=\"width=device-width\">\n"
         "<meta http-equiv=\"refresh\" content=\"30\">\n<metadata charset=\"x\">\n\n</head>"},
        {"own_base_kept_without_injected_base",
         "<html><head><Base target=\"_top\" HREF =\"http://example.com/\"></head>", "utf-8",
         "<html><head>{N}<Base target=\"_top\" HREF =\"http://example.com/\"></head>"},
        {"base_without_href_does_not_count", "<head><base target=\"_top\"></head>", "utf-8",
         "<head>{I}<base target=\"_top\"></head>"},
        {"line_ends_become_newlines", "<head>\r\n<p>a\r\nb\rc</p>\r\n\r\r\n", "utf-8",
         "<head>{I}\n<p>a\nb\nc</p>\n\n\n"},
        {"utf16_with_byte_order_mark", std::string("\xFF\xFE<\0h\0e\0a\0d\0>\0\x2D\x4E", 16),
         "utf-16", "<head>{I}中"},
        // The prefix counts characters, not bytes or UTF-16 units: a declaration that ends
        // exactly at character 65536 is removed, one cut by that boundary stays, and so does
        // everything after it.
        {"charset_ending_at_the_prefix_end_removed",
         "<head>" + filler(65536 - 6 - 20) + meta + "<p>" + meta + "\r\n", "utf-8",
         "<head>{I}" + filler(65536 - 6 - 20) + "<p>" + meta + "\n"},
        {"charset_across_the_prefix_end_kept", "<head>" + filler(65536 - 6 - 19) + meta + meta,
         "utf-8", "<head>{I}" + filler(65536 - 6 - 19) + meta + meta},
        {"head_beyond_the_prefix_ignored", filler(65536) + "<head>" + meta, "utf-8",
         "{I}" + filler(65536) + "<head>" + meta},
        {"empty_source", "", "utf-8", "{I}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WrapperJob job(row.source);
        // Worked out for each row, since each job has its own temporary folder and the address of
        // that folder is part of the injection.
        const std::string base = "<base href=\"" + base_address(job.source) + "\">";
        std::string expected = replace_all(
            row.wrapper, "{I}", "<meta charset=\"utf-8\">" + base + "<style>p{}</style>");
        expected = replace_all(expected, "{N}", "<meta charset=\"utf-8\"><style>p{}</style>");
        const std::string wrapper = job.write(row.encoding);
        // Some texts are longer than 65536 characters. Comparing the sizes first gives a short
        // hint, and the plain truth test below keeps a failure from printing both texts in full.
        EXPECT_EQ(wrapper.size(), expected.size());
        EXPECT_TRUE(wrapper == expected) << wrapper.substr(0, 400);
    }
}

TEST(HtmlPrinting, LargeSourceStreamsThroughInBlocksWithStopTests) {
    std::string body;
    // Each paragraph carries its own byte offset as its number, so a block that is lost, repeated
    // or out of place changes the text and is noticed.
    while (body.size() < 3'000'000) {
        body += "<p>第" + std::to_string(body.size()) + "段 line\r\n";
    }
    const std::string source = "<html><head></head>" + body;
    // From here on a carriage return with its line feed is one character. The block count below is
    // taken from this converted text, not from the source.
    std::string expected_body = replace_all(body, "\r\n", "\n");
    WrapperJob job(source);
    const std::string wrapper = job.write("utf-8");
    // The 8 is the length of the closing style tag. What follows it is the source behind its
    // opening head tag, so the comparison starts with the closing head tag.
    const std::size_t head_end = wrapper.find("</style>") + 8;
    EXPECT_TRUE(wrapper.substr(head_end) == "</head>" + expected_body);
    // The characters after the prefix, in blocks of 262144, each preceded by a stop test, and a
    // last test that finds the end.
    const std::size_t characters =
        QString::fromStdString("<html><head></head>" + expected_body).toUcs4().size();
    // Division rounded up: 262144 remaining characters are one block and 262145 are two. The text
    // here has about 2.34 million characters, which leaves 9 blocks after the prefix and so 10
    // stop tests.
    const long blocks = static_cast<long>((characters - 65536 + 262143) / 262144);
    EXPECT_EQ(job.cancel.tests(), blocks + 1);

    // Three is well below the number of tests in a full run, so the write is interrupted between
    // blocks and the wrapper stays on disk as a shorter file.
    WrapperJob stopped(source, 3);
    EXPECT_THROW(stopped.write("utf-8"), Cancelled);
    EXPECT_LT(read_file(stopped.wrapper).size(), wrapper.size());
}

TEST(HtmlPrinting, UndecodableSourceFailsBeforeTheBrowserStarts) {
    // The byte E9 announces a three-byte character, but a bracket follows, so the text is invalid
    // UTF-8 within its first few bytes. The filler makes the source longer than the 65536
    // characters of the prefix.
    WrapperJob job("<head><p>caf\xE9</p>" + filler(100000));
    EXPECT_THROW(
        {
            try {
                job.write("utf-8");
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "文本不是有效的 utf-8 编码，请手动选择编码后重试。");
                // Thrown on so that the outer check sees the exception: the inner handler tests
                // the message, the outer macro that something was thrown at all. Swallowing it
                // here would make the test fail.
                throw;
            }
        },
        Error);

    // A program that exists, so the run gets past the browser lookup and the failure comes from
    // the text. Otherwise the missing browser would also raise an Error and the check would prove
    // nothing.
    job.context.options.browser_path = "/bin/true";
    job.context.options.encoding = "utf-8";
    EXPECT_THROW(html_to_pdf(job.source, job.dir / "document.pdf", job.context), Error);
    // A completed print leaves engine.log in the work folder, so its absence shows that no browser
    // was started. The method stays empty as well, as it does after a stopped run.
    EXPECT_FALSE(fs::exists(job.dir / "engine.log"));
    EXPECT_EQ(job.context.method, "");
}

// ---- finding the browser ----------------------------------------------------------------------

TEST(FindBrowser, CustomPath) {
    TestDir dir;
    // The blank in the name shows that the setting is taken as one path and not split into a
    // program and its arguments.
    const fs::path script = dir / "my browser";
    make_executable(script);
    fs::create_directories(dir / "folder");

    EXPECT_EQ(find_browser(script.string()), script.string());
    // Blanks and a pair of quotes around the path are dropped, which is the form a path often has
    // after being pasted.
    EXPECT_EQ(find_browser("  \"" + script.string() + "\" "), script.string());
    EXPECT_EQ(find_browser((dir / "missing").string()), "");
    EXPECT_EQ(find_browser((dir / "folder").string()), "");

    // A missing custom browser fails at once, even with a browser on the search path.
    EnvironmentGuard env;
    fs::create_directories(dir / "bin");
    make_executable(dir / "bin" / "chromium");
    env.set("PATH", (dir / "bin").string());
    // Makes sure that a search would succeed now. Without this the error below could just as well
    // mean that there is no browser to find, and the rule that a wrong custom path has no fallback
    // would go untested.
    ASSERT_NE(find_browser(""), "");
    LocalCancel cancel;
    LocalEventQueue events;
    Options options;
    options.browser_path = (dir / "missing").string();
    fs::create_directories(dir / "work");
    JobContext context(options, cancel, events, dir / "work");
    write_file(dir / "page.html", "<p>x</p>");
    try {
        html_to_pdf(dir / "page.html", dir / "work" / "document.pdf", context);
        // Records the failure without leaving the test, so the checks on the work folder and the
        // events still run.
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), no_browser_message);
    }
    // The page lies outside this folder so that the folder can be expected empty: the lookup fails
    // before a wrapper, a profile or a log is written and before an event is sent.
    EXPECT_TRUE(fs::is_empty(dir / "work"));
    EXPECT_TRUE(events.drain().empty());
}

TEST(FindBrowser, SearchOrder) {
    TestDir dir;
    const fs::path first = dir / "first";
    const fs::path second = dir / "second";
    const fs::path files = dir / "Program Files";
    const fs::path x86 = dir / "Program Files (x86)";
    const fs::path local = dir / "AppData" / "Local";
    const std::string edge = "Microsoft/Edge/Application/msedge.exe";
    const std::string chrome = "Google/Chrome/Application/chrome.exe";

    // One arrangement of files and variables with the program to be found; an empty `expected`
    // path stands for no browser.
    struct Row {
        const char* name;
        std::vector<fs::path> executables;
        std::vector<fs::path> other_files; // present but not executable (or folders)
        std::string path_variable;
        std::map<std::string, std::string> variables;
        fs::path expected;
    };
    // Two different orders are fixed here. On the search path the name decides first, so msedge in
    // the second folder beats chromium in the first. In the program folders the folder decides
    // first, so Chrome below PROGRAMFILES beats Edge below LOCALAPPDATA. Files in the program
    // folders are found without execute permission, which is why they are listed under
    // `other_files`.
    const std::vector<Row> rows = {
        {"chromium_on_path", {first / "chromium"}, {}, first.string(), {}, first / "chromium"},
        {"name_order_beats_folder_order",
         {first / "chromium", first / "chrome", second / "msedge"},
         {},
         first.string() + ":" + second.string(),
         {},
         second / "msedge"},
        {"not_executable_or_folder_skipped",
         {second / "chrome"},
         {first / "msedge", first / "google-chrome" / "x"},
         first.string() + ":" + second.string(),
         {},
         second / "chrome"},
        {"empty_path_and_no_program_folders", {first / "chromium"}, {}, "", {}, {}},
        {"program_files_edge_first",
         {},
         {files / chrome, files / edge, local / edge},
         "",
         {{"PROGRAMFILES", files.string()}, {"LOCALAPPDATA", local.string()}},
         files / edge},
        {"program_files_before_local_app_data",
         {},
         {files / chrome, local / edge},
         "",
         {{"PROGRAMFILES", files.string()}, {"LOCALAPPDATA", local.string()}},
         files / chrome},
        {"empty_variable_skipped",
         {},
         {x86 / edge, local / chrome},
         "",
         {{"PROGRAMFILES", ""},
          {"PROGRAMFILES(X86)", x86.string()},
          {"LOCALAPPDATA", local.string()}},
         x86 / edge},
        {"local_app_data_last",
         {},
         {local / chrome},
         "",
         {{"LOCALAPPDATA", local.string()}},
         local / chrome},
        {"search_path_before_program_files",
         {first / "chrome"},
         {files / edge},
         first.string(),
         {{"PROGRAMFILES", files.string()}},
         first / "chrome"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share these folders, so a program left over from an earlier row could be found
        // in place of the expected one.
        fs::remove_all(first);
        fs::remove_all(second);
        fs::remove_all(files);
        fs::remove_all(x86);
        fs::remove_all(dir / "AppData");
        fs::create_directories(first);
        fs::create_directories(second);
        for (const fs::path& p : row.executables) {
            make_executable(p);
        }
        for (const fs::path& p : row.other_files) {
            touch(p);
        }
        // Lives for one row only, so the environment is back to its original state before the next
        // row starts.
        EnvironmentGuard env;
        env.set("PATH", row.path_variable);
        for (const char* name : {"PROGRAMFILES", "PROGRAMFILES(X86)", "LOCALAPPDATA"}) {
            const auto it = row.variables.find(name);
            // A variable the row does not name is removed, not left alone; otherwise a value from
            // the machine that runs the tests could lead the search elsewhere. One that is named
            // with an empty value stays defined and empty.
            env.set(name, it == row.variables.end() ? std::nullopt
                                                    : std::optional<std::string>(it->second));
        }
        EXPECT_EQ(find_browser(""), row.expected.string());
    }
}

// ---- printing through Chromium ----------------------------------------------------------------

namespace {

// The browser the printing tests run, as whichever user runs them: Chromium from the search
// path. Empty when Chromium is not installed.
std::string test_browser() {
    return find_program_on_path("chromium");
}

std::string png_bytes(int width, int height, QRgb colour) {
    // QImage leaves new pixels uninitialised, so the fill is needed for a defined picture. The PNG
    // is encoded into memory and returned as bytes, ready for a file or an HTTP reply.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// An HTTP server on the IPv4 loopback address that answers every request with one PNG image and
// counts the requests.
class LoopbackServer {
public:
    // The port in the zeroed address is 0, so the system picks a free one and getsockname reads it
    // back; parallel test runs do not collide. The steps are chained because each needs the one
    // before it, and the thread starts last, when the socket already listens.
    explicit LoopbackServer(std::string body) : body_(std::move(body)) {
        // The close-on-exec flag keeps the browser processes started by the tests from inheriting
        // the listening socket.
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(socket_, 16) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("loopback server failed to start");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // A copy is ruled out because the thread holds a pointer to this object and the destructor
    // closes the socket.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        // The order matters: the flag ends the loop, the join waits until the thread has left it,
        // and only then is the socket closed. Closing it earlier would let the thread poll a
        // descriptor that is no longer its own.
        stop_ = true;
        thread_.join();
        ::close(socket_);
    }
    int port() const { return port_; }
    int requests() const { return requests_; }

private:
    void serve() {
        while (!stop_) {
            pollfd waiting{socket_, POLLIN, 0};
            // The wait of 50 ms bounds how long the destructor blocks when nobody connects. A
            // timeout and an error are handled alike, by testing the stop flag again.
            if (::poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            std::string request;
            char buffer[4096];
            pollfd reading{client, POLLIN, 0};
            // A request ends with an empty line, which may be split over two reads, so the search
            // runs over everything received so far. A client that sends nothing for 2 seconds is
            // given up, since clients are served one after another.
            while (request.find("\r\n\r\n") == std::string::npos && ::poll(&reading, 1, 2000) > 0) {
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(got));
            }
            // A connection that is opened but carries no data is not counted. The count goes up
            // before the reply is written, so a page that shows the image has surely been counted.
            if (!request.empty()) {
                ++requests_;
                // The path of the request is not looked at. The exact length and the closing of
                // the connection tell the browser where the image ends.
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                          "Content-Length: " +
                                          std::to_string(body_.size()) +
                                          "\r\nConnection: close\r\n\r\n" + body_;
                const ssize_t sent = ::write(client, reply.data(), reply.size());
                static_cast<void>(sent);
            }
            ::close(client);
        }
    }

    std::string body_;
    int socket_ = -1;
    int port_ = 0;
    // Atomic because the server thread writes it while the test thread reads it; the stop flag
    // goes the other way.
    std::atomic<int> requests_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Counts pixels near a colour.
long count_colour(const Pixels& pixels, int r, int g, int b) {
    long count = 0;
    // Three bytes make a pixel, and the bound keeps an incomplete last one from being read past
    // the end. Each channel may be off by up to 39, which allows for colour conversion and
    // smoothing, yet white is not taken for red because its green and blue are 255 away.
    for (std::size_t i = 0; i + 2 < pixels.rgb.size(); i += 3) {
        if (std::abs(pixels.rgb[i] - r) < 40 && std::abs(pixels.rgb[i + 1] - g) < 40 &&
            std::abs(pixels.rgb[i + 2] - b) < 40) {
            ++count;
        }
    }
    return count;
}

// One html_to_pdf run with its events recorded.
struct PrintJob {
    // The members that the channel's callback and the context use are declared before them, so
    // they are initialised first and destroyed last.
    JobFolders folders;
    LocalCancel cancel;
    std::mutex mutex;
    std::vector<Event> events;
    // Zero until the browser's process id has been reported. Being atomic, it can be polled from
    // another thread without taking the mutex.
    std::atomic<long> pid{0};
    CallbackChannel channel{[this](const Event& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
        if (e.kind == EventKind::Pid) {
            pid = static_cast<long>(e.pid);
        }
    }};
    JobContext context;
    fs::path target;

    explicit PrintJob(const Options& options)
        : context(options, cancel, channel, folders.work), target(folders.work / "document.pdf") {}

    // Blocks until the print has ended or failed, so a test that wants to stop it has to do so
    // from a second thread.
    void print(const fs::path& source) { html_to_pdf(source, target, context); }
};

// Ids of the live processes in a process group.
std::set<long> process_group(long group) {
    std::set<long> members;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Entries of /proc with purely numeric names are processes; the rest is system
        // information.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process can end between the listing and this line. The file then yields nothing, no
        // bracket is found and the entry is skipped.
        std::ifstream in(entry.path() / "stat");
        std::string line;
        std::getline(in, line);
        // The program name stands in brackets and may itself contain blanks and brackets, so the
        // fields are counted from the last closing one. For "412 (a (b)) S 400 400" the text
        // behind it is "S 400 400": state S, parent 400, group 400.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 2));
        std::string state;
        long parent = 0;
        long pgrp = 0;
        fields >> state >> parent >> pgrp;
        // Zombies have ended already and merely wait for their parent to collect them, so they do
        // not count as live.
        if (pgrp == group && state != "Z") {
            members.insert(std::stol(name));
        }
    }
    return members;
}

const char* const chinese_line = "网页排版测试：中文字形清晰";
const std::string root_warning =
    "以 root 身份运行：浏览器的沙箱不能在 root 下启用，需关闭沙箱（--no-sandbox）才能启动。";

// A GBK page that declares its charset, in a folder whose name needs percent-encoding, with a
// local image (red) beside it and an image (blue) on the loopback server.
fs::path write_test_page(const fs::path& root, int port) {
    // The blank and the Chinese characters in the folder name make the relative image address work
    // only if the injected base address is encoded properly.
    const fs::path folder = root / "网页 素材";
    fs::create_directories(folder / "img");
    write_file(folder / "img" / "red.png", png_bytes(40, 20, qRgb(255, 0, 0)));
    const std::string page =
        "<!DOCTYPE html>\r\n<html><head><meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=gbk\"><title>测试</title></head>\r\n<body>\r\n<p>" +
        std::string(chinese_line) +
        "</p>\r\n<p><img src=\"img/red.png\" style=\"width:300px;height:150px\"></p>\r\n"
        "<p><img src=\"http://127.0.0.1:" +
        std::to_string(port) +
        "/blue.png\" style=\"width:300px;height:150px\"></p>\r\n</body></html>\r\n";
    // GB 18030 gives these characters the same bytes as GBK, so the page is true to the charset it
    // declares.
    write_file(folder / "index.html", gb18030(page));
    return folder / "index.html";
}

} // namespace

TEST(HtmlToPdf, PrintsLocalImagesAndChineseTextWithoutNetwork) {
    const std::string browser = test_browser();
    if (browser.empty()) {
        GTEST_SKIP() << "Chromium is not installed";
    }
    ensure_qt_application();
    // Has to run before the page is written, because the page contains the server's port.
    LoopbackServer server(png_bytes(8, 8, qRgb(0, 0, 255)));
    TestDir pages;
    const fs::path source = write_test_page(pages.path(), server.port());

    // Each pass builds its own job with its own folders, so the browser profile is new and an
    // image cached in one pass can't appear in the other.
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network allowed" : "network blocked");
        // The server is shared by both passes, so requests are judged by the increase during this
        // one.
        const int requests_before = server.requests();
        Options options;
        options.browser_path = browser;
        options.html_network = network;
        options.html_wait = 0;
        PrintJob job(options);
        job.print(source);

        EXPECT_EQ(job.context.method, "网页排版 / " + fs::path(browser).stem().string());
        const std::vector<PdfPage> pdf = read_pdf_text(job.target);
        ASSERT_EQ(pdf.size(), 1u);
        // 210 mm are 210 / 25.4 * 72 = 595.28 points and 297 mm are 841.89; the tolerance of one
        // point covers rounding by the browser.
        EXPECT_NEAR(pdf[0].width, 595.3, 1.0); // A4 from the injected page style
        EXPECT_NEAR(pdf[0].height, 841.9, 1.0);
        // In the family the default resolves to, which names some ideographs as radicals.
        const std::string family =
            resolve_font_family(QString::fromStdString(options.font_family)).toStdString();
        EXPECT_NE(pdf_plain_text(pdf).find(as_named_in_pdf(chinese_line, family)),
                  std::string::npos)
            << pdf_plain_text(pdf);

        const Pixels image = reference_long_image(job.target, Options{});
        // The image is laid out at 300 by 150, which is 45000 pixels at one pixel per CSS pixel.
        // The limit of 20000 is a good deal lower and still far above what stray pixels could
        // reach.
        EXPECT_GT(count_colour(image, 255, 0, 0), 20000) << "local image missing";
        if (network) {
            EXPECT_GT(count_colour(image, 0, 0, 255), 20000) << "remote image missing";
            // At least one, not exactly one, since a browser may ask for more than the image, such
            // as an icon for the page.
            EXPECT_GE(server.requests(), requests_before + 1);
        } else {
            EXPECT_EQ(count_colour(image, 0, 0, 255), 0);
            EXPECT_EQ(server.requests(), requests_before);
        }

        // As root, first a warning that says why the sandbox is off. Then one forced progress
        // event just before the browser starts, then its process id.
        std::lock_guard lock(job.mutex);
        // Works on a copy: the warning expected for root is taken off the front, so the checks
        // below can use the same positions for each user.
        std::vector<Event> events = job.events;
        if (::geteuid() == 0) {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events[0].kind, EventKind::Log);
            EXPECT_EQ(events[0].level, "WARN");
            EXPECT_EQ(events[0].text, root_warning);
            events.erase(events.begin());
        }
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].kind, EventKind::Progress);
        EXPECT_DOUBLE_EQ(events[0].fraction, 0.05);
        EXPECT_EQ(events[0].text, "浏览器正在排版网页");
        EXPECT_EQ(events[1].kind, EventKind::Pid);
        EXPECT_TRUE(wait_process_gone(job.pid, 5));
        EXPECT_TRUE(fs::is_directory(job.folders.work / "browser-profile"));
        EXPECT_TRUE(fs::exists(job.folders.work / "engine.log"));
    }
}

TEST(HtmlToPdf, StopEndsTheBrowsersWholeProcessGroup) {
    const std::string browser = test_browser();
    if (browser.empty()) {
        GTEST_SKIP() << "Chromium is not installed";
    }
    Options options;
    options.browser_path = browser;
    PrintJob job(options);
    // A script that never ends keeps the page from ever loading.
    const fs::path source = job.folders.root / "busy.html";
    write_file(source, "<html><head><script>for(;;){}</script></head><body>x</body></html>");

    // Written by the second thread without a lock and read only after it has been joined, which
    // makes the access well ordered.
    std::set<long> group;
    std::chrono::steady_clock::time_point stopped_at;
    std::thread stopper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // If the helper processes do not appear within 20 seconds, the loop ends and the stop is
        // sent all the same. The print then returns, and the size check below reports the reason
        // instead of the test hanging.
        while (std::chrono::steady_clock::now() < deadline) {
            if (job.pid != 0) {
                // The browser's process id serves as the group id, which holds as long as it is
                // started as the leader of its own group.
                group = process_group(job.pid);
                if (group.size() >= 4) { // browser, zygotes, renderer, ...
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        stopped_at = std::chrono::steady_clock::now();
        job.cancel.set();
    });
    EXPECT_THROW(job.print(source), Cancelled);
    const auto returned_at = std::chrono::steady_clock::now();
    // Joined before the first ASSERT: leaving the test with a thread that is still joinable would
    // terminate the whole test program. The return time is taken earlier, so the join does not
    // count towards it.
    stopper.join();

    ASSERT_GE(group.size(), 4u) << "the browser never started its helper processes";
    // A poll of 0.1 s and at most the two termination waits of 2 s.
    EXPECT_LT(std::chrono::duration<double>(returned_at - stopped_at).count(), 4.5);
    for (const long member : group) {
        EXPECT_TRUE(wait_process_gone(member, 5)) << member;
    }
    // Helpers started after the group was listed die with it too.
    EXPECT_TRUE(wait_none_mentioning((job.folders.work / "browser-profile").string(), 5).empty());
    EXPECT_FALSE(fs::exists(job.target));
    EXPECT_EQ(job.context.method, "");
}

// ---- end to end -------------------------------------------------------------------------------

TEST(HtmlToPdf, BatchToolTurnsAPageIntoALongImage) {
    const std::string browser = test_browser();
    if (browser.empty()) {
        GTEST_SKIP() << "Chromium is not installed";
    }
    TestDir dir;
    const fs::path source = dir / "页面.html";
    std::string paragraphs;
    // With 12 pt type, a line spacing of 1.35 and a gap of one em, each paragraph takes about 28.2
    // points, 60 of them about 1692. An A4 page with margins of 15 mm holds about 757, so the text
    // needs more than one page, as checked below.
    for (int i = 1; i <= 60; ++i) {
        paragraphs += "<p>第" + std::to_string(i) + "段：网页转换为长图。</p>\n";
    }
    write_file(source, "<!DOCTYPE html><html><head><title>t</title></head><body>" + paragraphs +
                           "</body></html>");
    const nlohmann::json options = {{"width", 600}, {"report", false}};
    // A temporary folder this deep leaves no room for the browser's socket below the work
    // folder: the browser keeps the tool's.
    fs::create_directories(dir / "tmp");
    // The temporary folder is set through env for the tool alone, so this process keeps its own
    // environment.
    const std::vector<std::string> args = {
        "/usr/bin/env",         "TMPDIR=" + (dir / "tmp").string(),
        TESSVANE_BATCH_EXE,     "--options",
        options.dump(),         "--output",
        (dir / "out").string(), source.string()};
    Process tool = Process::start({args, dir / "tool.log", {}, true});
    // The exit code is asked for only once the tool is known to have ended; the limit keeps a
    // hanging browser from blocking the suite.
    ASSERT_TRUE(tool.wait_for(300));
    const std::string log = read_file(dir / "tool.log");
    ASSERT_EQ(tool.exit_code(), 0) << log;
    std::optional<nlohmann::json> result;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // The log mixes plain messages with JSON lines. A line counts as a result when it starts
        // with a brace and has a source key, and if there are several, the last one is kept.
        if (!line.empty() && line[0] == '{' && line.find("\"source\"") != std::string::npos) {
            result = nlohmann::json::parse(line);
        }
    }
    ASSERT_TRUE(result) << log;
    EXPECT_EQ((*result)["status"], "success") << log;
    // No browser is named in the options, so the tool searches for itself and may find another one
    // before Chromium. The expected name therefore comes from the same search and not from
    // `test_browser`.
    EXPECT_EQ((*result)["method"], "网页排版 / " + fs::path(find_browser("")).stem().string());
    // The browser found on the search path runs as this user; as root, without its sandbox and
    // with one warning that says so.
    std::size_t warnings = 0;
    for (std::size_t at = log.find(root_warning); at != std::string::npos;
         at = log.find(root_warning, at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, ::geteuid() == 0 ? 1u : 0u) << log;
    EXPECT_GE((*result)["pages"].get<int>(), 2);
    const Pixels image = decode_image(dir / "out" / "页面.png");
    // A requested width of 600 gives a file 632 pixels wide, so the option is not the width of the
    // finished image. The height is checked against the one the tool reported, as it depends on
    // the layout.
    EXPECT_EQ(image.width, 632);
    EXPECT_EQ(image.height, (*result)["height"].get<int>());
}
