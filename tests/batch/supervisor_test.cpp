// One document in a supervised child process: outcomes, stops, time limits, kills, events.

#include "batch/batch_worker.h"
#include "batch/child_entry.h"
#include "batch/supervisor.h"
#include "model/job_context.h"
#include "model/limits.h"
#include "render/document_job.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "support/process_probe.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>
#include <thread>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// Runs one document at a time through run_one, which has a child process convert it, and checks
// the returned record, the files left behind and the messages relayed to the worker. worker_for
// chooses the child: the real batch program, or a fake one whose mode makes it crash, hang, flood
// or report what it measured. run_one blocks its caller, so stops come from a second thread, which
// must be joined before the worker goes away. Tests of stopping also measure the time, because it
// shows which step ended the child.
struct Folders {
    TestDir dir;
    std::filesystem::path output, workspace;
    // Creates the workspace but not the output folder; a test that needs a file in the output
    // folder beforehand creates that folder itself.
    Folders() {
        output = dir / "out";
        workspace = dir / "workspace";
        std::filesystem::create_directories(workspace);
    }
    // Everything in the output folder and the workspace.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& folder : {output, workspace}) {
            // With an error code, a folder that does not exist gives an empty loop instead of an
            // exception, as when a failed document never got an output folder.
            std::error_code ec;
            for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
                names.push_back(e.path().string());
            }
        }
        return names;
    }
};

// The worker gets no sources and no destination, since run_one is handed its paths directly. A
// given child command replaces the default one entirely, so it must bring its own marker.
std::unique_ptr<BatchWorker> worker_for(const Options& o, std::vector<std::string> child = {}) {
    auto worker = std::make_unique<BatchWorker>(std::vector<std::string>{}, "", o);
    worker->child_command =
        child.empty() ? std::vector<std::string>{TESSVANE_BATCH_EXE, document_job_marker} : child;
    return worker;
}

// Builds program, mode, optional argument and marker, in that order: fake("flood", "1000") ends in
// "flood", "1000" and the marker. The marker stays last, as in the real command.
std::vector<std::string> fake(const std::string& mode, const std::string& arg = "") {
    std::vector<std::string> command = {TESSVANE_FAKE_CHILD_EXE, mode};
    if (!arg.empty()) {
        command.push_back(arg);
    }
    command.push_back(document_job_marker);
    return command;
}

// Calls worker.stop() after `seconds` on another thread.
std::thread stop_after(BatchWorker& worker, double seconds) {
    // The worker is captured by reference, so the caller must join this thread before the worker
    // is destroyed. Destroying a thread that was not joined would also end the whole test program.
    return std::thread([&worker, seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        worker.stop();
    });
}

// The tests count on 120 pages of text taking longer than the one second limit or the half second
// before a stop.
void make_long_pdf(const std::filesystem::path& path) {
    make_pdf(path, std::vector<PageSpec>(120, PageSpec{595, 842, PageContent::Text}));
}

} // namespace

TEST(Supervisor, ConvertsADocumentAndRelaysItsEvents) {
    Folders s;
    // Long enough that the child is still running when the supervisor polls its events, so
    // that progress is relayed while it runs.
    make_pdf(s.dir / "a.pdf", std::vector<PageSpec>(40, PageSpec{595, 842, PageContent::Text}));
    Options o;
    o.width = 600;
    // At a width of 600 a page of 595 by 842 is about 849 pixels high, so 40 pages come to about
    // 34,000 and cannot fit into one image of 5000.
    o.max_height = 5000;
    auto worker = worker_for(o);
    const JobResult r =
        run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
    ASSERT_EQ(r.status, JobStatus::Success) << r.error;
    EXPECT_EQ(r.pages, 40);
    EXPECT_GT(r.count, 1);
    // Counts the workspace as well, so the numbers agree only when the child's temporary files are
    // gone.
    EXPECT_EQ(std::int64_t(s.leftovers().size()), r.count) << "only the images stay";
    const Snapshot snap = worker->snapshot();
    bool split_logged = false;
    for (const auto& m : snap.messages) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        split_logged |= m.text.rfind("长图将分为", 0) == 0;
    }
    EXPECT_TRUE(split_logged);
    const std::string current = snap.state.current;
    EXPECT_EQ(current.rfind("a.pdf · ", 0), 0u) << current;
    EXPECT_GT(snap.state.fraction, 0.0);
}

