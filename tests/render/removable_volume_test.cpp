// Publication and owner locks on the volumes of USB sticks and SD cards, which have no hard
// links: real exFAT and FAT32 images, made and mounted for the test through FUSE (as root, with
// exfatprogs, exfat-fuse, dosfstools and fusefat; skipped where they are missing).

#include "platform/owner_lock.h"
#include "platform/process.h"
#include "render/publication.h"
#include "render/publication_record.h"
#include "store/database.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

namespace {

// Runs a tool and returns its exit code. A tool that cannot be started, runs past the wait limit
// or leaves no exit code gives -1, so callers handle a missing tool and a failing one with the
// same test against 0.
int run(const std::vector<std::string>& args, const fs::path& log) {
    ProcessOptions launch;
    launch.args = args;
    launch.output = log;
    try {
        Process p = Process::start(launch);
        if (!p.wait_for(60)) {
            p.kill();
            return -1;
        }
        return p.exit_code().value_or(-1);
    } catch (const std::exception&) {
        return -1;
    }
}

class MountedVolume {
public:
    // `kind` is "exfat" or "fat32". Leaves `mount` empty and `why` set when it cannot mount.
    explicit MountedVolume(const std::string& kind) {
        // Each early return leaves `mount` empty, which callers take as the sign to skip, with
        // `why` as the reason.
        if (!running_as_root()) {
            why = "mounting needs root";
            return;
        }
        const auto image = dir / "volume.img";
        const auto log = dir / "mount.log";
        fs::create_directories(dir / "mnt");
        // truncate only sets the length, so the 64 MiB image is made without writing out its data.
        if (run({"truncate", "-s", "64M", image.string()}, log) != 0) {
            why = "truncate failed";
            return;
        }
        if (kind == "exfat") {
            if (run({"mkfs.exfat", image.string()}, log) != 0) {
                why = "mkfs.exfat (exfatprogs) is missing or failed";
                return;
            }
            // exfat-fuse wants a block device: a loop device over the image.
            if (run({"losetup", "-f", image.string()}, log) != 0) {
                why = "no loop device";
                return;
            }
            // `losetup -j` lists the devices attached to the image, each line starting with the
            // device name and a colon, and cut keeps the part before the first colon. run()
            // returns only an exit code, so the name travels through a file, and the pipe needs a
            // shell.
            run({"sh", "-c",
                 "losetup -j '" + image.string() + "' | cut -d: -f1 > '" + (dir / "loop").string() +
                     "'"},
                log);
            loop_ = read_file(dir / "loop");
            // The shell output ends in a newline, which would otherwise become part of the device
            // path given to the mount command.
            while (!loop_.empty() && loop_.back() == '\n') {
                loop_.pop_back();
            }
            // `loop_` is already set here, so the destructor detaches the device even when this
            // mount fails.
            if (run({"mount.exfat-fuse", loop_, (dir / "mnt").string()}, log) != 0) {
                why = "mount.exfat-fuse (exfat-fuse) is missing or failed: " + read_file(log);
                return;
            }
        } else {
            if (run({"mkfs.vfat", "-F", "32", image.string()}, log) != 0) {
                why = "mkfs.vfat (dosfstools) is missing or failed";
                return;
            }
            // fusefat takes the image file itself, so no loop device is needed and `loop_` stays
            // empty on this branch.
            if (run({"fusefat", "-o", "rw+", image.string(), (dir / "mnt").string()}, log) != 0) {
                why = "fusefat is missing or failed: " + read_file(log);
                return;
            }
        }
        // Set last, after everything has worked: a filled `mount` means that there is something to
        // unmount.
        mount = dir / "mnt";
    }
    // Unmounts before detaching, since the mounted file system still uses the loop device. `dir`
    // is alive throughout, because members are destroyed after the destructor body, so the log can
    // still be written there.
    ~MountedVolume() {
        if (!mount.empty()) {
            run({"umount", mount.string()}, dir / "umount.log");
        }
        if (!loop_.empty()) {
            run({"losetup", "-d", loop_}, dir / "umount.log");
        }
    }
    TestDir dir;
    fs::path mount;
    std::string why;

private:
    std::string loop_;
};

// A job split over two file systems: the database stays in a local folder, while the output folder
// and the stage inside it are on the mounted volume. The moves from stage to final name therefore
// happen within the volume under test.
struct VolumeJob {
    fs::path work, output, stage;
    VolumeJob(const TestDir& local, const fs::path& volume, int count) {
        work = local / "work";
        output = volume / "out";
        stage = output / ".tessvane-stage";
        fs::create_directories(work);
        fs::create_directories(stage);
        Database db = Database::open(work / "pages.sqlite");
        db.exec("CREATE TABLE outputs (part INTEGER PRIMARY KEY, name TEXT, height INTEGER)");
        auto insert = db.prepare("INSERT INTO outputs VALUES (?, ?, ?)");
        for (int i = 1; i <= count; ++i) {
            const auto path = stage / ("part_" + std::to_string(i) + ".tmp");
            write_file(path, "part " + std::to_string(i));
            insert.run({std::int64_t{i}, path.string(), std::int64_t{10}});
        }
    }
    // `count` is not stored, so the caller must pass the number the constructor was given. No
    // serial is passed, so the default applies.
    Publication publish(CancelSignal& cancel, int count) const {
        LocalEventQueue events;
        JobContext context(Options{}, cancel, events, work);
        Database db = Database::open(work / "pages.sqlite");
        return publish_images(db, output, "a", ".png", count, context);
    }
    std::vector<std::string> destination() const {
        std::vector<std::string> names;
        for (const auto& n : list_names(output)) {
            if (n != stage.filename().string()) {
                names.push_back(n);
            }
        }
        return names;
    }
};

} // namespace

