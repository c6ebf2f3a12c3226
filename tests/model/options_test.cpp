// The option table and the two ways a record is read: strictly (tool, child) and leniently
// (restored settings).

#include "base/errors.h"
#include "model/options_fields.h"
#include "model/options_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessvane {
namespace {

// Walks the whole table, so a new option is covered once it is added there. It also holds every
// numeric option to having a range.
TEST(OptionTable, DefaultsLieInTheirRangesAndChoices) {
    const Options defaults;
    for (const OptionField& field : option_fields) {
        SCOPED_TRACE(std::string(field.name));
        // The variant holds a pointer to a member of Options, and the lambda is compiled once for
        // each member type. `if constexpr` is needed because comparing a string with a numeric
        // range would not compile. Other types, such as bool, have nothing to check here.
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(defaults.*member)>;
                if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
                    EXPECT_TRUE(field.has_range());
                    EXPECT_GE(defaults.*member, field.range.min);
                    EXPECT_LE(defaults.*member, field.range.max);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    // A string option without choices takes free text, so there is no list to look
                    // in.
                    if (!field.choices.empty()) {
                        EXPECT_NE(
                            std::find(field.choices.begin(), field.choices.end(), defaults.*member),
                            field.choices.end());
                    }
                }
            },
            field.member);
        // The password is the one field kept out of the saved settings.
        EXPECT_EQ(field.stored, field.name != "password");
    }
}

// Strict reading never corrects a value: the first bad one ends in an Error whose message names
// the option and what it accepts. Out of range, wrong kind, unknown name and unlisted choice each
// have their own wording.
TEST(StrictOptions, RefuseValuesOutsideWhatTheEngineTakes) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"padding": -5})", "选项 padding 的值必须在 0 到 1000000 之间。"},
        {R"({"gap": -1})", "选项 gap 的值必须在 0 到 1000000 之间。"},
        {R"({"width": 0})", "选项 width 的值必须在 1 到 1000000 之间。"},
        // Beyond the signed range: refused, never wrapped around to -1200.
        {R"({"width": 18446744073709550416})", "选项 width 的值必须在 1 到 1000000 之间。"},
        {R"({"timeout": 2147483648})", "选项 timeout 的值必须在 0 到 2147483647 之间。"},
        {R"({"memory_mb": -9223372036854775808})", "选项 memory_mb 的值必须在 1 到 1048576 之间。"},
        {R"({"quality": 101})", "选项 quality 的值必须在 1 到 100 之间。"},
        {R"({"line_spacing": 0.0})", "选项 line_spacing 的值必须在 0.1 到 100 之间。"},
        {R"({"margin_mm": -0.5})", "选项 margin_mm 的值必须在 0 到 1000 之间。"},
        {R"({"width": 1200.5})", "选项 width 的值必须是整数。"},
        {R"({"zoom": 2})", "未知的选项：zoom"},
        // Choices are exact: another spelling is no format, and none falls back to another.
        {R"({"image_format": "jpeg"})", "选项 image_format 的值必须是以下之一：PNG、JPEG、WebP。"},
        {R"({"image_format": "JPG"})", "选项 image_format 的值必须是以下之一：PNG、JPEG、WebP。"},
        {R"({"image_format": "GIF"})", "选项 image_format 的值必须是以下之一：PNG、JPEG、WebP。"},
        {R"({"sizing": "DPI"})", "选项 sizing 的值必须是以下之一：width、dpi。"},
        {R"({"page_size": "a4"})",
         "选项 page_size 的值必须是以下之一：A4、A5、A3、Letter、Legal。"},
        {R"({"trim": "on"})", "选项 trim 的值必须是以下之一：off、end、pages。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            options_from_json(nlohmann::ordered_json::parse(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The edges themselves are taken.
    const Options edges = options_from_json(nlohmann::ordered_json::parse(
        R"({"padding": 0, "width": 1000000, "timeout": 2147483647, "line_spacing": 0.1})"));
    // One million is the top of the range for width and 2147483647 is the largest 32-bit int, one
    // below the timeout refused above.
    EXPECT_EQ(edges.width, 1000000);
    EXPECT_EQ(edges.timeout, 2147483647);
    // Values the engine gives a meaning of their own pass: an encoding the decoder knows beyond
    // the panel's, an engine name that asks for none, a group that takes every file.
    const Options open = options_from_json(nlohmann::ordered_json::parse(
        R"({"encoding": "utf-32", "office_engine": "none", "file_group": "images"})"));
    EXPECT_EQ(open.encoding, "utf-32");
    EXPECT_EQ(open.office_engine, "none");
    EXPECT_EQ(open.file_group, "images");

    // The same rules hold for a record filled in by code, without any JSON.
    Options built;
    built.padding = -5;
    EXPECT_THROW(validate_options(built), Error);
    // Starts afresh, since the padding of -5 would otherwise make the next check throw whatever
    // the image format was.
    built = Options{};
    built.image_format = "png";
    EXPECT_THROW(validate_options(built), Error);
    EXPECT_NO_THROW(validate_options(Options{}));
}

