// Publishing parts under final names: serials, collisions, stops, kills and recovery.

#include "base/errors.h"
#include "render/publication.h"
#include "store/database.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// A rendered job with `count` part files in the stage, listed in `outputs`.
struct Staged {
    // Stage, work and output folders of one job. The stage lies inside the output folder, which is
    // why destination() has to filter it out.
    JobFolders f;
    int count;
    // Builds the state that publishing starts from: one row in `outputs` and one file in the stage
    // for each part, numbered from 1. The database is closed when the constructor returns, so
    // publish() and the recovery calls open it afresh from disk.
    explicit Staged(int n) : count(n) {
        Database db = Database::open(f.work / "pages.sqlite");
        db.exec("CREATE TABLE outputs (part INTEGER PRIMARY KEY, name TEXT, height INTEGER)");
        auto insert = db.prepare("INSERT INTO outputs VALUES (?, ?, ?)");
        for (int i = 1; i <= n; ++i) {
            const auto path = f.stage / ("part_" + std::to_string(i) + ".tmp");
            write_file(path, "part " + std::to_string(i));
            insert.run({std::int64_t{i}, path.string(), std::int64_t{10}});
        }
    }
    std::filesystem::path out(const std::string& name) const { return f.output / name; }
    // Lists what a user would see in the output folder, leaving out the stage folder by its name.
    // Tests can then compare the whole list, so an unexpected extra file fails them as well.
    std::vector<std::string> destination() const {
        std::vector<std::string> names;
        for (const auto& n : list_names(f.output)) {
            if (n != f.stage.filename().string()) {
                names.push_back(n);
            }
        }
        return names;
    }
    // Publishes all `count` parts under the stem "a", trying `serial` first. The context, event
    // queue and database live only for this call, so a later recover_publication() works from what
    // is on disk.
    Publication publish(CancelSignal& cancel, int serial = 1) {
        LocalEventQueue events;
        JobContext context(Options{}, cancel, events, f.work);
        Database db = Database::open(f.work / "pages.sqlite");
        return publish_images(db, f.output, "a", ".png", count, context, serial);
    }
    // Every part file is back in the stage with its own content.
    void expect_parts_staged() const {
        // The content carries the part number, so two parts put back under each other's names
        // would fail here, not only missing ones.
        for (int i = 1; i <= count; ++i) {
            EXPECT_EQ(read_file(f.stage / ("part_" + std::to_string(i) + ".tmp")),
                      "part " + std::to_string(i));
        }
    }
};

// Reduces the outputs to bare file names, because the folder differs from one fixture to the next.
std::vector<std::string> names_of(const Publication& p) {
    std::vector<std::string> names;
    for (const auto& path : p.outputs) {
        names.push_back(path.filename().string());
    }
    return names;
}

} // namespace

TEST(FinalName, SerialAndPartSuffixes) {
    // Serial 1 and a single part add no suffix. The part number is padded to three digits, so part
    // 3 becomes _003, but it is not cut off: part 1000 becomes _1000. The serial comes before the
    // part number.
    EXPECT_EQ(final_name("report", ".png", 1, 1, 1), "report.png");
    EXPECT_EQ(final_name("report", ".png", 2, 1, 1), "report_2.png");
    EXPECT_EQ(final_name("report", ".png", 2, 3, 3), "report_2_003.png");
    EXPECT_EQ(final_name("report", ".jpg", 1, 1000, 1000), "report_1000.jpg");
}

