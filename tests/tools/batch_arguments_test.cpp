// The command line of tessvane-batch read in this process: each option's flag, the table's
// refusals, and how flags, options texts and files combine.

#include "base/errors.h"
#include "model/options_json.h"
#include "support/test_dir.h"
#include "tools/batch_arguments.h"

#include <gtest/gtest.h>

using namespace tessvane;
using namespace tessvane::test;
using json = nlohmann::ordered_json;

namespace {

// Goes through both steps, reading the words and then building the options, so a test sees the
// values as they end up after all words are combined.
Options options_of(const std::vector<std::string>& args) {
    return request_options(read_batch_arguments(args));
}

// Turns a refusal into its text. Other exception types pass through and fail the test, and the
// marker keeps an action that succeeded apart from one that was refused.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Changes a to z and leaves other bytes alone, so the result does not depend on the locale: "WebP"
// becomes "WEBP".
std::string upper(std::string text) {
    for (char& c : text) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

} // namespace

// For every field of the table: a value other than its default, given by its flag, arrives in
// that field and in no other. The fields alternate between "--name value" and "--name=value";
// choices are given in another case than their own.
TEST(BatchArguments, EveryOptionIsSetByItsFlag) {
    // The JSON form of the defaults serves twice: the type of each value tells which kind of
    // argument to build, and the whole record is the baseline for finding side effects.
    const json defaults = options_to_json(Options{});
    for (std::size_t i = 0; i < option_fields.size(); ++i) {
        const OptionField& field = option_fields[i];
        const std::string name(field.name);
        SCOPED_TRACE(name);
        const json& initial = defaults.at(name);
        const std::string flag = flag_name(field);
        std::vector<std::string> args;
        json expected;
        std::string text;
        if (initial.is_boolean()) {
            expected = !initial.get<bool>();
            // A boolean is flipped from its default. Dropping the two dashes before adding the
            // prefix turns "--report" into "--no-report"; args is now filled, so the text form
            // below is skipped.
            args = {expected.get<bool>() ? flag : "--no-" + flag.substr(2)};
        } else if (initial.is_number()) {
            // The lower bound is sent unless it is already the default, in which case the upper
            // one is, so the bounds themselves must be accepted. A default of 1200 with a range of
            // 1 to 1000000 sends 1.
            const double value = initial.get<double>() == field.accepted.min ? field.accepted.max
                                                                             : field.accepted.min;
            // An integer has to be rebuilt as int, since a double would print as "1.0" on the
            // command line.
            expected = initial.is_number_integer() ? json(static_cast<int>(value)) : json(value);
            text = expected.dump();
        } else if (!field.choices.empty()) {
            // Finds the first choice that differs from the default; the list must hold one, as the
            // result is dereferenced below.
            const auto other =
                std::find_if(field.choices.begin(), field.choices.end(),
                             [&](std::string_view c) { return c != initial.get<std::string>(); });
            expected = std::string(*other);
            text = upper(std::string(*other));
        } else {
            // The field's name is part of the value, so text that lands in the wrong field can be
            // recognised.
            expected = "value of " + name;
            text = expected.get<std::string>();
        }
        if (args.empty()) {
            args = i % 2 == 0 ? std::vector<std::string>{flag, text}
                              : std::vector<std::string>{flag + "=" + text};
        }
        json got = options_to_json(options_of(args));
        EXPECT_EQ(got.at(name), expected);
        // Putting the default back makes the record equal to the baseline unless some other field
        // moved.
        got[name] = initial;
        EXPECT_EQ(got, defaults) << "another field changed";
    }
}

TEST(BatchArguments, ShortFormsAndBooleanSpellings) {
    // After "--" words with dashes are sources, so "--b.pdf" and "-" are kept as given.
    const BatchRequest request =
        read_batch_arguments({"-o", "out", "-q", "-r", "a.pdf", "--", "--b.pdf", "-"});
    EXPECT_EQ(request.action, BatchRequest::Action::Run);
    EXPECT_EQ(request.output, "out");
    EXPECT_TRUE(request.quiet);
    EXPECT_TRUE(request_options(request).recursive);
    EXPECT_EQ(request.sources, (std::vector<std::string>{"a.pdf", "--b.pdf", "-"}));
    EXPECT_EQ(read_batch_arguments({"--output=x"}).output, "x");

    EXPECT_FALSE(options_of({"--report=false"}).report);
    EXPECT_TRUE(options_of({"--no-landscape", "--landscape=true"}).landscape);
    EXPECT_FALSE(options_of({"--recursive", "--no-recursive"}).recursive);
}

TEST(BatchArguments, HelpAndVersionEndTheReading) {
    // Width 0 and the unknown flag would each be refused without the help flag between them, which
    // takes precedence over both.
    EXPECT_EQ(read_batch_arguments({"--width", "0", "-h", "--frobnicate"}).action,
              BatchRequest::Action::Help);
    EXPECT_EQ(read_batch_arguments({"--help"}).action, BatchRequest::Action::Help);
    EXPECT_EQ(read_batch_arguments({"-V"}).action, BatchRequest::Action::Version);
    EXPECT_EQ(read_batch_arguments({"--version"}).action, BatchRequest::Action::Version);
}

// A choice is matched without regard to case and stored in its own spelling; where other values
// have a meaning they are kept as given.
TEST(BatchArguments, ChoicesTakeTheirOwnSpelling) {
    EXPECT_EQ(options_of({"--image-format", "webp"}).image_format, "WebP");
    EXPECT_EQ(options_of({"--sizing=DPI"}).sizing, "dpi");
    EXPECT_EQ(options_of({"--page-size", "letter"}).page_size, "Letter");
    EXPECT_EQ(options_of({"--office-engine", "LibreOffice"}).office_engine, "libreoffice");
    EXPECT_EQ(options_of({"--encoding", "UTF-8"}).encoding, "UTF-8");
    EXPECT_EQ(options_of({"--file-group", "PDF"}).file_group, "pdf");
    EXPECT_EQ(options_of({"--suffix", "_LONG"}).suffix, "_LONG");
}

// A value that cannot be taken is refused with the very message the JSON reader gives for it.
TEST(BatchArguments, RefusalsCarryTheTablesMessage) {
    struct Case {
        std::vector<std::string> args;
        json object;
    };
    // The cases cover values outside a range, wrong types, unknown choices and an unknown name.
    // 4294967296 is 2 to the power 32, which would turn into 0 if cut to 32 bits before the range
    // check.
    const Case cases[] = {
        {{"--width", "0"}, {{"width", 0}}},
        {{"--width=1.5"}, {{"width", 1.5}}},
        {{"--width", "wide"}, {{"width", "wide"}}},
        {{"--width", ""}, {{"width", ""}}},
        {{"--padding", "-5"}, {{"padding", -5}}},
        {{"--max-height", "4294967296"}, {{"max_height", 4294967296LL}}},
        {{"--quality=101"}, {{"quality", 101}}},
        {{"--margin-mm", "1000.5"}, {{"margin_mm", 1000.5}}},
        {{"--line-spacing", "NaN"}, {{"line_spacing", "NaN"}}},
        {{"--image-format", "gif"}, {{"image_format", "gif"}}},
        {{"--sizing", "pixels"}, {{"sizing", "pixels"}}},
        {{"--recursive=yes"}, {{"recursive", "yes"}}},
        {{"--options", "[1, 2]"}, json::array({1, 2})},
        {{"--options", R"({"colour": "red"})"}, {{"colour", "red"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const std::string expected = message_of([&] { options_from_json(c.object); });
        // Without this check two sides that both accept the value would compare equal and pass.
        ASSERT_NE(expected, "(no error)");
        EXPECT_EQ(message_of([&] { options_of(c.args); }), expected);
    }
    // One message is written out, because the loop compares two readers and would not notice a
    // wording changed in both.
    EXPECT_EQ(message_of([] {
                  options_of({"--quality", "0"});
              }),
              "选项 quality 的值必须在 1 到 100 之间。");
}

TEST(BatchArguments, MalformedCommandLinesAreRefused) {
    TestDir dir;
    // These are refused while the words are read, before options are built. "--no-width" is
    // unknown because width is no boolean, and the shards 5/4 and 0/4 break 1 ≤ K ≤ N.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--frobnicate"}, "unknown argument --frobnicate"},
        {{"--no-width", "3"}, "unknown argument --no-width"},
        {{"--width"}, "--width 需要一个值。"},
        {{"-o"}, "-o 需要一个值。"},
        {{"--no-report=true"}, "--no-report 不带值。"},
        {{"--quiet=1"}, "--quiet 不带值。"},
        {{"--options", "{"}, "--options is not valid JSON"},
        {{"--shard", "5/4"}, "--shard 的值应为 K/N：K 与 N 为整数，1 ≤ K ≤ N ≤ 1000000，收到 5/4"},
        {{"--shard=0/4"}, "--shard 的值应为 K/N：K 与 N 为整数，1 ≤ K ≤ N ≤ 1000000，收到 0/4"},
        {{"--merge-reports"}, "--merge-reports 需要一个值。"},
        {{"--options-file", (dir / "missing.json").string()},
         "无法读取选项文件：" + (dir / "missing.json").string()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message_of([&] { read_batch_arguments(c.args); }), c.message);
    }
}

// Options texts, files and flags write into one record in their order: the later one wins.
TEST(BatchArguments, LaterOptionsOverrideEarlierOnes) {
    TestDir dir;
    write_file(dir / "o.json", R"({"width": 640, "gap": 3, "report": false})");
    const std::string file = (dir / "o.json").string();
    Options o = options_of({"--options", R"({"width": 800, "dpi": 90})", "--width", "900"});
    EXPECT_EQ(o.width, 900);
    // Merging goes key by key: dpi from the text survives although width was replaced.
    EXPECT_EQ(o.dpi, 90);
    o = options_of({"--width", "900", "--options", R"({"width": 800})"});
    EXPECT_EQ(o.width, 800);
    // The file sits between two flags: it overrides the gap of 7 with 3, and its false for report
    // is overridden in turn.
    o = options_of({"--gap", "7", "--options-file", file, "--report"});
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.gap, 3);
    EXPECT_TRUE(o.report);
    // A value refused alone is no fault once a later one replaces it.
    EXPECT_EQ(options_of({"--options", R"({"quality": 0})", "--quality", "50"}).quality, 50);
    write_file(dir / "bad.json", "{\"width\": ");
    EXPECT_EQ(message_of([&] {
                  read_batch_arguments({"--options-file", (dir / "bad.json").string()});
              }),
              "--options-file " + (dir / "bad.json").string() + " is not valid JSON");
}

TEST(BatchArguments, ShardAndReportMergingAreRead) {
    const BatchRequest whole = read_batch_arguments({"-o", "out", "in"});
    // Without a shard flag the run is part 1 of 1, the whole work.
    EXPECT_EQ(whole.shard, (Shard{1, 1}));
    const BatchRequest part = read_batch_arguments({"--shard=3/16", "-o", "out", "in"});
    EXPECT_EQ(part.shard, (Shard{3, 16}));
    EXPECT_EQ(part.action, BatchRequest::Action::Run);
    // The merge ends the reading: what follows it is not read.
    const BatchRequest merge = read_batch_arguments({"--merge-reports", "reports", "--frobnicate"});
    EXPECT_EQ(merge.action, BatchRequest::Action::MergeReports);
    EXPECT_EQ(merge.merge_folder, "reports");
}