TEST(Supervisor, TimeLimitFailsTheDocumentAndKeepsNothing) {
    Folders s;
    make_long_pdf(s.dir / "long.pdf");
    Options o;
    o.timeout = 1;
    auto worker = worker_for(o);
    const JobResult r =
        run_one(*worker, (s.dir / "long.pdf").string(), s.output.string(), s.workspace.string());
    EXPECT_EQ(r.status, JobStatus::Failed);
    EXPECT_EQ(r.error, "超过单文件时限 1 秒，可提高时限或设为 0 后重试。");
    EXPECT_TRUE(s.leftovers().empty());
}

TEST(Supervisor, StopEndsACooperativeChildQuickly) {
    Folders s;
    make_long_pdf(s.dir / "long.pdf");
    auto worker = worker_for(Options{});
    std::thread stopper = stop_after(*worker, 0.5);
    // Taken after the stopper has started, so the stop comes about 0.5 s into the measured time.
    const double started = monotonic_seconds();
    const JobResult r =
        run_one(*worker, (s.dir / "long.pdf").string(), s.output.string(), s.workspace.string());
    // Read before the join, so waiting for the stopper does not count.
    const double took = monotonic_seconds() - started;
    stopper.join();
    EXPECT_EQ(r.status, JobStatus::Cancelled);
    EXPECT_EQ(r.error, "已停止当前文档");
    // The child has 1.5 s after the stop. That is less than the 2 s of grace before it would be
    // terminated, so passing means that it ended by itself.
    EXPECT_LT(took, 0.5 + 1.5);
    EXPECT_TRUE(s.leftovers().empty());
}

TEST(Supervisor, StopEscalatesForAChildThatIgnoresTheCancelEvent) {
    Folders s;
    write_file(s.dir / "a.pdf", "unused");
    auto worker = worker_for(Options{}, fake("ignore-cancel"));
    std::thread stopper = stop_after(*worker, 0.2);
    const double started = monotonic_seconds();
    const JobResult r =
        run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
    const double took = monotonic_seconds() - started;
    stopper.join();
    EXPECT_EQ(r.status, JobStatus::Cancelled);
    // 2 s of grace, then terminate (ignored), 3 s, kill.
    EXPECT_GT(took, 0.2 + 2.0 + 3.0 - 0.3);
    // About 5.2 s are expected: 0.2 before the stop, 2 of grace and 3 after terminate. The bounds
    // of 4.9 and 8.7 s leave room for a busy machine.
    EXPECT_LT(took, 0.2 + 8.5);
    EXPECT_TRUE(s.leftovers().empty());
}

TEST(Supervisor, AChildKilledAfterACompletePublicationKeepsItsImages) {
    // Every image was in place before the child died without its record: complete images are
    // never taken away; the document still counts as failed, and the log says why they stay.
    Folders s;
    make_pdf(s.dir / "a.pdf", {{300, 300}});
    std::filesystem::create_directories(s.output);
    // Takes the name a.png, so the published image has to become a_2.png. The test can then tell
    // that neither the user's file nor the new image was replaced or removed.
    write_file(s.output / "a.png", "the user's own file");
    auto worker = worker_for(Options{}, fake("publish-then-die"));
    const JobResult r =
        run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
    EXPECT_EQ(r.status, JobStatus::Failed);
    // A negative code is the number of the signal that ended the child, here 9 for SIGKILL.
    EXPECT_EQ(r.error, "文档转换进程异常退出（代码 -9），可能是文档损坏或资源不足。");
    EXPECT_EQ(list_names(s.output), (std::vector<std::string>{"a.png", "a_2.png"}));
    EXPECT_EQ(read_file(s.output / "a.png"), "the user's own file");
    bool told = false;
    // Other messages may stand beside the warning, so all are searched instead of expecting one at
    // a fixed place.
    for (const Message& m : worker->snapshot().messages) {
        told = told ||
               (m.level == "WARN" &&
                m.text.find("转换进程未报告结果，但图片已完整发布，予以保留") != std::string::npos);
    }
    EXPECT_TRUE(told);
}

TEST(Supervisor, AChildThatEndsWithoutARecordIsAnAbnormalExit) {
    Folders s;
    write_file(s.dir / "a.pdf", "unused");
    auto worker = worker_for(Options{}, fake("crash"));
    const JobResult r =
        run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
    // A positive code is the child's own exit status, unlike the negative one of a child ended by
    // a signal.
    EXPECT_EQ(r.error, "文档转换进程异常退出（代码 7），可能是文档损坏或资源不足。");
    EXPECT_FALSE(r.with_method);
}

