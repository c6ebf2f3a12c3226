// Engine messages made of several pieces, in English: the pieces, the list separator and the
// system's own words all come out in the one language.

#include "base/errors.h"
#include "base/interface_translation.h"
#include "base/plain_text.h"
#include "model/options_json.h"
#include "model/page_range.h"
#include "platform/temp_dir.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessvane {
namespace {

// Restores Chinese, the language every other test expects.
class EngineTexts : public ::testing::Test {
protected:
    void TearDown() override { use_interface_language(Language::Chinese); }
};

void read_options(const char* json) {
    options_from_json(nlohmann::ordered_json::parse(json));
}

TEST_F(EngineTexts, MessagesWithArgumentsReadAsEnglish) {
    const test::TestDir dir;
    const std::string missing = (dir / "missing").string();
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string message;
    };
    const Case cases[] = {
        // The system's error number survives the making of the text before it, the first
        // English text of the process when run alone.
        {"system error", [&] { TempDir(missing, "job-"); },
         "Cannot create the temporary folder " + missing + "/job-XXXXXX: No such file or folder"},
        {"choices joined with the English separator",
         [] { read_options(R"({"image_format": "GIF"})"); },
         "Option image_format must be one of: PNG, JPEG, WebP."},
        {"range with both edges", [] { read_options(R"({"quality": 101})"); },
         "Option quality must be between 1 and 100."},
        {"kind of value", [] { read_options(R"({"report": 3})"); },
         "Option report must be true or false."},
        {"unknown key", [] { read_options(R"({"zoom": 2})"); }, "Unknown option: zoom"},
        {"page range", [] { validate_range("5-3"); },
         "A page range cannot end before its first page."},
    };
    use_interface_language(Language::English);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.fail();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// The form the Windows-only files use, without Qt's headers.
TEST_F(EngineTexts, PlainTextsTranslateAndReplaceInOnePass) {
    const char* source = QT_TRANSLATE_NOOP("Texts", "无法读取目录 %1：%2");
    EXPECT_EQ(plain_text(source, {"C:\\d", "%1"}), "无法读取目录 C:\\d：%1");
    use_interface_language(Language::English);
    EXPECT_EQ(plain_text(source, {"C:\\d", "%1"}), "Cannot read the folder C:\\d: %1");
    EXPECT_EQ(plain_text(source, {"only one"}), "Cannot read the folder only one: %2");
    EXPECT_EQ(plain_text(QT_TRANSLATE_NOOP("Texts", "无法启动")), "Cannot start");
    EXPECT_EQ(plain_text("100%"), "100%");
}

} // namespace
} // namespace tessvane