TEST(SettingsText, HoldsEveryStoredFieldInOrderOnOneLine) {
    Options o;
    o.suffix = "_长图";
    o.password = "secret";
    o.margin_mm = 15.0;
    o.office_path = "C:\\Program Files\\soffice.exe";
    o.trim = "pages";
    // The order of the keys and the blank after each colon and comma are part of the comparison,
    // because it is made on the text and not on parsed JSON.
    const std::string expected =
        R"({"recursive": false, "preserve": false, "image_format": "PNG", "sizing": "width", )"
        R"("width": 1200, "dpi": 150, "quality": 92, "gap": 16, "padding": 16, )"
        R"("background": "#f1f3f5", "max_height": 60000, "memory_mb": 256, "suffix": "_长图", )"
        R"("page_range": "", "page_size": "A4", "landscape": false, "margin_mm": 15.0, )"
        R"("font_family": "Microsoft YaHei", "font_size": 12, "line_spacing": 1.35, )"
        R"("encoding": "auto", "office_engine": "auto", )"
        R"("office_path": "C:\\Program Files\\soffice.exe", "browser_path": "", "html_wait": 2, )"
        R"("html_network": false, "timeout": 600, "report": true, "open_output": false, )"
        R"("file_group": "all", "trim": "pages"})";
    EXPECT_EQ(options_to_settings_text(o), expected);
}

// Lenient reading never fails, but it has two ways of giving in. A value of the right kind is
// fitted by itself: clamped, rounded or set to the first choice. A value of the wrong kind gives
// up the whole text, so "dpi": 300 beside a width of "wide" falls back to the default too.
TEST(SettingsText, IsReadLenientlyAsTheWindowRestoresIt) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(Options&)> expect; // applied to a default record
    };
    const Case cases[] = {
        {"empty object", "{}", [](Options&) {}},
        {"not json", "{width: 5", [](Options&) {}},
        {"not an object", "[1, 2]", [](Options&) {}},
        {"width clamped to the top", R"({"width": 10000})", [](Options& o) { o.width = 8192; }},
        {"width clamped to the bottom", R"({"width": -5, "gap": 9})",
         [](Options& o) {
             // The limits here are 320 to 8192, narrower than the 1 to 1000000 of strict reading.
             // The valid gap beside the bad width is still taken.
             o.width = 320;
             o.gap = 9;
         }},
        {"a number beyond every integer type", R"({"width": 18446744073709550416})",
         [](Options& o) { o.width = 8192; }},
        {"unknown format becomes the first choice", R"({"image_format": "GIF"})", [](Options&) {}},
        {"known choice kept", R"({"image_format": "WebP", "encoding": "big5"})",
         [](Options& o) {
             o.image_format = "WebP";
             o.encoding = "big5";
         }},
        {"password never restored", R"({"password": "x", "suffix": "_a"})",
         [](Options& o) { o.suffix = "_a"; }},
        {"unknown names dropped", R"({"zoom": 3, "dpi": 300})", [](Options& o) { o.dpi = 300; }},
        {"reals rounded to the decimals shown", R"({"line_spacing": 1.234, "margin_mm": 50})",
         [](Options& o) {
             // 1.234 is rounded to two decimals. The margin of 50 is clamped to its top of 45, and
             // as an integer it is still accepted for a real.
             o.line_spacing = 1.23;
             o.margin_mm = 45.0;
         }},
        {"wrong type gives all defaults", R"({"dpi": 300, "width": "wide"})", [](Options&) {}},
        {"a real where an integer belongs", R"({"width": 1200.5})", [](Options&) {}},
        {"preserve kept as stored", R"({"preserve": true})", [](Options& o) { o.preserve = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a default record, so every field it does not mention is checked to
        // have kept its default.
        Options expected;
        c.expect(expected);
        EXPECT_EQ(options_to_json(options_from_settings_text(c.text)), options_to_json(expected));
    }
}

// Writes the settings and reads them back. The values lie within the limits and decimals of
// lenient reading, since one that had to be clamped or rounded would not return unchanged.
TEST(SettingsText, RoundTripsAWholeRecord) {
    Options o;
    o.recursive = o.preserve = true;
    o.image_format = "JPEG";
    o.width = 1600;
    o.memory_mb = 512;
    o.line_spacing = 1.5;
    o.font_family = "微软雅黑";
    o.file_group = "office";
    o.trim = "end";
    o.password = "never stored";
    Options expected = o;
    // The password does not survive the trip, so the expected record is the original without it.
    expected.password.clear();
    EXPECT_EQ(options_to_json(options_from_settings_text(options_to_settings_text(o))),
              options_to_json(expected));
}

} // namespace
} // namespace tessvane
