#pragma once
// Which text encoding a plain-text or HTML source is read with.

#include <filesystem>
#include <string>

namespace tessvane {

// `requested` other than "auto" is returned unchanged without opening the file. Otherwise the
// first 131072 bytes decide: byte-order marks (UTF-32 before UTF-16, then UTF-8), many NULs
// (UTF-16 without a mark, byte order by where the NULs stand), strict UTF-8, strict GB 18030
// (an incomplete character at the end of the sample is accepted) when the text it gives is
// plausibly Chinese, then a character-set detector. Fails with
// "无法识别文本编码，请在排版参数中指定正确的编码。" when nothing applies, or with the system's
// error when the file cannot be read.
std::string choose_encoding(const std::filesystem::path& path, const std::string& requested);

} // namespace tessvane