namespace {

// Takes one volume through a normal publication, two kills with recovery, and the owner lock. It
// returns void because GTEST_SKIP and the ASSERT macros return from the function they stand in.
void publish_on(const std::string& kind) {
    {
        MountedVolume volume(kind);
        if (volume.mount.empty()) {
            GTEST_SKIP() << kind << ": " << volume.why;
        }
        // Declared after `volume`, so it is destroyed first, while the volume is still mounted.
        TestDir local;
        {
            VolumeJob job(local, volume.mount, 3);
            // Serial 1 would need a_001.png to a_003.png. The last of them is taken, so all three
            // parts must move on to serial 2, and next_serial becomes 3.
            write_file(job.output / "a_003.png", "the user's own"); // serial 1 is taken
            ScriptedCancel cancel;
            const Publication p = job.publish(cancel, 3);
            EXPECT_EQ(p.next_serial, 3);
            EXPECT_EQ(job.destination(), (std::vector<std::string>{"a_003.png", "a_2_001.png",
                                                                   "a_2_002.png", "a_2_003.png"}));
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(read_file(job.output / ("a_2_00" + std::to_string(i) + ".png")),
                          "part " + std::to_string(i));
            }
            EXPECT_EQ(read_file(job.output / "a_003.png"), "the user's own");
            // The next jobs use the same volume and the same local folder, so the names must be
            // free and the database gone before they start.
            fs::remove_all(job.output);
            fs::remove_all(job.work);
        }
        // Killed after two parts (stop test 4) and after the last one (0): the record alone
        // finishes the job on this volume too.
        for (long kill_at : {4L, 0L}) {
            SCOPED_TRACE(kill_at);
            VolumeJob job(local, volume.mount, 3);
            // The job is set up before the fork, so the parent knows the same folders as the child
            // and can inspect them after the kill.
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ScriptedCancel cancel;
                cancel.on_test = [kill_at](long n) {
                    // A kill_at of 0 matches no stop test, so that child dies only after publish()
                    // has returned.
                    if (n == kill_at) {
                        ::raise(SIGKILL);
                    }
                };
                try {
                    job.publish(cancel, 3);
                } catch (...) {
                    ::_exit(3);
                }
                ::raise(SIGKILL);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // Recovery gets only the stage folder and not the work folder, so it has to decide
            // without being told where the database is.
            const StageRecovery recovery = recover_stage(job.stage);
            if (kill_at == 0) {
                // With all three parts under their final names the result is kept as it stands.
                // After stop test 4 only two had moved, so that publication is undone and the
                // destination ends up empty.
                EXPECT_EQ(recovery.outcome, StageOutcome::Kept);
                EXPECT_EQ(job.destination().size(), 3u);
            } else {
                EXPECT_EQ(recovery.outcome, StageOutcome::Undone);
                EXPECT_TRUE(job.destination().empty());
                EXPECT_EQ(read_file(job.stage / "part_1.tmp"), "part 1");
            }
            // Clears both sides for the next round, which creates the same folders and the same
            // `outputs` table again.
            fs::remove_all(job.output);
            fs::remove_all(local / "work");
        }
        // The owner lock works without links: held, seen as held, then found abandoned.
        fs::create_directories(volume.mount / "stage");
        {
            // The inner block limits the life of the lock: it is held for the two checks below and
            // released at the closing brace, while the stage folder itself stays.
            OwnerLock lock(volume.mount / "stage");
            EXPECT_FALSE(OwnerLock::owner_gone(volume.mount / "stage"));
            // Taking over must fail with a null result as long as the owner is there. The same
            // call after the block has to succeed.
            EXPECT_EQ(OwnerLock::take_abandoned(volume.mount / "stage"), nullptr);
        }
        EXPECT_TRUE(OwnerLock::owner_gone(volume.mount / "stage"));
        EXPECT_NE(OwnerLock::take_abandoned(volume.mount / "stage"), nullptr);
    }
}

} // namespace

TEST(RemovableVolume, ExFatPublishesWithoutHardLinksAndNeverReplaces) {
    publish_on("exfat");
}

TEST(RemovableVolume, Fat32PublishesWithoutHardLinksAndNeverReplaces) {
    publish_on("fat32");
}
