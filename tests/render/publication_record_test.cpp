// The record beside the images: a publication killed at any moment is finished from the
// staging folder alone, kept when it had completed and undone when it had not.

#include "render/publication.h"
#include "render/publication_record.h"
#include "store/database.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

namespace {

// `count` part files in the stage, listed in the job database's `outputs`.
void stage_parts(const JobFolders& f, int count) {
    Database db = Database::open(f.work / "pages.sqlite");
    db.exec("CREATE TABLE outputs (part INTEGER PRIMARY KEY, name TEXT, height INTEGER)");
    auto insert = db.prepare("INSERT INTO outputs VALUES (?, ?, ?)");
    for (int i = 1; i <= count; ++i) {
        const auto path = f.stage / ("part_" + std::to_string(i) + ".tmp");
        write_file(path, "part " + std::to_string(i));
        insert.run({std::int64_t{i}, path.string(), std::int64_t{10}});
    }
}

// Publishes in a child process that kills itself at stop test `kill_at`, or right after the
// publication returned when `kill_at` is 0, as a killed batch would end.
void publish_and_die(const JobFolders& f, int count, long kill_at) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ScriptedCancel cancel;
        cancel.on_test = [kill_at](long n) {
            if (n == kill_at) {
                ::raise(SIGKILL);
            }
        };
        LocalEventQueue events;
        JobContext context(Options{}, cancel, events, f.work);
        Database db = Database::open(f.work / "pages.sqlite");
        try {
            publish_images(db, f.output, "a", ".png", count, context);
        } catch (...) {
            ::_exit(3);
        }
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
}

std::vector<std::string> destination(const JobFolders& f) {
    std::vector<std::string> names;
    for (const auto& n : list_names(f.output)) {
        if (n != f.stage.filename().string()) {
            names.push_back(n);
        }
    }
    return names;
}

} // namespace

TEST(PublicationRecord, AKilledPublicationIsFinishedFromTheStagingFolderAlone) {
    struct Case {
        long kill_at; // 1: serial 1 tested; 2, 3, 4: before parts 1, 2, 3; 0: after the last
        StageOutcome outcome;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {2, StageOutcome::Nothing, {}},
        {3, StageOutcome::Undone, {}},
        {4, StageOutcome::Undone, {}},
        {0, StageOutcome::Kept, {"a_001.png", "a_002.png", "a_003.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kill_at);
        JobFolders f;
        stage_parts(f, 3);
        publish_and_die(f, 3, c.kill_at);
        // Another machine or temp folder: only the destination, with its staging folder, is seen.
        fs::remove_all(f.work);
        const StageRecovery recovery = recover_stage(f.stage);
        EXPECT_EQ(recovery.outcome, c.outcome);
        EXPECT_EQ(destination(f), c.left);
        for (std::size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_EQ(read_file(f.output / c.left[i]), "part " + std::to_string(i + 1));
        }
        if (c.outcome != StageOutcome::Kept) {
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(read_file(f.stage / ("part_" + std::to_string(i) + ".tmp")),
                          "part " + std::to_string(i));
            }
        }
        // Finishing again changes nothing.
        recover_stage(f.stage);
        EXPECT_EQ(destination(f), c.left);
    }
}

TEST(PublicationRecord, OthersFilesAndCutLinesAreLeftAlone) {
    JobFolders f;
    stage_parts(f, 3);
    publish_and_die(f, 3, 4); // parts 1 and 2 moved, part 3 not yet
    // The user replaced part 1 meanwhile; a crash cut the record's last line short.
    fs::remove(f.output / "a_001.png");
    write_file(f.output / "a_001.png", "the user's own");
    {
        std::ofstream record(f.stage / PublicationRecord::file_name, std::ios::app);
        record << R"({"kind": "comp)";
    }
    EXPECT_EQ(recover_stage(f.stage).outcome, StageOutcome::Undone);
    EXPECT_EQ(destination(f), std::vector<std::string>{"a_001.png"});
    EXPECT_EQ(read_file(f.output / "a_001.png"), "the user's own");
    EXPECT_EQ(read_file(f.stage / "part_2.tmp"), "part 2");
}

TEST(PublicationRecord, ANameOutsideItsFolderIsNeverFollowed) {
    JobFolders f;
    write_file(f.root / "elsewhere.png", "not ours");
    const auto id = file_identity(f.root / "elsewhere.png");
    ASSERT_TRUE(id);
    {
        std::ofstream record(f.stage / PublicationRecord::file_name);
        record << R"({"kind": "move", "part": 1, "target": "../elsewhere.png", )"
               << R"("temporary": "x.tmp", "size": )" << id->size << R"(, "modified": )"
               << id->modified_ns << "}\n";
    }
    recover_stage(f.stage);
    EXPECT_EQ(read_file(f.root / "elsewhere.png"), "not ours");
}
