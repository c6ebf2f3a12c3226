// The LibreOffice profiles the program makes: the last-run version recorded in whatever settings
// file the profile holds, and LibreOffice reading it (no graphics self-test at the start).

#include "platform/process.h"
#include "prepare/html_printing.h"
#include "prepare/office_profile.h"
#include "support/office_fixture.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// Serves twice: the sample settings are built from it, and every prepared file is expected to
// start with it byte for byte, so its line breaks and attribute order count.
const char* const header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";

// An entry the preparation must carry over unchanged. It does not contain ooSetupLastVersion, so
// it adds nothing to the count of version entries.
const char* const own_item =
    "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"ooSetupInstCompleted\" "
    "oor:op=\"fuse\"><value>true</value></prop></item>\n";

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::filesystem::path settings_of(const std::filesystem::path& profile) {
    return profile / "user" / "registrymodifications.xcu";
}

} // namespace

TEST(OfficeProfile, RecordsTheLastVersionOnceAndKeepsWhatTheSettingsHold) {
    struct Case {
        const char* name;
        std::string before; // empty: no settings file
        bool keeps_own_item;
    };
    const std::string with_own = std::string(header) + own_item + "</oor:items>\n";
    const std::vector<Case> cases = {
        {"no profile yet", "", false},
        {"LibreOffice's own settings", with_own, true},
        {"not a settings file", "garbage without an end", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const auto profile = dir / "profile";
        if (!c.before.empty()) {
            // Only the cases with text get profile/user in advance. In the empty case not even the
            // profile folder exists, so the preparation has to create the whole path.
            std::filesystem::create_directories(settings_of(profile).parent_path());
            write_file(settings_of(profile), c.before);
            ASSERT_EQ(read_file(settings_of(profile)), c.before);
        }
        ASSERT_TRUE(prepare_office_profile(profile));
        const std::string once = read_file(settings_of(profile));
        EXPECT_EQ(count_of(once, "\"ooSetupLastVersion\""), 1);
        EXPECT_EQ(count_of(once, "</oor:items>"), 1);
        // 13 is the closing tag's 12 characters plus its newline: the tag must end the file, with
        // the version entry somewhere before it.
        EXPECT_EQ(once.rfind("</oor:items>\n"), once.size() - 13);
        EXPECT_EQ(once.find(header), 0u);
        EXPECT_EQ(once.find(own_item) != std::string::npos, c.keeps_own_item);

        ASSERT_TRUE(prepare_office_profile(profile));
        EXPECT_EQ(read_file(settings_of(profile)), once) << "a second preparation changes nothing";
    }
}

TEST(OfficeProfile, UnwritableProfileIsReportedNotThrown) {
    TestDir dir;
    // A plain file cannot contain a user folder, so the preparation fails whatever permissions the
    // test runs with.
    write_file(dir / "file", "x"); // a file where the profile folder would be
    EXPECT_FALSE(prepare_office_profile(dir / "file"));
}

// LibreOffice runs its graphics self-test (and writes its log into the profile) at every start
// with a profile that never recorded a version; a prepared one starts without it.
TEST(OfficeProfile, LibreOfficeSkipsItsSelfTestWithAPreparedProfile) {
    const std::string soffice = soffice_program();
    if (soffice.empty()) {
        GTEST_SKIP() << "needs LibreOffice (soffice on the search path)";
    }
    TestDir dir;
    write_file(dir / "note.txt", "one line\n");
    // The fresh run is the control: it shows that the self-test log does appear without
    // preparation, so its absence in the prepared run means something. Each run has its own
    // profile, so nothing the first start writes there reaches the second.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "fresh");
        const auto profile = dir / (prepared ? "prepared" : "fresh");
        if (prepared) {
            ASSERT_TRUE(prepare_office_profile(profile));
        }
        ProcessOptions launch;
        launch.args = {soffice,
                       "-env:UserInstallation=" + file_uri(profile),
                       "--headless",
                       "--norestore",
                       "--convert-to",
                       "pdf",
                       "--outdir",
                       (profile / "out").string(),
                       (dir / "note.txt").string()};
        launch.output = dir / "soffice.log";
        Process run = Process::start(launch);
        ASSERT_TRUE(run.wait_for(180)) << read_file(dir / "soffice.log");
        ASSERT_EQ(run.exit_code().value_or(-1), 0) << read_file(dir / "soffice.log");
        EXPECT_TRUE(std::filesystem::is_regular_file(profile / "out" / "note.pdf"));
        EXPECT_EQ(std::filesystem::exists(profile / "user" / "GraphicsRenderTests.log"), !prepared);
        const std::string settings = read_file(settings_of(profile));
        // Read after LibreOffice has used the profile: a fresh one still has no version entry, and
        // a prepared one still has exactly one.
        EXPECT_EQ(count_of(settings, "\"ooSetupLastVersion\""), prepared ? 1 : 0);
        // Expected in both runs. In the fresh one it shows that LibreOffice did write this file,
        // so the zero above does not come from a file it never touched.
        EXPECT_EQ(count_of(settings, "\"ooSetupInstCompleted\""), 1) << "LibreOffice's own";
    }
}
