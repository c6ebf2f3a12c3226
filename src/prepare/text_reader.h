#pragma once
// Reads a text file as a stream of pieces, decoding strictly with a named encoding and turning
// "\r\n", "\r" and "\n" into "\n".

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tessvane {

class TextReader {
public:
    // Opens `path` for decoding with `encoding` (a name of choose_encoding: "utf-8-sig",
    // "utf-8", "gb18030", "utf-16", "utf-16-le", "utf-16-be", "utf-32", "big5", "cp1252", or a
    // detector's name). An unknown name fails with the decoder's own error description; a file
    // that cannot be opened with the system's error.
    TextReader(const std::filesystem::path& path, const std::string& encoding);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The next piece: characters up to and including the next "\n", at most `max_chars` UTF-16
    // code units (a surrogate pair is never split); empty at the end of the file. A byte
    // sequence the encoding cannot decode fails with
    // "文本不是有效的 {encoding} 编码，请手动选择编码后重试。".
    QString read_piece(int max_chars = 8192);

    // Size of the file in bytes.
    std::int64_t size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessvane
