#include "base/errors.h"
#include "model/paths.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tessvane::expand_path;
using tessvane::format_paths;
using tessvane::normalize;
using tessvane::parse_paths;
using Paths = std::vector<std::string>;

namespace {

// Sets an environment variable for the lifetime of the object and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        apply(value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { apply(old_); }

private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Runs each test inside a fresh temporary folder that is also the current folder, with HOME
// and a few variables pointing into it.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(temp_.path());
        root_ = fs::current_path().string(); // links in the temp path already resolved
        fs::create_directory(root_ + "/home");
        home_.emplace("HOME", root_ + "/home");
        dir_.emplace("TV_DIR", root_ + "/v");
        tilde_.emplace("TV_TILDE", "~/t");
        unset_.emplace("TV_UNSET", std::nullopt);
    }
    void TearDown() override {
        unset_.reset();
        tilde_.reset();
        dir_.reset();
        home_.reset();
        fs::current_path(previous_);
    }

    std::string at(const std::string& relative) const { return root_ + "/" + relative; }

    void make_file(const std::string& relative) const { std::ofstream(at(relative)) << "x"; }

    std::string root_;

private:
    tessvane::test::TestDir temp_;
    fs::path previous_;
    std::optional<ScopedEnv> home_, dir_, tilde_, unset_; // restored in reverse order
};

struct Case {
    const char* name;
    std::string input;
    std::string expected; // relative to the temp folder unless it begins with '/'
};

TEST_F(PathsTest, ExpandPath) {
    const Case cases[] = {
        {"relative_made_absolute", "a/b.pdf", "a/b.pdf"},
        {"empty_is_current_folder", "", ""},
        {"dots_and_repeated_separators", "a/./b/../c//d/", "a/c/d"},
        {"unicode_blanks_trimmed", "\u3000 \t a.pdf \u3000\n", "a.pdf"},
        {"unbalanced_quotes_all_stripped", " \"\"\"a.pdf\"  ", "a.pdf"},
        {"blanks_inside_quotes_kept", "\" x \"", " x "},
        {"quotes_inside_kept", "a\"b", "a\"b"},
        {"file_url_percent_decoded", " \"file:///srv/a%20b/%E6%96%87.pdf\" ", "/srv/a b/文.pdf"},
        {"file_scheme_any_case", "FiLe:///srv/x%3By", "/srv/x;y"},
        {"blank_before_url_inside_quotes", "\" file:///srv/x\"", " file:/srv/x"},
        {"dollar_variable", "$TV_DIR/a", "v/a"},
        {"braced_variable", "${TV_DIR}x/a", "vx/a"},
        {"unset_variable_kept", "$TV_UNSET/a", "$TV_UNSET/a"},
        {"unset_braced_variable_kept", "${TV_UNSET}/a", "${TV_UNSET}/a"},
        {"percent_form_not_used_here", "%TV_DIR%/a", "%TV_DIR%/a"},
        {"tilde_alone", "~", "home"},
        {"tilde_folder", "~/docs/a.pdf", "home/docs/a.pdf"},
        {"tilde_user_form_kept", "~docs", "~docs"},
        {"tilde_not_leading", "a/~/b", "a/~/b"},
        {"variable_value_with_tilde", "$TV_TILDE/x", "home/t/x"},
        {"quoted_tilde", "\"~/q\"", "home/q"},
    };
    for (const Case& c : cases) {
        const std::string expected =
            c.expected.empty() ? root_ : (c.expected[0] == '/' ? c.expected : at(c.expected));
        EXPECT_EQ(expand_path(c.input), expected) << c.name;
    }
}

TEST_F(PathsTest, NormalizeResolvesLinksAsFarAsThePathExists) {
    fs::create_directories(at("real/sub"));
    make_file("real/sub/a.pdf");
    fs::create_directory_symlink(at("real"), at("folder-link"));
    fs::create_symlink(at("real/sub/a.pdf"), at("file-link.pdf"));

    const std::string key = normalize(at("real/sub/a.pdf"));
    EXPECT_EQ(key, at("real/sub/a.pdf"));
    EXPECT_EQ(normalize(at("folder-link/sub/a.pdf")), key);
    EXPECT_EQ(normalize(at("file-link.pdf")), key);
    EXPECT_EQ(normalize("folder-link/./sub//a.pdf"), key);
    EXPECT_EQ(normalize(at("folder-link")), at("real"));

    // A missing tail is kept behind the resolved existing part.
    EXPECT_EQ(normalize(at("folder-link/missing/x.pdf")), at("real/missing/x.pdf"));
    EXPECT_EQ(normalize(at("file-link.pdf/x")), at("real/sub/a.pdf/x"));
    // A dangling link is not followed.
    fs::create_symlink(at("nowhere"), at("dangling"));
    EXPECT_EQ(normalize(at("dangling")), at("dangling"));
}

TEST_F(PathsTest, ParsePathsEmptyInputs) {
    for (const std::string text : {"", "  \t\n\u3000", "[]", " [ ] ", ";;", " ; \n ;"}) {
        EXPECT_EQ(parse_paths(text), Paths{}) << '"' << text << '"';
    }
}