TEST(Supervisor, AChildThatEndsBeforeReadingItsOptionsFailsOnlyItsDocument) {
    // The supervisor writes the options while the child may already have ended; the broken
    // pipe must become that document's record, not end this process. A password larger than
    // the pipe buffer makes the write outlive the child every time; the short records race
    // the child's exit, so they are repeated.
    Options big;
    // 4 MiB, while a Linux pipe holds 64 KiB by default, so the write cannot finish unless the
    // child reads.
    big.password = std::string(4 << 20, 'p');
    // Forty runs with short options, then the one with the large password.
    std::vector<Options> cases(40, Options{});
    cases.push_back(big);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // New folders for each run, so that files left by one cannot be blamed on the next.
        Folders s;
        write_file(s.dir / "a.pdf", "unused");
        auto worker = worker_for(cases[i], fake("end-at-once"));
        const JobResult r =
            run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
        EXPECT_EQ(r.status, JobStatus::Failed);
        EXPECT_EQ(r.error, "文档转换进程异常退出（代码 5），可能是文档损坏或资源不足。");
        EXPECT_TRUE(s.leftovers().empty());
    }
}

TEST(Supervisor, WhatAChildSentJustBeforeItEndedIsRelayedInOrder) {
    // 128 is as many messages as fit at once, so the last run fills the channel without losing
    // any.
    for (const int sent : {1, 5, 128}) {
        SCOPED_TRACE(sent);
        Folders s;
        write_file(s.dir / "a.pdf", "unused");
        auto worker = worker_for(Options{}, fake("last-words", std::to_string(sent)));
        const JobResult r =
            run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
        // The record must arrive as well as the messages sent just before it.
        EXPECT_EQ(r.error, "ended");
        std::vector<std::string> texts;
        for (const auto& m : worker->snapshot().messages) {
            EXPECT_EQ(m.level, "WARN");
            texts.push_back(m.text);
        }
        // Stops here on a wrong count, because the loop below reads texts by index up to sent.
        ASSERT_EQ(texts.size(), std::size_t(sent));
        for (int i = 0; i < sent; ++i) {
            EXPECT_EQ(texts[i], "last " + std::to_string(i));
        }
    }
}

TEST(Supervisor, TheChildHasAMemoryCeilingAndItsEnginesDoNot) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space ceiling";
#endif
    Folders s;
    write_file(s.dir / "a.pdf", "unused");
    const auto report = s.dir / "limits.txt";
    auto worker = worker_for(Options{}, fake("limits", report.string()));
    // Checks the default ceiling before the next line replaces it with a value that is easy to
    // recognise in the report.
    ASSERT_EQ(worker->memory_limit, limits::job_memory_limit);
    // 5 GiB in bytes. The report is in KiB, where the same ceiling reads 5 << 20, or 5242880.
    worker->memory_limit = std::uint64_t{5} << 30;
    const JobResult r =
        run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
    EXPECT_EQ(r.error, "measured");
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &own), 0);
    // The second line of the report must show this process's own hard limit, not the 5 GiB
    // ceiling. It is converted from bytes to KiB, or written as "unlimited" when there is none.
    const std::string hard =
        own.rlim_max == RLIM_INFINITY ? "unlimited" : std::to_string(own.rlim_max / 1024);
    EXPECT_EQ(read_file(report), std::to_string(5 << 20) + "\n" + hard + "\n"); // KiB
}

TEST(Supervisor, ADocumentThatNeedsMoreMemoryThanAllowedFailsWithItsMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space ceiling";
#endif
    // A WebP part 16383 rows high and 8192 pixels wide is a canvas of 400 MB: more than a
    // ceiling of 600 MB leaves after the program itself.
    Folders s;
    make_pdf(s.dir / "a.pdf", std::vector<PageSpec>(3, PageSpec{595, 842, PageContent::Text}));
    Options o;
    o.image_format = "WebP";
    // At this width a page is about 11,600 rows high, so three pages come to about 34,800 and fill
    // at least one part of 16383 rows.
    o.width = 8192;
    o.memory_mb = 2048;
    auto worker = worker_for(o);
    worker->memory_limit = std::uint64_t{600} << 20;
    const JobResult r =
        run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
    EXPECT_EQ(r.status, JobStatus::Failed);
    // The message takes no argument, so its text names 2 GB although the ceiling set here is 600
    // MiB.
    EXPECT_EQ(r.error, memory_limit_message());
    EXPECT_EQ(r.error, "文档需要的内存超过允许的上限（2 GB），可能是文档损坏或内容过于复杂。");
    EXPECT_TRUE(s.leftovers().empty());
}

