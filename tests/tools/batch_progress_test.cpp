// The progress tessvane-batch shows a person: the line's text, the real tool drawing it on a
// pseudo-terminal, and --quiet.

#include "support/fixtures.h"
#include "support/test_dir.h"
#include "support/tool_run.h"
#include "tools/batch_progress.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessvane;
using namespace tessvane::test;

// Checks the progress display at two levels: the text functions are called directly with a
// hand-filled BatchState, and the built executable is run with a terminal and without one. For the
// terminal case, run_on_terminal returns the raw bytes written there, and pieces cuts them at
// carriage returns so that each drawing can be judged alone. The quiet test goes through
// start_tool and finish_tool and reads the log instead. Tests that run the tool use a TestDir of
// their own.
extern char** environ;

namespace {

struct TerminalRun {
    // Outside 0 to 255 and different from the -1 of a child ended by a signal, so a run that never
    // started cannot pass for either.
    int exit_code = -1000;
    std::string terminal; // the bytes written to the terminal
};

// Runs tessvane-batch with stderr (and stdin) on a pseudo-terminal of `columns` columns and
// stdout into `stdout_file`.
TerminalRun run_on_terminal(const TestDir& dir, const std::vector<std::string>& args,
                            const std::filesystem::path& stdout_file, int columns) {
    std::filesystem::create_directories(dir / "tmp");
    std::vector<std::string> strings = {TESSVANE_BATCH_EXE};
    strings.insert(strings.end(), args.begin(), args.end());
    // These pointers lead into the buffers of the strings above, which must not be changed or
    // resized between here and execve.
    std::vector<char*> argv;
    for (auto& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    // The new TMPDIR goes in first and the inherited one is left out below, so the child sees a
    // single value and its temporary files stay inside the test's folder.
    std::vector<std::string> environment = {"TMPDIR=" + (dir / "tmp").string()};
    for (char** e = environ; *e != nullptr; ++e) {
        if (!std::string_view(*e).starts_with("TMPDIR=")) {
            environment.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    for (auto& s : environment) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    const std::string out = stdout_file.string();

    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    // forkpty makes the new terminal the child's stdin, stdout and stderr. The child then moves
    // stdout alone to the file, which leaves stderr as the stream that draws.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        ::close(fd);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    TerminalRun run;
    if (pid < 0) {
        ADD_FAILURE() << "forkpty failed";
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // Tested on each round, even while output keeps coming. The 200 ms poll below returns on a
        // silent terminal too, so a hung tool also reaches this check.
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "tessvane-batch did not end in time";
            ::kill(pid, SIGKILL);
            break;
        }
        // Zero is a timeout and a negative result an error such as an interruption; both go round
        // again and are bounded by the deadline.
        if (::poll(&p, 1, 200) <= 0) {
            continue;
        }
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            run.terminal.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // EIO once the last holder of the terminal's other end has closed it
        }
    }
    // Reached with the child finished or killed. Waiting collects its status and leaves no zombie
    // behind.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // A normal exit with 1 gives 1; death by a signal, such as the SIGKILL after the deadline,
    // gives -1.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The pieces of terminal output between carriage returns.
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // The separators are dropped: "\rA\rB\r\n" gives an empty piece, "A", "B" and "\n".
    for (std::string piece; std::getline(in, piece, '\r');) {
        out.push_back(piece);
    }
    return out;
}

} // namespace

TEST(BatchProgress, LineShowsCountsDocumentTimeAndEstimate) {
    BatchState state;
    state.phase = Phase::Processing;
    state.total = 4;
    state.done = 1;
    state.fraction = 0.5;
    state.current = "报告.pdf · 第 3 页";
    // One document and a half in 30 s is 20 s each; the 2.5 still to do make 50 s. The percentage
    // goes right after the name, ahead of the page.
    EXPECT_EQ(progress_line(state, 30, 100),
              "1/4 · 报告.pdf 50% · 第 3 页 · 已用 00:30 · 剩余约 00:50");
    // Nothing done yet: no estimate.
    state.done = 0;
    state.fraction = 0.0;
    EXPECT_EQ(progress_line(state, 2, 100), "0/4 · 报告.pdf 0% · 第 3 页 · 已用 00:02");
    // Before the documents: the phase and what it does.
    state.phase = Phase::Scanning;
    state.current = "已检查 12 个文件";
    // 3725 s is 1 h 2 min 5 s: hours appear once there are some, without a leading zero.
    EXPECT_EQ(progress_line(state, 3725, 100), "0/4 · 扫描中 · 已检查 12 个文件 · 已用 1:02:05");
}

// A long name gives way so that the counts, percentage and times stay on one terminal line.
TEST(BatchProgress, LongNamesAreCutToTheTerminalWidth) {
    BatchState state;
    state.phase = Phase::Processing;
    state.total = 12;
    state.done = 3;
    // 3.25 documents in 65 s is 20 s each, so the remaining 8.75 take 175 s, the 02:55 expected at
    // each width.
    state.fraction = 0.25;
    state.current =
        std::string(30, 'x') + "很长的文档名称很长的文档名称很长的文档名称.pdf · 第 12 页";
    for (const int columns : {100, 60, 50}) {
        SCOPED_TRACE(columns);
        const std::string line = progress_line(state, 65, columns);
        // One cell stays free, because filling the last column can make a terminal wrap and the
        // redraw would then start on the wrong row.
        EXPECT_LE(display_width(line), columns - 1) << line;
        EXPECT_TRUE(line.starts_with("3/12 · xxx")) << line;
        // The page number is given up along with the end of the name; the ellipsis is followed
        // directly by the percentage.
        EXPECT_TRUE(line.ends_with("… 25% · 已用 01:05 · 剩余约 02:55")) << line;
    }
    // These characters take two cells each: two of them and the ellipsis fill 5, and all five fit
    // 10 exactly.
    EXPECT_EQ(fit_width("长文档名称", 5), "长文…");
    EXPECT_EQ(fit_width("长文档名称", 10), "长文档名称");
    EXPECT_EQ(display_width("a长\xcc\x81"
                            "b"),
              4); // a combining accent takes no cell
}

TEST(BatchProgress, TerminalGetsOneRedrawnLineWithProblemsAboveIt) {
    TestDir dir;
    // Ten wide characters, a hyphen, 60 letters and the extension come to 85 cells. With the
    // counts in front that is already more than the 89 allowed, so the real tool has to cut the
    // name.
    const std::string name = "一份相当长的文档名称-" + std::string(60, 'n') + ".pdf";
    std::vector<PageSpec> pages(30, PageSpec{595, 842, PageContent::Text});
    make_pdf(dir / name, pages);
    write_file(dir / "broken.pdf", "%PDF-1.4 nothing else");
    const int columns = 90;
    const TerminalRun run = run_on_terminal(dir,
                                            {"--no-report", "-o", (dir / "out").string(),
                                             (dir / name).string(), (dir / "broken.pdf").string()},
                                            dir / "stdout.txt", columns);
    EXPECT_EQ(run.exit_code, 1) << run.terminal;
    const std::string& t = run.terminal;
    // Every drawing starts at the line's beginning and clears what was there.
    std::size_t redraws = 0;
    std::size_t with_name = 0;
    std::size_t with_estimate = 0;
    for (const std::string& piece : pieces(t)) {
        // The exceptions are the empty piece before the first carriage return and the "\n" left
        // where the terminal turned a line end into "\r\n".
        if (!piece.starts_with("\x1b[K")) {
            EXPECT_TRUE(piece.empty() || piece == "\n") << "drawn without clearing: " << piece;
            continue;
        }
        // The clearing sequence is three bytes: escape, bracket and K.
        const std::string line = piece.substr(3);
        // Errors and the summary are lasting lines, not redraws, so the width limit does not apply
        // to them.
        if (line.find(" ERROR ") != std::string::npos || line.starts_with("已完成：")) {
            continue;
        }
        ++redraws;
        EXPECT_LE(display_width(line), columns - 1) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << "the progress line scrolled: " << line;
        // Each true comparison adds one. Name and percentage must be in the same drawing, which
        // shows that the cut kept both.
        with_name += line.find("一份相当长的文档名称-nnn") != std::string::npos &&
                     line.find("% · ") != std::string::npos;
        with_estimate += line.find(" · 剩余约 ") != std::string::npos;
    }
    EXPECT_GE(redraws, 3u) << t;
    EXPECT_GE(with_name, 1u) << t;
    EXPECT_GE(with_estimate, 1u) << t;
    // Errors are written above the line and the line comes back; information lines are not.
    const auto error = t.find(" ERROR 失败：broken.pdf · ");
    ASSERT_NE(error, std::string::npos) << t;
    // The last clearing before the error must be exactly its own: four bytes of "\r\x1b[K" and
    // eight of clock time stand between its start and " ERROR".
    EXPECT_EQ(t.rfind("\r\x1b[K", error), error - std::string("\r\x1b[K00:00:00").size());
    EXPECT_EQ(t.find(" INFO "), std::string::npos) << t;
    // At the end the summary replaces the line.
    const auto summary =
        t.rfind("\r\x1b[K已完成：共 2 个文档，成功 1，失败 1，输出 1 张图片，用时 ");
    ASSERT_NE(summary, std::string::npos) << t;
    EXPECT_TRUE(t.ends_with("\r\n")) << t;
    // Skips the summary's own clearing sequence; an escape found after it would mean that the line
    // was drawn again.
    EXPECT_EQ(t.find("\x1b", summary + 4), std::string::npos);
    // stdout, not a terminal, keeps its JSON lines.
    std::istringstream out(read_file(dir / "stdout.txt"));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(out, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    // One line for each of the two documents, in argument order, and the batch state last.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["status"], "success");
    EXPECT_EQ(lines[1]["status"], "failed");
    EXPECT_EQ(lines[2]["phase"], "已完成");
}

TEST(BatchProgress, QuietShowsErrorsAndTheSummaryOnly) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    write_file(dir / "broken.pdf", "%PDF-1.4 nothing else");
    const auto run_with = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--no-report", "-o", (dir / "out").string(),
                                 (dir / "a.pdf").string(), (dir / "broken.pdf").string()});
        Process p = start_tool(tool_environment(dir), args, dir / "tool.log");
        const ToolRun run = finish_tool(p, dir / "tool.log");
        // Clears the images so that the second run starts from the same state as the first.
        std::filesystem::remove_all(dir / "out");
        return run;
    };
    const ToolRun quiet = run_with({"-q"});
    EXPECT_EQ(quiet.exit_code, 1);
    ASSERT_EQ(quiet.lines.size(), 3u) << quiet.text;
    std::vector<std::string> others;
    std::istringstream in(quiet.text);
    for (std::string line; std::getline(in, line);) {
        // The log holds JSON lines and messages together; what does not open with a brace was
        // meant for a person.
        if (!line.starts_with("{")) {
            others.push_back(line);
        }
    }
    ASSERT_EQ(others.size(), 2u) << quiet.text;
    EXPECT_NE(others[0].find(" ERROR 失败：broken.pdf · "), std::string::npos) << others[0];
    EXPECT_TRUE(others[1].starts_with("已完成：共 2 个文档，成功 1，失败 1，输出 1 张图片，用时 "))
        << others[1];

    // Without a terminal and without --quiet: the log lines, no drawing and no summary.
    const ToolRun plain = run_with({});
    EXPECT_NE(plain.text.find(" INFO 批次结束：成功 1，失败 1，输出 1 张。"), std::string::npos)
        << plain.text;
    EXPECT_NE(plain.text.find(" ERROR 失败：broken.pdf · "), std::string::npos);
    // Each drawing begins with a carriage return, so finding none rules out the progress line
    // altogether.
    EXPECT_EQ(plain.text.find('\r'), std::string::npos);
    EXPECT_EQ(plain.text.find("已完成：共"), std::string::npos);
}