TEST_F(PathsTest, ParsePathsSemicolonForm) {
    const struct {
        const char* name;
        std::string input;
        Paths expected; // relative to the temp folder
    } cases[] = {
        {"quoted_item_with_separator_and_duplicate", "d/a;\"d/b;c\" ;;d/a", {"d/a", "d/b;c"}},
        {"blanks_after_separator_skipped_before_quote", "a; \u3000\"b;c\"", {"a", "b;c"}},
        {"doubled_quote_is_one_quote", "\"a\"\"b;\";c", {"a\"b;", "c"}},
        {"quote_inside_unquoted_item_is_plain", "a\"b;c", {"a\"b", "c"}},
        {"text_after_closing_quote_appended", "\"a;b\"c;d", {"a;bc", "d"}},
        {"unclosed_quote_runs_to_end", "a;\"b;c\nd", {"a", "b;c\nd"}},
        {"line_breaks_end_items", "a\nb\r\nc;d", {"a", "b", "c", "d"}},
        {"first_occurrence_order", "b;a;./b;c;a/;x/../a", {"b", "a", "c"}},
        {"items_expanded_one_by_one",
         "~/x; $TV_DIR/y ;\"file:///srv/a%3Bb\"",
         {"home/x", "v/y", "/srv/a;b"}},
    };
    for (const auto& c : cases) {
        Paths expected;
        for (const std::string& p : c.expected) {
            expected.push_back(p[0] == '/' ? p : at(p));
        }
        EXPECT_EQ(parse_paths(c.input), expected) << c.name;
    }
}

TEST_F(PathsTest, ParsePathsExistingPathIsNeverSplit) {
    // The folder "x;y" is one path while it exists and two paths once it is gone.
    fs::create_directory(at("x;y"));
    EXPECT_EQ(parse_paths("x;y"), Paths{at("x;y")});
    EXPECT_EQ(parse_paths(" \"" + at("x;y") + "\" "), Paths{at("x;y")});
    fs::remove(at("x;y"));
    EXPECT_EQ(parse_paths("x;y"), (Paths{at("x"), at("y")}));

    // A name beginning with '[' is not read as JSON while it exists.
    make_file("[1].pdf");
    EXPECT_EQ(parse_paths("[1].pdf"), Paths{at("[1].pdf")});
    fs::remove(at("[1].pdf"));
    EXPECT_THROW(parse_paths("[1].pdf"), tessvane::Error);
}

TEST_F(PathsTest, ParsePathsLinkedDuplicatesAreOneSource) {
    fs::create_directories(at("real"));
    make_file("real/a.pdf");
    fs::create_directory_symlink(at("real"), at("folder-link"));
    fs::create_symlink(at("real/a.pdf"), at("file-link.pdf"));

    EXPECT_EQ(parse_paths("folder-link;real;real/a.pdf;file-link.pdf;folder-link/a.pdf"),
              (Paths{at("folder-link"), at("real/a.pdf")}));
    // Paths that differ only in case are different files here.
    make_file("real/A.pdf");
    EXPECT_EQ(parse_paths("real/a.pdf;real/A.pdf"), (Paths{at("real/a.pdf"), at("real/A.pdf")}));
}

TEST_F(PathsTest, ParsePathsJsonForm) {
    EXPECT_EQ(parse_paths(R"(["a", "  ", "", "b;c", "~/文档", "./a", "\"q\""])"),
              (Paths{at("a"), at("b;c"), at("home/文档"), at("q")}));
    // Line breaks and white space between the elements are allowed by the JSON reader.
    EXPECT_EQ(parse_paths("[\n  \"a\",\n  \"b\"\n]"), (Paths{at("a"), at("b")}));
}

TEST_F(PathsTest, ParsePathsJsonFailures) {
    const std::string not_strings = "多路径必须是字符串数组，或用英文分号分隔。";
    // A number beyond every number type is valid JSON that the reader cannot hold: still a list
    // that does not hold strings, never the reader's own exception.
    for (const std::string text : {R"(["a", 1])", R"([null])", R"([["a"]])", R"([{"a": "b"}])",
                                   R"([1e400])", R"(["a", -1e999])"}) {
        try {
            parse_paths(text);
            ADD_FAILURE() << "no failure for " << text;
        } catch (const tessvane::Error& e) {
            EXPECT_EQ(e.what(), not_strings) << text;
        }
    }
    // Invalid JSON fails with the reader's own description.
    for (const std::string text : {"[", "[\"a\";\"b\"]", "[a, b]"}) {
        std::string reader_message;
        try {
            [[maybe_unused]] const nlohmann::json parsed = nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& e) {
            reader_message = e.what();
        }
        ASSERT_FALSE(reader_message.empty()) << text;
        try {
            parse_paths(text);
            ADD_FAILURE() << "no failure for " << text;
        } catch (const tessvane::Error& e) {
            EXPECT_EQ(e.what(), reader_message) << text;
        }
    }
}

TEST(FormatPaths, CountsAndQuoting) {
    EXPECT_EQ(format_paths({}), "[]");
    EXPECT_EQ(format_paths({"/d/a;b \"c\".pdf"}), "/d/a;b \"c\".pdf");
    EXPECT_EQ(format_paths({"/d/a.pdf", "/文档/b\"c\\d.pdf"}),
              R"(["/d/a.pdf", "/文档/b\"c\\d.pdf"])");
}

TEST_F(PathsTest, FormattedListReadsBackUnchanged) {
    make_file("a;b.pdf"); // a single path with ';' reads back as one path only while it exists
    const Paths lists[] = {
        {at("a;b.pdf")},
        {at("a;b.pdf"), at("文档/\"c\".pdf")},
        {at("[x]"), at("y"), at("z, w")},
    };
    for (const Paths& paths : lists) {
        EXPECT_EQ(parse_paths(format_paths(paths)), paths) << format_paths(paths);
    }
}

} // namespace
