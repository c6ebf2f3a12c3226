// A database on a full disk says which disk: its folder, where the queue or job database lies.

#include "base/errors.h"
#include "store/database.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tessvane;
using namespace tessvane::test;

TEST(DatabaseFull, TheMessageNamesTheFolderOfTheFullDisk) {
    TestDir dir;
    const auto small = dir / "small";
    std::filesystem::create_directories(small);
    // Mounting needs root, so the test is skipped for other users and where the mount fails.
    if (::geteuid() != 0 ||
        std::system(("mount -t tmpfs -o size=256k tmpfs '" + small.string() + "'").c_str()) != 0) {
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    std::string message;
    {
        // The inner block closes the database before the unmount, which an open file would block.
        Database db = Database::open(small / "queue.sqlite");
        db.exec("CREATE TABLE t (x BLOB)");
        try {
            // Each row takes 64 KiB, so four already equal the whole 256 KiB and the disk is full
            // long before the hundredth.
            for (int i = 0; i < 100; ++i) {
                db.exec("INSERT INTO t VALUES (zeroblob(65536))");
            }
        } catch (const Error& e) {
            message = e.what();
        }
    }
    std::system(("umount '" + small.string() + "'").c_str());
    EXPECT_NE(message.find("所在的磁盘已满"), std::string::npos) << message;
    EXPECT_NE(message.find(small.string()), std::string::npos) << message;
}
