#include "model/errors.h"
#include "prepare/encoding_detection.h"
#include "prepare/text_reader.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using test::TestDir;
using test::write_file;
using namespace std::string_literals;

const std::string undetected_message = "无法识别文本编码，请在排版参数中指定正确的编码。";

std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// ASCII text as UTF-16 without a byte-order mark.
std::string utf16_ascii(const std::string& ascii, bool little_endian) {
    std::string out;
    for (char c : ascii) {
        out += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

// 100 bytes of "a" with `count` NUL bytes at the even offsets 0, 2, 4, ...
std::string hundred_bytes_with_even_nuls(int count) {
    std::string bytes(100, 'a');
    for (int i = 0; i < count; ++i) {
        bytes[static_cast<std::size_t>(2 * i)] = '\0';
    }
    return bytes;
}

// "中文测试" in GB 18030 (two-byte codes, not valid UTF-8).
const std::string gb18030_line = "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4, abc.\n";
// "中文測試" in Big5.
const std::string big5_line = "\xA4\xA4\xA4\xE5\xB4\xFA\xB8\xD5, abc.\n";
// French in Windows-1252 with accented letters, the euro sign and curly quotes.
const std::string cp1252_french =
    "Les \xE9l\xE8ves du coll\xE8ge ont visit\xE9 le ch\xE2teau \x80 10 \x96 \x93tr\xE8s "
    "beau\x94, d\xE9j\xE0 vu.\n";

struct DetectionCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

std::vector<DetectionCase> detection_cases() {
    return {
        {"empty_file", "", "utf-8"},
        {"utf32_le_mark_wins_over_utf16", "\xFF\xFE\0\0A\0\0\0"s, "utf-32"},
        {"utf32_be_mark", "\0\0\xFE\xFF\0\0\0A"s, "utf-32"},
        {"utf16_le_mark", "\xFF\xFE\x41\0"s, "utf-16"},
        {"utf16_be_mark", "\xFE\xFF\0A"s, "utf-16"},
        {"utf8_mark", "\xEF\xBB\xBF" + "abc"s, "utf-8-sig"},
        {"nul_20_of_100_is_not_utf16", hundred_bytes_with_even_nuls(20), "utf-8"},
        {"nul_21_of_100_is_utf16", hundred_bytes_with_even_nuls(21), "utf-16-be"},
        {"utf16_le_without_mark", utf16_ascii("Hello, world.\n", true), "utf-16-le"},
        {"utf16_be_without_mark", utf16_ascii("Hello, world.\n", false), "utf-16-be"},
        {"nul_tie_gives_little_endian", repeat("\0\0ab"s, 10), "utf-16-le"},
        {"ascii", "plain text\n", "utf-8"},
        {"utf8_chinese", repeat("中文测试，abc。\n", 10), "utf-8"},
        {"utf8_cut_at_end_of_file", "abc\xE4\xB8", "utf-8"},
        {"utf8_cut_inside_the_sample", "\xE4\xB8" + "abc"s, "gb18030"},
        {"gb18030_chinese", repeat(gb18030_line, 10), "gb18030"},
        // Every Big5 code is also a valid GB 18030 code, and the strict trials come before the
        // detector: Big5 text is read as GB 18030 unless Big5 is chosen explicitly.
        {"big5_passes_the_gb18030_trial", repeat(big5_line, 10), "gb18030"},
        // Not UTF-8, not GB 18030 (E9 20 is no GB 18030 code): the detector names it.
        {"cp1252_by_detector", repeat(cp1252_french, 3), "WINDOWS-1252"},
        // The sample ends after the first byte of a three-byte character.
        {"sample_cut_inside_a_character", "a" + repeat("中", 50000), "utf-8"},
        // Only the first 131072 bytes are looked at.
        {"invalid_byte_after_the_sample", std::string(131072, 'a') + "\xFF", "utf-8"},
    };
}

TEST(ChooseEncoding, DetectsFromTheSample) {
    TestDir dir;
    for (const DetectionCase& c : detection_cases()) {
        const fs::path file = dir / (std::string(c.name) + ".txt");
        write_file(file, c.bytes);
        EXPECT_EQ(choose_encoding(file, "auto"), c.expected) << c.name;
    }
}

TEST(ChooseEncoding, FailsWhenNothingRecognisesTheBytes) {
    // Invalid in UTF-8 and GB 18030, and the detector has no answer.
    std::string bytes;
    for (int i = 0; i < 64; ++i) {
        bytes += static_cast<char>(0x80 + (i * 37) % 128);
        bytes += static_cast<char>(0x20 + (i * 11) % 40);
    }
    TestDir dir;
    write_file(dir / "noise.bin", bytes);
    try {
        choose_encoding(dir / "noise.bin", "auto");
        FAIL() << "detection answered";
    } catch (const SystemError&) {
        FAIL() << "not a system error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), undetected_message);
    }
}

TEST(ChooseEncoding, ExplicitChoiceNeverOpensTheFile) {
    TestDir dir;
    const fs::path missing = dir / "missing.txt";
    for (const char* name : {"big5", "utf-8", "cp1252", "no-such-encoding"}) {
        EXPECT_EQ(choose_encoding(missing, name), name);
    }
    EXPECT_THROW(choose_encoding(missing, "auto"), SystemError);
}

TEST(ChooseEncoding, CutLastCharacterIsDetectedButNotReadable) {
    TestDir dir;
    const fs::path file = dir / "cut.txt";
    write_file(file, "第一行\n第二\xE8\xA1");
    const std::string encoding = choose_encoding(file, "auto");
    ASSERT_EQ(encoding, "utf-8");
    try {
        TextReader reader(file, encoding);
        while (!reader.read_piece().isEmpty()) {
        }
        FAIL() << "the cut character was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "文本不是有效的 utf-8 编码，请手动选择编码后重试。");
    }
}

fs::path corpus_dir() {
    if (const char* env = std::getenv("TESSVANE_CORPUS_DIR"); env && *env) {
        return env;
    }
#ifdef TESSVANE_CORPUS_DIR
    return TESSVANE_CORPUS_DIR;
#else
    return {};
#endif
}

// Real text files in many encodings, listed with their true encoding. Whatever detection
// answers for a file that fits in the sample must be a name the reader opens and decodes the
// whole file with; files with a byte-order mark and valid UTF-8 files get the fixed names.
TEST(ChooseEncoding, CorpusAnswersAreReadable) {
    const fs::path root = corpus_dir();
    std::ifstream list(root / "text-encodings.tsv");
    if (root.empty() || !list) {
        GTEST_SKIP() << "no text corpus at " << root.string();
    }
    std::string line;
    std::getline(list, line); // header
    int checked = 0;
    while (std::getline(list, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() < 7 || !fs::exists(root / fields[0])) {
            continue;
        }
        const fs::path file = root / fields[0];
        ++checked;
        const std::string& bom = fields[4];
        const bool valid_utf8 = fields[6] == "yes";
        std::string encoding;
        try {
            encoding = choose_encoding(file, "auto");
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), undetected_message) << fields[0];
            continue;
        }
        if (bom.starts_with("UTF-16")) {
            EXPECT_EQ(encoding, "utf-16") << fields[0];
        } else if (bom.starts_with("UTF-32")) {
            EXPECT_EQ(encoding, "utf-32") << fields[0];
        } else if (valid_utf8) {
            EXPECT_EQ(encoding, "utf-8") << fields[0];
        }
        if (fs::file_size(file) > 131072) {
            continue;
        }
        EXPECT_NO_THROW({
            TextReader reader(file, encoding);
            while (!reader.read_piece().isEmpty()) {
            }
        }) << fields[0]
           << " as " << encoding;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace tessvane
