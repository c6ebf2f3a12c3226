// The command line of tessvane-batch as people and scripts meet it: flags on a real run, the
// help and version on stdout, the manual page through man, and the bash completion through bash.

#include "base/interface_translation.h"
#include "base/texts.h"
#include "model/option_help.h"
#include "platform/process.h"
#include "support/cjk_text.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "support/test_dir.h"
#include "support/tool_run.h"
#include "tools/batch_arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// The value -1000 lies outside the exit codes a process can report, so it marks a run that gave
// none.
struct Split {
    int exit_code = -1000;
    std::string out;
    std::string err;
};

// Runs `args` with stdout and stderr kept apart.
Split run_split(const TestDir& dir, const std::vector<std::string>& args) {
    // The shell takes the error file as $1, drops it with shift and runs the rest with stderr
    // redirected there, while stdout keeps going to launch.output. Because of exec the tool
    // replaces the shell, so the exit code is its own. The word "sh" fills $0; without it the
    // error path would land there and be lost.
    std::vector<std::string> all = {"/bin/sh", "-c", "e=\"$1\"; shift; exec \"$@\" 2>\"$e\"", "sh",
                                    (dir / "err.txt").string()};
    all.insert(all.end(), args.begin(), args.end());
    ProcessOptions launch;
    launch.args = all;
    launch.output = dir / "out.txt";
    Process p = Process::start(launch);
    EXPECT_TRUE(p.wait_for(60));
    return {p.exit_code().value_or(-1000), read_file(dir / "out.txt"), read_file(dir / "err.txt")};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(BatchCommandLine, FlagsDriveARealRun) {
    TestDir dir;
    // The pages differ in size and only the second is asked for, which gives one image and a page
    // count of 1.
    make_pdf(dir / "a.pdf", {{200, 200}, {200, 100}});
    Process p =
        start_tool(tool_environment(dir),
                   {"--image-format", "jpeg", "--width=300", "--page-range", "2", "--no-report",
                    "--suffix", "_f", "-o", (dir / "out").string(), (dir / "a.pdf").string()},
                   dir / "tool.log");
    const ToolRun run = finish_tool(p, dir / "tool.log");
    ASSERT_EQ(run.exit_code, 0) << run.text;
    EXPECT_EQ(list_names(dir / "out"), std::vector<std::string>{"a_f.jpg"}); // and no report
    ASSERT_EQ(run.lines.size(), 2u) << run.text;
    EXPECT_EQ(run.lines[0]["pages"], 1);
    // The requested 300 does not include the padding, whose default is added on both the left and
    // the right.
    EXPECT_EQ(decode_image(dir / "out" / "a_f.jpg").width, 300 + 2 * Options{}.padding);

    // A refused value starts nothing and names the option as the JSON reader does.
    Process refused =
        start_tool(tool_environment(dir),
                   {"--quality", "101", "-o", (dir / "refused").string(), (dir / "a.pdf").string()},
                   dir / "tool.log");
    const ToolRun no = finish_tool(refused, dir / "tool.log");
    EXPECT_EQ(no.exit_code, 2);
    EXPECT_NE(no.text.find("tessvane-batch: 选项 quality 的值必须在 1 到 100 之间。\n"),
              std::string::npos)
        << no.text;
    // The absent output folder shows that the value was refused before any output was prepared.
    EXPECT_FALSE(std::filesystem::exists(dir / "refused"));
}

TEST(BatchCommandLine, HelpListsEveryOptionOnStdout) {
    TestDir dir;
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const Split run = run_split(dir, {TESSVANE_BATCH_EXE, flag});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(run.out.starts_with("用法：tessvane-batch ")) << run.out;
        const auto lines = lines_of(run.out);
        // option_help runs parallel to option_fields: entry i of one describes entry i of the
        // other.
        for (std::size_t i = 0; i < option_fields.size(); ++i) {
            const std::string name = flag_name(option_fields[i]);
            // The line for recursive begins with its short form, so the long name alone would not
            // be found at the start.
            const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.starts_with("  " + name) || l.starts_with("  -r, " + name);
            });
            ASSERT_NE(at, lines.end()) << name << " is missing";
            ASSERT_NE(at + 1, lines.end());
            EXPECT_NE((at + 1)->find(option_help[i].meaning), std::string::npos) << *(at + 1);
        }
        // Kinds, defaults, ranges and choices come with them, and the exit statuses close it.
        EXPECT_TRUE(has_line(lines, "  --width N")) << run.out;
        EXPECT_NE(run.out.find("整数，默认 1200，范围 1 到 1000000"), std::string::npos);
        EXPECT_NE(run.out.find("数字，默认 1.35，范围 0.1 到 100"), std::string::npos);
        EXPECT_NE(run.out.find("可选 PNG、JPEG、WebP，默认 PNG"), std::string::npos);
        EXPECT_TRUE(has_line(lines, "  -r, --recursive, --no-recursive")) << run.out;
        EXPECT_TRUE(has_line(lines, "  --report, --no-report")) << run.out;
        EXPECT_NE(run.out.find("开关，默认开启"), std::string::npos);
        for (const char* status : {"  0 ", "  1 ", "  2 ", "  129/130/143 "}) {
            EXPECT_NE(run.out.find(status), std::string::npos) << status;
        }
    }
}

