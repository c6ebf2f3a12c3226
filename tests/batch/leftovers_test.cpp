// Clearing what killed batches left, beside batches that still run.

#include "batch/leftovers.h"
#include "platform/files.h"
#include "platform/owner_lock.h"
#include "platform/temp_dir.h"
#include "render/publication_record.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

namespace {
const LeftoverLog ignore = [](const std::string&, const std::string&) {};
} // namespace

TEST(Leftovers, ASweepBesideALiveBatchNeverTakesItsFolders) {
    // Shards of one batch share a destination: while one creates its staging folders, another
    // clears the abandoned ones there. A folder whose lock could be seen before it is held would
    // be taken for abandoned, or its owner would find its own lock held.
    TestDir dir;
    std::atomic<bool> done{false};
    std::thread sweeper([&] {
        while (!done.load()) {
            remove_abandoned_stages(dir.path(), ignore);
        }
    });
    int lost = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        TempDir stage(dir.path(), ".tessvane-");
        std::optional<OwnerLock> lock;
        try {
            lock.emplace(stage.path());
        } catch (const std::exception&) {
            ++refused;
        }
        lost += fs::exists(stage.path()) ? 0 : 1;
    }
    done.store(true);
    sweeper.join();
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(refused, 0);

    // What a killed batch left (a lock nobody holds) still goes.
    fs::create_directory(dir / ".tessvane-killed");
    { OwnerLock gone(dir / ".tessvane-killed"); }
    EXPECT_EQ(remove_abandoned_stages(dir.path(), ignore), 1);
    EXPECT_FALSE(fs::exists(dir / ".tessvane-killed"));
}

TEST(Leftovers, AStagingFolderWithoutLockGoesOnlyOnceItIsOld) {
    // Left when the batch lost the right to lock it: never swept while it may be just made.
    TestDir dir;
    fs::create_directory(dir / ".tessvane-unlocked");
    write_file(dir / ".tessvane-unlocked" / "part_1.tmp", "part");
    EXPECT_EQ(remove_abandoned_stages(dir.path(), ignore), 0);
    EXPECT_TRUE(fs::exists(dir / ".tessvane-unlocked"));
    EXPECT_EQ(remove_abandoned_stages(dir.path(), ignore, -1.0), 1);
    EXPECT_FALSE(fs::exists(dir / ".tessvane-unlocked"));
}

TEST(Leftovers, AnAbandonedWorkspaceFinishesTheStagingFolderItNames) {
    // The batch died between two parts: the workspace in one temp folder names the staging
    // folder in the destination, whose record undoes the half set.
    TestDir temp, out;
    const auto workspace = temp / "tessvane-batch-x";
    const auto job = workspace / "tessvane-job-y";
    const auto stage = out / ".tessvane-z";
    fs::create_directories(job);
    fs::create_directories(stage);
    { OwnerLock gone(workspace); }
    { OwnerLock gone(stage); }
    write_file(job / stage_note_name, stage.string());
    write_file(stage / "part_1.tmp", "part 1");
    {
        PublicationRecord record(stage);
        record.move(1, out / "a_001.png", stage / "part_1.tmp",
                    *file_identity(stage / "part_1.tmp"));
        fs::rename(stage / "part_1.tmp", out / "a_001.png");
    }
    std::vector<std::string> logged;
    const auto log = [&](const std::string& message, const std::string& level) {
        logged.push_back(level + " " + message);
    };
    EXPECT_EQ(remove_abandoned_workspaces(temp.path(), log), 1);
    EXPECT_FALSE(fs::exists(workspace));
    EXPECT_FALSE(fs::exists(stage));
    EXPECT_FALSE(fs::exists(out / "a_001.png"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("WARN 上次中断的转换未完成发布，已撤回其图片："), std::string::npos)
        << logged[0];
}
