/*
 * Serves a file as text, at most one line at a time. read_piece searches the text already decoded
 * and calls fill only when that holds neither a newline nor enough units; fill reads a chunk,
 * sends it through the TextDecoder and has take_in unify the line ends. Impl keeps the state
 * between calls, so lines and byte sequences may straddle chunks.
 */
#include "prepare/text_reader.h"

#include "base/errors.h"
#include "base/texts.h"
#include "platform/utf8_path.h"
#include "prepare/text_decoder.h"

#include <QChar>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <vector>

namespace tessvane {

namespace {

// Bytes read from the file per step; decoded text is kept only until it has been handed out.
constexpr std::size_t chunk_bytes = 64 * 1024;

int read_error_code() {
    return errno != 0 ? errno : EIO;
}

} // namespace

struct TextReader::Impl {
    std::filesystem::path path;
    std::string encoding;
    std::ifstream file;
    std::optional<TextDecoder> decoder;
    std::int64_t size = 0;

    std::vector<char> chunk = std::vector<char>(chunk_bytes);
    std::u16string decoded;
    // Text with universal newlines; units before `position` were already handed out.
    std::u16string text;
    std::size_t position = 0;
    // The last unit taken in was "\r": a "\n" right after it belongs to the same line end.
    bool after_cr = false;
    bool at_end = false;
    bool failed = false;

    std::string decoding_message() const {
        return tessvane::text(Texts::tr("文本不是有效的 %1 编码，请手动选择编码后重试。"),
                              encoding);
    }

    // "a\r\nb" becomes "a\nb", while "\r\r\n" gives two line ends. Since after_cr outlives the
    // call, a "\r\n" split between two chunks still counts once.
    void take_in(const std::u16string& units) {
        for (char16_t unit : units) {
            if (after_cr && unit == u'\n') {
                after_cr = false;
                continue;
            }
            after_cr = unit == u'\r';
            text.push_back(after_cr ? u'\n' : unit);
        }
    }

    // Reads and decodes the next chunk of the file.
    void fill() {
        // Only what was handed out goes; an unfinished line stays in front of the new text. Views
        // into `text` do not survive this, so read_piece builds its window anew each round.
        text.erase(0, position);
        position = 0;
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (file.bad()) {
            const int error_number = read_error_code();
            throw_system_error(tessvane::text(Texts::tr("读取 %1"), path_utf8(path)), error_number);
        }
        const auto count = static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount()));
        // A file of exactly 65536 bytes sets eof only on a second read, of 0 bytes; that empty
        // call tells the decoder that the stream has ended.
        const bool last = file.eof();
        decoded.clear();
        if (!decoder->decode(std::string_view(chunk.data(), count), last, decoded)) {
            // Set before throwing, so that later read_piece calls repeat the error and never reach
            // the decoder again.
            failed = true;
            throw Error(decoding_message());
        }
        take_in(decoded);
        at_end = last;
    }

    QString take(std::size_t count) {
        QString piece(reinterpret_cast<const QChar*>(text.data() + position),
                      static_cast<int>(count));
        position += count;
        return piece;
    }
};

TextReader::TextReader(const std::filesystem::path& path, const std::string& encoding)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->encoding = encoding;
    // Cleared so that an older code is not reported; if opening sets none, read_error_code gives
    // EIO.
    errno = 0;
    impl_->file.open(path, std::ios::binary);
    if (!impl_->file) {
        const int error_number = read_error_code();
        throw_system_error(tessvane::text(Texts::tr("读取 %1"), path_utf8(path)), error_number);
    }
    impl_->decoder.emplace(encoding);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    impl_->size = ec ? 0 : static_cast<std::int64_t>(bytes);
}

TextReader::~TextReader() = default;

QString TextReader::read_piece(int max_chars) {
    Impl& d = *impl_;
    if (d.failed) {
        throw Error(d.decoding_message());
    }
    // A surrogate pair must fit into one piece.
    const auto limit = static_cast<std::size_t>(std::max(max_chars, 2));
    for (;;) {
        const std::size_t available = d.text.size() - d.position;
        const std::u16string_view window(d.text.data() + d.position, std::min(available, limit));
        const std::size_t newline = window.find(u'\n');
        if (newline != std::u16string_view::npos) {
            return d.take(newline + 1);
        }
        if (available >= limit) {
            // With limit 2 and "a" before a pair, only "a" goes out. The limit is at least 2, so a
            // shortened piece is never empty, which would mean end of file.
            const bool cuts_pair = QChar::isHighSurrogate(window[limit - 1]);
            return d.take(cuts_pair ? limit - 1 : limit);
        }
        if (d.at_end) {
            return d.take(available);
        }
        d.fill();
    }
}

std::int64_t TextReader::size() const {
    return impl_->size;
}

} // namespace tessvane