TEST(BatchCommandLine, VersionAndUsageErrors) {
    TestDir dir;
    for (const char* flag : {"--version", "-V"}) {
        const Split run = run_split(dir, {TESSVANE_BATCH_EXE, flag});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, std::string("tessvane-batch ") + TESSVANE_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
    // Errors go to stderr with status 2 and point to the help; stdout stays empty for scripts.
    const Split unknown = run_split(dir, {TESSVANE_BATCH_EXE, "--colour", "red"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.starts_with("tessvane-batch: unknown argument --colour\n"))
        << unknown.err;
    EXPECT_NE(unknown.err.find("tessvane-batch --help"), std::string::npos);
    const Split missing = run_split(dir, {TESSVANE_BATCH_EXE, "--width"});
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_TRUE(missing.err.starts_with("tessvane-batch: --width 需要一个值。\n")) << missing.err;
}

TEST(BatchCommandLine, SpeaksTheLanguageOfItsEnvironment) {
    TestDir dir;
    // Runs the tool with a known set of language variables. The inserted words remove the
    // inherited ones, the case's own settings follow, and then come the tool and its arguments,
    // the order env expects. Without the removal, results would depend on the shell that started
    // the tests.
    const auto run_in = [&](std::vector<std::string> environment,
                            const std::vector<std::string>& args) {
        environment.insert(environment.begin(),
                           {"/usr/bin/env", "-u", "TESSVANE_LANG", "-u", "LANGUAGE", "-u", "LC_ALL",
                            "-u", "LC_MESSAGES", "-u", "LANG"});
        environment.push_back(TESSVANE_BATCH_EXE);
        environment.insert(environment.end(), args.begin(), args.end());
        return run_split(dir, environment);
    };
    // The help in English: every flag with its meaning, nothing Chinese.
    const Split help = run_in({"LANG=en_US.UTF-8"}, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_FALSE(contains_cjk(help.out)) << help.out;
    EXPECT_TRUE(help.out.starts_with("Usage: tessvane-batch ")) << help.out;
    // The language is a setting of this process, needed here so that text() yields the English
    // meanings to compare with. The checks in the loop do not stop the test on failure, so the
    // line that restores Chinese is still reached.
    use_interface_language(Language::English);
    for (std::size_t i = 0; i < option_fields.size(); ++i) {
        const std::string meaning = tessvane::text(Texts::tr(option_help[i].meaning.data()));
        EXPECT_NE(help.out.find(flag_name(option_fields[i])), std::string::npos);
        EXPECT_NE(help.out.find(meaning), std::string::npos) << meaning;
    }
    use_interface_language(Language::Chinese);

    // The cases fix the precedence: TESSVANE_LANG beats LANG, and so does the first entry of
    // LANGUAGE. With LANG=C or with nothing set the tool speaks Chinese.
    const struct {
        std::vector<std::string> environment;
        const char* expected;
    } cases[] = {
        {{"LANG=en_US.UTF-8"}, "tessvane-batch: --width needs a value.\nUsage: "},
        {{"LANG=de_DE.UTF-8", "TESSVANE_LANG=en"}, "tessvane-batch: --width needs a value.\n"},
        {{"LANG=en_US.UTF-8", "TESSVANE_LANG=zh"}, "tessvane-batch: --width 需要一个值。\n用法："},
        {{"LANGUAGE=zh_CN:en", "LANG=en_US.UTF-8"}, "tessvane-batch: --width 需要一个值。\n"},
        {{"LANG=C"}, "tessvane-batch: --width 需要一个值。\n"},
        {{}, "tessvane-batch: --width 需要一个值。\n"},
    };
    for (const auto& c : cases) {
        const Split run = run_in(c.environment, {"--width"});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.err.starts_with(c.expected)) << run.err;
    }
}

// Runs of white space as one space: man fills and indents the lines of a long meaning.
std::string collapsed(const std::string& text) {
    // Leading white space is dropped, while a run at the end leaves one space. A word, a newline,
    // seven spaces and another word become the two words with a single space between them.
    std::string out;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space) {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    return out;
}

TEST(BatchCommandLine, ManualPagesRenderEveryOptionInTheirLanguage) {
    // The shell's own lookup decides; a machine without man skips the test and does not fail it.
    if (std::system("command -v man >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "man is not installed";
    }
    TestDir dir;
    const struct {
        const char* page;
        Language language;
    } pages[] = {{TESSVANE_BATCH_MAN_PAGE, Language::Chinese},
                 {TESSVANE_BATCH_MAN_PAGE_EN, Language::English}};
    for (const auto& [page, language] : pages) {
        SCOPED_TRACE(page);
        // A fixed width, locale and pager keep the rendering independent of the terminal and of
        // the user's settings; -l makes man read the given file and not search its own pages.
        const Split run = run_split(dir, {"/usr/bin/env", "MANPAGER=cat", "MANWIDTH=120",
                                          "LC_ALL=C.UTF-8", "man", "-l", "-Tutf8", page});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, "") << "warnings of the formatter";
        // Bold and italic come as overstrikes when the output is no terminal.
        std::string text;
        // A bold N arrives as N, backspace, N, and an underlined x as underscore, backspace, x.
        // Skipping the byte before a backspace and the backspace itself leaves N and x.
        for (std::size_t i = 0; i < run.out.size(); ++i) {
            if (i + 1 < run.out.size() && run.out[i + 1] == '\b') {
                ++i;
            } else {
                text += run.out[i];
            }
        }
        for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS"}) {
            // The newlines on both sides demand that the heading stands alone on its line, at the
            // left edge.
            EXPECT_NE(text.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
        }
        EXPECT_NE(text.find(std::string("tessvane-batch ") + TESSVANE_VERSION), std::string::npos);
        EXPECT_EQ(contains_cjk(text), language == Language::Chinese);
        // The meanings fetched through text() below must be in the language of the page.
        use_interface_language(language);
        const std::string flat = collapsed(text);
        for (std::size_t i = 0; i < option_fields.size(); ++i) {
            const std::string name = flag_name(option_fields[i]);
            // The meaning is searched from the flag's first appearance onwards, so one standing
            // only before the flag does not count.
            const auto at = flat.find(name);
            ASSERT_NE(at, std::string::npos) << name << "\n" << text;
            const std::string meaning = tessvane::text(Texts::tr(option_help[i].meaning.data()));
            EXPECT_NE(flat.find(collapsed(meaning), at), std::string::npos) << name;
        }
        use_interface_language(Language::Chinese);
        EXPECT_NE(text.find("129/130/143"), std::string::npos);
    }
}

TEST(BatchCommandLine, BashCompletionOffersFlagsAndChoices) {
    TestDir dir;
    // The words on the line, the cursor at the last one; prints what the completion offers.
    const auto offered = [&](const std::vector<std::string>& words) {
        std::string array;
        for (const auto& w : words) {
            // Single quotes keep spaces and an empty word intact; a word must not contain one
            // itself.
            array += " '" + w + "'";
        }
        // Imitates what bash sets up before it calls a completion function. COMP_WORDS holds the
        // tool's name and then the words, so the index of the last word equals words.size(): for
        // "-o" and "fo" it is 2. The offers are printed one per line.
        const std::string script = "source '" + std::string(TESSVANE_BATCH_COMPLETION) +
                                   "' && COMP_WORDS=(tessvane-batch" + array +
                                   ") && COMP_CWORD=" + std::to_string(words.size()) +
                                   " && _tessvane_batch && printf '%s\\n' \"${COMPREPLY[@]}\"";
        const Split run = run_split(dir, {"/bin/bash", "--norc", "-c", script});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        auto lines = lines_of(run.out);
        // printf prints one empty line even when COMPREPLY is empty; removing it turns "no offers"
        // into an empty list.
        std::erase(lines, "");
        return lines;
    };
    const auto flags = offered({"--"});
    for (const OptionField& field : option_fields) {
        const std::string name = flag_name(field);
        EXPECT_TRUE(has_line(flags, name)) << name;
        // Comparing the two conditions works both ways: booleans must offer the negated flag, and
        // other fields must not.
        EXPECT_EQ(has_line(flags, "--no-" + name.substr(2)),
                  std::holds_alternative<bool Options::*>(field.member))
            << name;
        if (!field.choices.empty()) {
            const std::vector<std::string> choices(field.choices.begin(), field.choices.end());
            // An empty last word filters nothing, so the whole list is expected, in the table's
            // order.
            EXPECT_EQ(offered({name, ""}), choices) << name;
        } else if (!std::holds_alternative<bool Options::*>(field.member) &&
                   !field.name.ends_with("_path")) { // a path's value completes as a file
            EXPECT_EQ(offered({name, ""}), std::vector<std::string>{}) << name;
        }
    }
    for (const char* general :
         {"--output", "--options", "--options-file", "--quiet", "--help", "--version"}) {
        EXPECT_TRUE(has_line(flags, general)) << general;
    }
    // bash splits at the equals sign, so "--image-format=W" reaches the completion as three words.
    EXPECT_EQ(offered({"--image-format", "=", "W"}), std::vector<std::string>{"WebP"});
    EXPECT_EQ(offered({"--no-re"}), (std::vector<std::string>{"--no-recursive", "--no-report"}));
    // Paths after -o and as sources.
    std::filesystem::create_directories(dir / "folder");
    write_file(dir / "file.pdf", "");
    // The prefixes "fo" and "fi" differ in their second letter, so each matches just one of the
    // two entries made above.
    EXPECT_EQ(offered({"-o", (dir / "fo").string()}),
              std::vector<std::string>{(dir / "folder").string()});
    EXPECT_EQ(offered({(dir / "fi").string()}),
              std::vector<std::string>{(dir / "file.pdf").string()});
}