TEST(Supervisor, EnginesEndWithTheirDocument) {
    struct Case {
        const char* mode;
        bool stop; // stop request; otherwise a time-out
    };
    // Each kind of engine is tried with both ways of ending a document, a stop and a time limit.
    for (const Case c : {Case{"engine", true}, Case{"engine", false}, Case{"stubborn-engine", true},
                         Case{"stubborn-engine", false}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.stop ? " stop" : " time-out"));
        Folders s;
        write_file(s.dir / "a.pdf", "unused");
        const auto pid_file = s.dir / "engine.pid";
        Options o;
        // 0 turns the time limit off, so in the stop cases only the stop can end the child.
        o.timeout = c.stop ? 0 : 1;
        auto worker = worker_for(o, fake(c.mode, pid_file.string()));
        // Stays without a thread in the time-out cases; joinable() then keeps join from throwing.
        std::thread stopper;
        if (c.stop) {
            stopper = stop_after(*worker, 0.5);
        }
        const JobResult r =
            run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
        if (stopper.joinable()) {
            stopper.join();
        }
        EXPECT_EQ(r.status, c.stop ? JobStatus::Cancelled : JobStatus::Failed);
        const long engine = wait_for_number(pid_file.c_str(), 0, 1.0);
        // Without a real process id the check below would prove nothing.
        ASSERT_GT(engine, 0);
        EXPECT_TRUE(wait_process_gone(engine, 2.0)) << "engine " << engine << " still runs";
    }
}

TEST(Supervisor, AFloodingChildLosesTheOverflowAndKeepsTheOrder) {
    Folders s;
    write_file(s.dir / "a.pdf", "unused");
    auto worker = worker_for(Options{}, fake("flood", "1000"));
    const JobResult r =
        run_one(*worker, (s.dir / "a.pdf").string(), s.output.string(), s.workspace.string());
    EXPECT_EQ(r.error, "flooded");
    std::vector<int> numbers;
    std::string sent;
    for (const auto& m : worker->snapshot().messages) {
        // One message, "sent N", carries the child's own count of what it got through; the others
        // are bare numbers.
        if (m.text.rfind("sent ", 0) == 0) {
            sent = m.text;
        } else {
            numbers.push_back(std::stoi(m.text));
        }
    }
    // The child never waited: it sent at least the 128 that fit and dropped the rest.
    ASSERT_FALSE(numbers.empty());
    EXPECT_LE(numbers.size(), 1000u);
    EXPECT_LT(numbers.size(), 1000u) << "nothing was dropped";
    // What arrived must equal what the child says it sent: messages may be dropped by the child,
    // but none may be lost on the way.
    EXPECT_EQ(sent, "sent " + std::to_string(numbers.size()));
    // The numbers must run 0, 1, 2 and on without a gap or a repeat.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], int(i)) << "order";
    }
}

TEST(Supervisor, ThePasswordNeverLeavesThePipe) {
    Folders s;
    make_long_pdf(s.dir / "plain.pdf");
    // The document cannot be opened without its user password, so a successful conversion below
    // shows that the password did reach the child.
    encrypt_pdf(s.dir / "plain.pdf", s.dir / "locked.pdf", "pw-7391-secret", "owner-8342");
    Options o;
    o.password = "pw-7391-secret";
    o.timeout = 0;
    auto worker = worker_for(o);
    std::atomic<bool> done{false};
    // Written only by the watcher and read only after it is joined, so it needs no lock.
    std::vector<std::string> seen; // command lines and environments of children
    std::thread watcher([&] {
        while (!done.load()) {
            for (const auto& e : std::filesystem::directory_iterator("/proc")) {
                const std::string cmdline = read_file(e.path() / "cmdline");
                // The marker is part of the child's command line, which tells it from the other
                // processes in /proc.
                if (cmdline.find(document_job_marker) != std::string::npos) {
                    seen.push_back(cmdline + read_file(e.path() / "environ"));
                }
            }
            // Looks again every 20 ms; the long document keeps the child alive over many such
            // rounds.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const JobResult r =
        run_one(*worker, (s.dir / "locked.pdf").string(), s.output.string(), s.workspace.string());
    // Must come before the join, or the watcher would never leave its loop. Both come before the
    // first ASSERT, which could otherwise leave the test with the thread still running.
    done.store(true);
    watcher.join();
    ASSERT_EQ(r.status, JobStatus::Success) << r.error;
    // With nothing seen, the loop below would pass without checking anything.
    ASSERT_FALSE(seen.empty()) << "the child was never seen";
    for (const auto& text : seen) {
        EXPECT_EQ(text.find("pw-7391-secret"), std::string::npos);
    }
    // The relayed messages must not contain the password either.
    for (const auto& m : worker->snapshot().messages) {
        EXPECT_EQ(m.text.find("pw-7391-secret"), std::string::npos);
    }
}
