#include "base/errors.h"
#include "prepare/encoding_detection.h"
#include "prepare/text_reader.h"
#include "support/test_dir.h"

#include <QTextCodec>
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

// Real text in the legacy encodings it is usually found in. Nearly all double-byte text also
// decodes as GB 18030; each must still be read as the characters it holds, and Chinese text in
// GB 18030 or GBK must still be taken for GB 18030, also when short or mixed with ASCII.
TEST(ChooseEncoding, ForeignLegacyTextIsNotReadAsChinese) {
    struct Case {
        const char* name;
        const char* codec;
        const char* text;
        const char* expected; // "" when any name that decodes the text right will do
    };
    const Case cases[] = {
        {"japanese_shift_jis", "Shift_JIS",
         "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめ"
         "した所でニャーニャー泣いていた事だけは記憶している。\n",
         ""},
        {"korean_euc_kr", "EUC-KR",
         "모든 인간은 태어날 때부터 자유로우며 그 존엄과 권리에 있어 동등하다. 인간은 천부적으로 "
         "이성과 양심을 부여받았으며 서로 형제애의 정신으로 행동하여야 한다.\n",
         ""},
        {"traditional_chinese_big5", "Big5",
         "人人生而自由，在尊嚴和權利上一律平等。他們賦有理性和良心，並應以兄弟關係的精神相對待。"
         "這份說明書適用於所有機種。\n",
         ""},
        {"russian_windows_1251", "windows-1251",
         "Все люди рождаются свободными и равными в своем достоинстве и правах. Они наделены "
         "разумом и совестью и должны поступать в отношении друг друга в духе братства.\n",
         ""},
        {"german_windows_1252", "windows-1252",
         "Alle Menschen sind frei und gleich an Würde und Rechten geboren. Sie sind mit Vernunft "
         "und Gewissen begabt und sollen einander im Geist der Brüderlichkeit begegnen. Größe, "
         "Maß, Füße – „Anführungszeichen“ kosten 5 €.\n",
         ""},
        {"french_windows_1252", "windows-1252",
         "Tous les êtres humains naissent libres et égaux en dignité et en droits. Ils sont "
         "doués de raison et de conscience et doivent agir les uns envers les autres dans un "
         "esprit de fraternité. « Déjà » – l’été coûte 5 € ; œuvre complète.\n",
         ""},
        {"chinese_gbk", "GBK",
         "人人生而自由，在尊严和权利上一律平等。他们赋有理性和良心，并应以兄弟关系的精神相对待。\n",
         "gb18030"},
        {"chinese_gbk_short", "GBK", "你好", "gb18030"},
        {"chinese_gbk_mixed_with_ascii", "GBK",
         "Version 2.0 更新说明：\n1. 修复了 PDF 导出的问题 (#123)\n2. Faster start-up.\n",
         "gb18030"},
        {"chinese_gb18030_rare_characters", "GB18030",
         "朱镕基在会上讲话，提到“堃”与“㐀”等罕用字的录入问题，会议持续了三个小时。\n", "gb18030"},
        {"utf8", "UTF-8", "中文、日本語、한국어 und Deutsch.\n", "utf-8"},
    };
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextCodec* codec = QTextCodec::codecForName(c.codec);
        ASSERT_NE(codec, nullptr);
        const QString text = QString::fromUtf8(c.text);
        const QByteArray bytes = codec->fromUnicode(text);
        ASSERT_EQ(codec->toUnicode(bytes), text) << "the codec cannot hold the text";
        const fs::path file = dir / (std::string(c.name) + ".txt");
        write_file(file, bytes.toStdString());
        const std::string encoding = choose_encoding(file, "auto");
        if (*c.expected != '\0') {
            EXPECT_EQ(encoding, c.expected);
        }
        QString read;
        try {
            TextReader reader(file, encoding);
            for (QString piece; !(piece = reader.read_piece()).isEmpty();) {
                read += piece;
            }
        } catch (const Error& e) {
            ADD_FAILURE() << encoding << ": " << e.what();
        }
        EXPECT_EQ(read.toStdString(), text.toStdString()) << "read as " << encoding;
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