TEST(Publish, TakesTheFirstSerialWhoseNamesAreAllFree) {
    struct Case {
        const char* name;
        int parts;
        std::vector<std::string> files, folders;
        int serial;
        std::vector<std::string> expected;
        // Expected next_serial, one past the serial that was used: a job that ends up with a_2.png
        // reports 3.
        int next;
    };
    // A serial is used only if the names of all its parts are free. With three parts and a_003.png
    // present, serial 1 is given up although a_001.png and a_002.png are free, so the parts of one
    // job share one serial.
    const std::vector<Case> cases = {
        {"free", 1, {}, {}, 1, {"a.png"}, 2},
        {"a.png taken", 1, {"a.png"}, {}, 1, {"a_2.png"}, 3},
        {"one part name taken skips the serial",
         3,
         {"a_003.png"},
         {},
         1,
         {"a_2_001.png", "a_2_002.png", "a_2_003.png"},
         3},
        {"a folder counts as taken", 1, {}, {"a.png"}, 1, {"a_2.png"}, 3},
        {"starting serial 4", 1, {}, {}, 4, {"a_4.png"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Staged s(c.parts);
        for (const auto& name : c.files) {
            // Content unlike that of any part, so the check further down can tell whether the file
            // was overwritten.
            write_file(s.out(name), "someone else's");
        }
        for (const auto& name : c.folders) {
            std::filesystem::create_directory(s.out(name));
        }
        ScriptedCancel cancel;
        const Publication p = s.publish(cancel, c.serial);
        EXPECT_EQ(names_of(p), c.expected);
        EXPECT_EQ(p.next_serial, c.next);
        EXPECT_EQ(p.count, c.parts);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // The index starts at 0 and parts at 1, so expected[0] must hold "part 1". This ties
            // each final name to the right part, not just to some part.
            EXPECT_EQ(read_file(s.out(c.expected[i])), "part " + std::to_string(i + 1));
        }
        for (const auto& name : c.files) {
            EXPECT_EQ(read_file(s.out(name)), "someone else's");
        }
        // No part file is left; the record of the publication stays until the folder goes.
        EXPECT_EQ(list_names(s.f.stage), std::vector<std::string>{"publication.journal"});
    }
}

TEST(Publish, ListsTheFirstTwentyOfManyParts) {
    Staged s(25);
    ScriptedCancel cancel;
    const Publication p = s.publish(cancel);
    EXPECT_EQ(p.count, 25);
    // `outputs` is a capped list, while `count` and the folder hold all 25 parts. The size is
    // asserted because front() and back() below need a filled vector.
    ASSERT_EQ(p.outputs.size(), 20u);
    EXPECT_EQ(p.outputs.front().filename(), "a_001.png");
    EXPECT_EQ(p.outputs.back().filename(), "a_020.png");
    EXPECT_EQ(s.destination().size(), 25u);
}

TEST(Publish, NameTakenDuringTheMovesRollsBackAndTriesTheNextSerial) {
    Staged s(2);
    ScriptedCancel cancel;
    // Stop tests: 1 = attempt of serial 1, 2 = before part 1, 3 = before part 2.
    cancel.on_test = [&](long n) {
        // At this point part 1 already has its final name a_001.png and part 2 is about to take
        // a_002.png. The name was free when serial 1 was chosen, so the clash shows up only in the
        // move itself.
        if (n == 3) {
            write_file(s.out("a_002.png"), "intruder");
        }
    };
    const Publication p = s.publish(cancel);
    EXPECT_EQ(names_of(p), (std::vector<std::string>{"a_2_001.png", "a_2_002.png"}));
    // a_001.png is absent: part 1 was taken back before serial 2 was tried. Otherwise the job
    // would be spread over two serials.
    EXPECT_EQ(s.destination(),
              (std::vector<std::string>{"a_002.png", "a_2_001.png", "a_2_002.png"}));
    EXPECT_EQ(read_file(s.out("a_002.png")), "intruder");
    EXPECT_EQ(read_file(s.out("a_2_002.png")), "part 2");
}

TEST(Publish, StopDuringTheMovesUndoesThem) {
    Staged s(3);
    // Test 1 is the attempt of serial 1 and tests 2, 3 and 4 come before parts 1, 2 and 3, so the
    // fourth test stops the run with part 3 still in the stage.
    ScriptedCancel cancel(4); // after parts 1 and 2 have moved
    EXPECT_THROW(s.publish(cancel), Cancelled);
    EXPECT_TRUE(s.destination().empty());
    s.expect_parts_staged();
    // The undo must clear the rows of `published` too, not only move the files back. The table
    // itself is still there, or the query could not be prepared.
    Database db = Database::open(s.f.work / "pages.sqlite");
    auto q = db.prepare("SELECT COUNT(*) FROM published");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.column_int(0), 0);
}

