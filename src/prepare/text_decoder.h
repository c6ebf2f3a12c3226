#pragma once
// Strict incremental decoding of bytes in a named text encoding into UTF-16. Shared by the
// encoding detection trials and the text reader.

#include <memory>
#include <string>
#include <string_view>

namespace tessvane {

class TextDecoder {
public:
    // `encoding` is an encoding name of choose_encoding. Names are matched loosely (case, "-"
    // and "_" do not matter): "utf-8-sig" skips one leading UTF-8 byte-order mark; "utf-8"
    // keeps one as U+FEFF; "utf-16" and "utf-32" take the byte order from a leading mark,
    // which is skipped, and read little-endian without one; "cp1252" and its aliases reject
    // the five bytes the code page leaves undefined. Any other name goes to the converter
    // library as it is; a name it does not know fails with "{encoding}: {library's error}".
    explicit TextDecoder(const std::string& encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Decodes the next bytes of the stream and appends their text to `out`. A sequence cut at
    // the end of `bytes` is kept for the next call, unless `last` says that the stream ends
    // here. Returns false when the bytes are not valid in the encoding (a cut sequence counts
    // as invalid only with `last`); what was appended before the fault stays in `out`, and
    // the decoder must not be used any further.
    bool decode(std::string_view bytes, bool last, std::u16string& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessvane
