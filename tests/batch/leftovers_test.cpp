// Clearing what killed batches left, beside batches that still run.

#include "batch/leftovers.h"
#include "platform/owner_lock.h"
#include "platform/temp_dir.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

TEST(Leftovers, ASweepBesideALiveBatchNeverTakesItsFolders) {
    // Shards of one batch share a destination: while one creates its staging folders, another
    // clears the abandoned ones there. A folder whose lock could be seen before it is held would
    // be taken for abandoned, or its owner would find its own lock held.
    TestDir dir;
    std::atomic<bool> done{false};
    std::thread sweeper([&] {
        while (!done.load()) {
            remove_abandoned_stages(dir.path());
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
    EXPECT_EQ(remove_abandoned_stages(dir.path()), 1);
    EXPECT_FALSE(fs::exists(dir / ".tessvane-killed"));
}