namespace {

// Runs the publication in a child process that kills itself with SIGKILL at stop test
// `kill_at` (0: after the publication returned, before anything else).
void publish_and_die(Staged& s, long kill_at) {
    // A separate process is needed because SIGKILL runs no destructors and no handlers: the files
    // and the database stay as they were at that instant, which an exception could not imitate.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ScriptedCancel cancel;
        cancel.on_test = [kill_at](long n) {
            // Stop tests are counted from 1, so a kill_at of 0 matches none of them and the child
            // goes on to the raise after publish().
            if (n == kill_at) {
                ::raise(SIGKILL);
            }
        };
        try {
            s.publish(cancel);
        } catch (...) {
            ::_exit(3);
        }
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    // Waiting makes sure the child is gone before the caller starts the recovery on the same
    // folders. A child that left through _exit, for instance because publish() threw, fails the
    // signal checks below.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
}

} // namespace

TEST(Recovery, AKilledPublicationLeavesNothingAfterRecovery) {
    // Serial 1 is taken (test 1); then test 2 tries serial 2, 3 comes before part 1 moves,
    // 4 after part 1, 5 after part 2; 0 means after all moves.
    for (long kill_at : {3L, 4L, 5L, 0L}) {
        SCOPED_TRACE(kill_at);
        Staged s(3);
        write_file(s.out("a.png"), "the user's own"); // forces serial 2
        publish_and_die(s, kill_at);
        // This recovery takes back even a publication whose moves were all done (kill_at 0): the
        // parts return to the stage and only the user's a.png remains in the destination.
        recover_publication(s.f.work);
        EXPECT_EQ(s.destination(), std::vector<std::string>{"a.png"});
        EXPECT_EQ(read_file(s.out("a.png")), "the user's own");
        s.expect_parts_staged();
    }
}

TEST(Recovery, KillBetweenLinkAndUnlinkRemovesOnlyTheFinalName) {
    Staged s(2);
    ScriptedCancel cancel;
    s.publish(cancel);
    // Recreate the state of a kill after part 2's link, before its temporary name was removed.
    std::filesystem::create_hard_link(s.out("a_002.png"), s.f.stage / "part_2.tmp");
    // The two parts need different handling. Part 1 exists only as a_001.png and must go back to
    // the stage, while part 2 has both names, so dropping a_002.png is enough and part_2.tmp must
    // survive.
    recover_publication(s.f.work);
    EXPECT_TRUE(s.destination().empty());
    s.expect_parts_staged();
}

TEST(Recovery, FilesChangedOrReplacedSincePublicationAreLeftAlone) {
    Staged s(2);
    ScriptedCancel cancel;
    s.publish(cancel);
    write_file(s.out("a_001.png"), "edited and saved again by the user"); // same inode, new size
    std::filesystem::remove(s.out("a_002.png"));
    write_file(s.out("a_002.png"), "another file"); // another file under the name
    // Both final names exist, so a recovery that went by name alone would move or delete the
    // user's files. One differs from the published file in size ("part 1" is 6 bytes), the other
    // was removed and created anew.
    recover_publication(s.f.work);
    EXPECT_EQ(read_file(s.out("a_001.png")), "edited and saved again by the user");
    EXPECT_EQ(read_file(s.out("a_002.png")), "another file");
}

TEST(Recovery, WithoutJournalOrDatabaseDoesNothing) {
    JobFolders f;
    // The work folder holds no database here. Recovery must treat that as nothing to do, not as an
    // error.
    EXPECT_NO_THROW(recover_publication(f.work));
    Staged s(1);
    EXPECT_NO_THROW(recover_publication(s.f.work)); // database without `published`
    s.expect_parts_staged();
}
