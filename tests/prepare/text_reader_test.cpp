/*
 * Checks how TextReader turns the bytes of a file into bounded QString pieces, and how it fails on
 * bytes or encoding names it cannot use. Most tests are tables: each case writes its bytes into a
 * TestDir, read_pieces drains a new reader, and the pieces are compared one by one, by size or
 * joined. Failures go through error_of, which turns a thrown Error into its message so that the
 * exact text can be compared. The last test drives a reader by hand, because it needs the state
 * from before and after the failure.
 */
#include "base/errors.h"
#include "prepare/text_reader.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <QVector>

#include <string>
#include <vector>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using test::TestDir;
using test::write_file;
using namespace std::string_literals;

// The name is inserted exactly as the caller spelled it, so a reader opened with "WINDOWS-1252"
// must report it in capitals.
std::string decoding_message(const std::string& encoding) {
    return "文本不是有效的 " + encoding + " 编码，请手动选择编码后重试。";
}

QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// Writes code units without a mark, so cases add their own. A character outside the BMP becomes
// two units: 😀 is D83D DE00, in little-endian order the bytes 3D D8 00 DE.
std::string utf16(const QString& text, bool little_endian) {
    std::string out;
    for (QChar c : text) {
        const auto high = static_cast<char>(c.unicode() >> 8);
        const auto low = static_cast<char>(c.unicode() & 0xFF);
        out += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

std::string utf32(const QString& text, bool little_endian) {
    std::string out;
    // toUcs4 joins surrogate pairs, so each character gives one four-byte unit. It is built high
    // byte first and reversed for little-endian: "A" is 00 00 00 41, or 41 00 00 00.
    for (uint code : text.toUcs4()) {
        std::string unit;
        for (int shift = 24; shift >= 0; shift -= 8) {
            unit += static_cast<char>((code >> shift) & 0xFF);
        }
        out += little_endian ? std::string(unit.rbegin(), unit.rend()) : unit;
    }
    return out;
}

std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

std::vector<QString> read_pieces(const fs::path& file, const std::string& encoding,
                                 int max_chars = 8192) {
    TextReader reader(file, encoding);
    std::vector<QString> pieces;
    // An empty piece is the only end signal, so a blank line has to arrive as "\n" and not as an
    // empty string. An error thrown midway discards the pieces collected so far.
    for (QString piece = reader.read_piece(max_chars); !piece.isEmpty();
         piece = reader.read_piece(max_chars)) {
        pieces.push_back(piece);
    }
    return pieces;
}

QString joined(const std::vector<QString>& pieces) {
    QString text;
    for (const QString& piece : pieces) {
        text += piece;
    }
    return text;
}

// Runs `read` and returns the message of the Error it throws (empty when it does not throw).
template <typename Read> std::string error_of(Read read) {
    try {
        read();
    } catch (const Error& e) {
        // Exceptions not derived from Error are not caught here and fail the test that called.
        return e.what();
    }
    return {};
}

const std::string utf8_mark = "\xEF\xBB\xBF";
// What a mark decodes to when it is kept as text instead of being skipped.
const QString feff = QString(QChar(0xFEFF));
// Latin, CJK and a character outside the Basic Multilingual Plane (a surrogate pair).
const QString sample = qs("Aé中😀\n");

struct DecodeCase {
    const char* name;
    std::string encoding;
    std::string bytes;
    QString expected;
};

TEST(TextReader, DecodesEachEncoding) {
    // The utf-8-sig, utf-16 and utf-32 cases skip one leading mark, and a second one stays as
    // text; the utf-8, utf-16-le and utf-16-be cases keep even the first. Literals with zero bytes
    // need the s suffix: "\xFF\xFE\0\0"s holds four bytes, while a plain literal converted to a
    // string would stop after two.
    const std::vector<DecodeCase> cases = {
        {"utf8_sig_skips_one_mark", "utf-8-sig", utf8_mark + utf8_mark + utf8(sample),
         feff + sample},
        {"utf8_sig_without_mark", "utf-8-sig", utf8(sample), sample},
        {"utf8_keeps_the_mark", "utf-8", utf8_mark + utf8(sample), feff + sample},
        {"utf16_le_mark_skipped", "utf-16", "\xFF\xFE" + utf16(sample, true), sample},
        {"utf16_be_mark_skipped", "utf-16", "\xFE\xFF" + utf16(sample, false), sample},
        {"utf16_without_mark_is_le", "utf-16", utf16(sample, true), sample},
        {"utf16_mark_only_once", "utf-16", "\xFF\xFE\xFF\xFE" + utf16(sample, true), feff + sample},
        {"utf16_le_keeps_the_mark", "utf-16-le", "\xFF\xFE" + utf16(sample, true), feff + sample},
        {"utf16_be_keeps_the_mark", "utf-16-be", "\xFE\xFF" + utf16(sample, false), feff + sample},
        {"utf32_le_mark_skipped", "utf-32", "\xFF\xFE\0\0"s + utf32(sample, true), sample},
        {"utf32_be_mark_skipped", "utf-32", "\0\0\xFE\xFF"s + utf32(sample, false), sample},
        {"gb18030_two_and_four_byte_codes", "gb18030", "\xD6\xD0\xCE\xC4\xA8\xA6\x94\x39\xFC\x36\n",
         qs("中文é😀\n")},
        {"big5", "big5", "\xA4\xA4\xA4\xE5\xB4\xFA\xB8\xD5\n", qs("中文測試\n")},
        {"cp1252", "cp1252", "caf\xE9 \x80\x99\x9F\n", qs("café €™Ÿ\n")},
        // Names as the character-set detector reports them.
        {"detector_windows_1252", "WINDOWS-1252", "caf\xE9 \x80\n", qs("café €\n")},
        {"detector_utf16_without_mark", "UTF-16", utf16(sample, true), sample},
        {"detector_koi8_r", "KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4\n", qs("Привет\n")},
    };
    TestDir dir;
    for (const DecodeCase& c : cases) {
        const fs::path file = dir / (std::string(c.name) + ".txt");
        write_file(file, c.bytes);
        EXPECT_EQ(joined(read_pieces(file, c.encoding)), c.expected) << c.name;
    }
}

struct InvalidCase {
    // A std::string, unlike in DecodeCase, because some names are put together at run time.
    std::string name;
    std::string encoding;
    std::string bytes;
};

TEST(TextReader, RejectsInvalidBytes) {
    // The bytes sit just outside what each encoding allows. For example, C0 AF is a two-byte form
    // of "/", ED A0 80 encodes the surrogate D800, and the UTF-32 unit 00 00 11 00 is 0x110000,
    // one past the last code point. The cut cases can only be detected once the end of the file is
    // reached.
    std::vector<InvalidCase> cases = {
        {"windows_1252_undefined", "WINDOWS-1252", "ab\x9D"},
        {"utf8_overlong", "utf-8", "a\xC0\xAF"},
        {"utf8_encoded_surrogate", "utf-8", "a\xED\xA0\x80"},
        {"utf8_cut_at_end", "utf-8", "ab\xE4\xB8"},
        {"utf8_sig_invalid_after_mark", "utf-8-sig", utf8_mark + "a\xFF"},
        {"utf16_odd_length", "utf-16", "\xFF\xFE\x41\0\x42"s},
        {"utf16_single_byte", "utf-16", "\xFF"},
        {"utf16_le_lone_surrogate", "utf-16-le", "\0\xD8\x41\0"s},
        {"utf32_beyond_unicode", "utf-32", "\xFF\xFE\0\0\0\0\x11\0"s},
        {"gb18030_lone_80", "gb18030", "a\x80"},
        {"big5_cut_at_end", "big5", "\xA4\xA4\xA4"},
    };
    for (const char* byte : {"\x81", "\x8D", "\x8F", "\x90", "\x9D"}) {
        // The cast keeps the number in the name positive where char is signed: 0x81 gives 129, not
        // -127. The byte is joined as a separate string because in one literal the letters of
        // "def" would be read as further hex digits.
        cases.push_back({"cp1252_undefined_" + std::to_string(static_cast<unsigned char>(*byte)),
                         "cp1252", "abc" + std::string(byte) + "def\n"});
    }
    TestDir dir;
    for (const InvalidCase& c : cases) {
        const fs::path file = dir / (c.name + ".txt");
        write_file(file, c.bytes);
        EXPECT_EQ(error_of([&] { read_pieces(file, c.encoding); }), decoding_message(c.encoding))
            << c.name;
    }
}

TEST(TextReader, UnknownEncodingFailsAtConstruction) {
    TestDir dir;
    const fs::path file = dir / "a.txt";
    write_file(file, "abc\n");
    // Nothing is read here, so the error has to come from the constructor.
    EXPECT_EQ(error_of([&] { TextReader reader(file, "no-such-encoding"); }),
              "no-such-encoding: U_FILE_ACCESS_ERROR");
    // Neither the detection keyword nor an empty name is an encoding.
    for (const std::string name : {"auto", ""}) {
        const std::string message = error_of([&] { TextReader reader(file, name); });
        // Only the start of the status name is compared, which leaves open which error is
        // reported. For the empty name the message starts with ": U_".
        EXPECT_TRUE(message.starts_with(name + ": U_")) << message;
    }
    EXPECT_THROW(TextReader(dir / "missing.txt", "utf-8"), SystemError);
}

TEST(TextReader, EmptyAndMarkOnlyFilesHaveNoPieces) {
    TestDir dir;
    write_file(dir / "empty.txt", "");
    write_file(dir / "mark.txt", utf8_mark);
    TextReader empty(dir / "empty.txt", "utf-8");
    EXPECT_EQ(empty.size(), 0);
    EXPECT_TRUE(empty.read_piece().isEmpty());
    TextReader mark(dir / "mark.txt", "utf-8-sig");
    // The size counts the bytes of the file, including a mark that yields no text.
    EXPECT_EQ(mark.size(), 3);
    EXPECT_TRUE(mark.read_piece().isEmpty());
    // Reading again after the end must give an empty piece again.
    EXPECT_TRUE(mark.read_piece().isEmpty());
}

TEST(TextReader, LineEndsReadAsOneNewline) {
    // In the mixed case "\r\n" is one line end and the "\r" after it is another, which gives the
    // blank second line.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"lf", "a\n\nb\nc"},
        {"crlf", "a\r\n\r\nb\r\nc"},
        {"cr", "a\r\rb\rc"},
        {"mixed", "a\r\n\rb\nc"},
    };
    // Each piece stops after its newline, and a last line without a line end gets none added.
    const std::vector<QString> expected = {"a\n", "\n", "b\n", "c"};
    TestDir dir;
    for (const auto& [name, bytes] : files) {
        write_file(dir / name, bytes);
        EXPECT_EQ(read_pieces(dir / name, "utf-8"), expected) << name;
    }
}

struct StreamCase {
    const char* name;
    std::string encoding;
    std::string line_bytes;
    std::size_t lines;
    QString expected_piece;
};

// Files of many identical lines whose length does not divide the read chunk size, so line
// ends and multi-byte characters fall across chunk boundaries at every offset.
TEST(TextReader, CharactersAndLineEndsAcrossChunks) {
    // A line end may be split as well: a "\r" at the end of a chunk may or may not be followed by
    // "\n" in the next. The first line is 5 bytes long, so with chunks of 65536 bytes each
    // boundary would fall one byte further into the line than the one before.
    const std::vector<StreamCase> cases = {
        {"crlf_and_three_byte_character", "utf-8", "中\r\n", 100000, qs("中\n")},
        {"lone_cr", "utf-8", "ab\r", 200000, "ab\n"},
        {"utf16_surrogate_pair", "utf-16-le", utf16(qs("😀\r\n"), true), 80000, qs("😀\n")},
        {"gb18030_four_byte_code", "gb18030", "\x94\x39\xFC\x36\r\n", 100000, qs("😀\n")},
    };
    TestDir dir;
    for (const StreamCase& c : cases) {
        const fs::path file = dir / (std::string(c.name) + ".txt");
        write_file(file, repeat(c.line_bytes, c.lines));
        const std::vector<QString> pieces = read_pieces(file, c.encoding);
        EXPECT_EQ(pieces.size(), c.lines) << c.name;
        // Counted first, so that a failure prints one number and not a message for each of up to
        // 200000 pieces.
        std::size_t wrong = 0;
        for (const QString& piece : pieces) {
            wrong += piece != c.expected_piece ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u) << c.name;
    }
}

struct PieceCase {
    const char* name;
    QString text;
    int max_chars;
    // In UTF-16 code units, the same measure as max_chars, so an emoji counts as two.
    std::vector<int> sizes;
};

TEST(TextReader, PiecesAreBoundedAndKeepSurrogatePairs) {
    const QString emoji = qs("😀");
    // The long line has 20001 units: two full pieces take 16384 and leave 3617, newline included.
    // With limit 3, "ab😀c\n" gives "ab", since a third unit would split the pair, then "😀c" and
    // "\n".
    const std::vector<PieceCase> cases = {
        {"long_line", QString(20000, 'x') + "\n", 8192, {8192, 8192, 3617}},
        {"newline_at_the_limit", QString(8191, 'x') + "\n", 8192, {8192}},
        {"newline_after_the_limit", QString(8192, 'x') + "\n" + "y", 8192, {8192, 1, 1}},
        // Unit 8192 would be the high half of a pair: the first piece stops before it.
        {"pair_at_the_limit", "a" + emoji.repeated(10000) + "\n", 8192, {8191, 8192, 3619}},
        {"small_limit", qs("ab😀c\n"), 3, {2, 3, 1}},
    };
    TestDir dir;
    for (const PieceCase& c : cases) {
        const fs::path file = dir / (std::string(c.name) + ".txt");
        write_file(file, utf8(c.text));
        const std::vector<QString> pieces = read_pieces(file, "utf-8", c.max_chars);
        std::vector<int> sizes;
        for (const QString& piece : pieces) {
            sizes.push_back(static_cast<int>(piece.size()));
            EXPECT_FALSE(piece.back().isHighSurrogate()) << c.name;
            EXPECT_FALSE(piece.front().isLowSurrogate()) << c.name;
        }
        EXPECT_EQ(sizes, c.sizes) << c.name;
        EXPECT_EQ(joined(pieces), c.text) << c.name;
    }
}

TEST(TextReader, InvalidBytesNearTheEndFailAfterEarlierPieces) {
    const std::string line = "第 0000 行：some text in a large file\n";
    const std::size_t lines = 100000; // about 4 MB
    std::string bytes = repeat(line, lines);
    const std::size_t bad_at = bytes.size() - 500000;
    bytes[bad_at] = '\xFF';
    TestDir dir;
    write_file(dir / "large.txt", bytes);

    TextReader reader(dir / "large.txt", "utf-8");
    // Declared outside the lambda so that the count survives the exception.
    std::size_t pieces = 0;
    const std::string message = error_of([&] {
        while (!reader.read_piece().isEmpty()) {
            ++pieces;
        }
    });
    EXPECT_EQ(message, decoding_message("utf-8"));
    // Everything up to the read chunk holding the bad byte was handed out first.
    EXPECT_GT(pieces, (bad_at - 2 * 65536) / line.size());
    // At most the 87804 whole lines before the damaged one may come out. The lower bound allows
    // for two chunks of 65536 bytes being held back, which requires more than 84608 pieces.
    EXPECT_LT(pieces, bad_at / line.size() + 1);
    // The failure is lasting: an empty piece here would look like a normal end of the text.
    EXPECT_EQ(error_of([&] { reader.read_piece(); }), decoding_message("utf-8"));
}

} // namespace
} // namespace tessvane
