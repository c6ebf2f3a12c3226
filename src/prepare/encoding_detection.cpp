#include "prepare/encoding_detection.h"

#include "model/errors.h"
#include "platform/utf8_path.h"
#include "prepare/text_decoder.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string_view>

namespace tessvane {

namespace {

constexpr std::size_t sample_bytes = 131072;
const char* const undetected_message = "无法识别文本编码，请在排版参数中指定正确的编码。";

// Names of the strict trials, in order.
const char* const trial_encodings[] = {"utf-8", "gb18030"};

// Detector names the converter library knows under another name.
struct DetectorAlias {
    std::string_view detector;
    const char* decoder;
};
const DetectorAlias detector_aliases[] = {{"UHC", "ms949"}};

int read_error_code() {
    return errno != 0 ? errno : EIO;
}

std::string read_sample(const std::filesystem::path& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw_system_error("读取 " + path_utf8(path), read_error_code());
    }
    std::string sample(sample_bytes, '\0');
    in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    if (in.bad()) {
        throw_system_error("读取 " + path_utf8(path), read_error_code());
    }
    sample.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return sample;
}

// Byte order of UTF-16 without a mark, when the NUL bytes make up more than a fifth of the
// sample: the NULs of mostly-ASCII UTF-16 sit in the high byte of each unit.
std::optional<std::string> utf16_by_nul_bytes(std::string_view sample) {
    std::size_t odd = 0;
    std::size_t even = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        if (sample[i] == '\0') {
            ++((i % 2 == 1) ? odd : even);
        }
    }
    if (sample.empty() || odd + even <= sample.size() / 5) {
        return std::nullopt;
    }
    return odd >= even ? "utf-16-le" : "utf-16-be";
}

// Strict decoding that tolerates a character cut by the end of the sample.
bool decodes_as(const char* encoding, std::string_view sample) {
    TextDecoder decoder(encoding);
    std::u16string text;
    return decoder.decode(sample, false, text);
}

// A name the decoder can open for `name`, or nothing.
std::optional<std::string> decoder_name(const std::string& name) {
    for (const DetectorAlias& alias : detector_aliases) {
        if (name == alias.detector) {
            return std::string(alias.decoder);
        }
    }
    try {
        TextDecoder probe(name);
    } catch (const Error&) {
        return std::nullopt;
    }
    return name;
}

struct DetectorDeleter {
    void operator()(uchardet_t detector) const noexcept { uchardet_delete(detector); }
};

// The character-set detector's best match, when it has one the decoder can use.
std::optional<std::string> detect_charset(std::string_view sample) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, DetectorDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) {
        return std::nullopt;
    }
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    if (charset == nullptr || *charset == '\0') {
        return std::nullopt;
    }
    return decoder_name(charset);
}

} // namespace

std::string choose_encoding(const std::filesystem::path& path, const std::string& requested) {
    if (requested != "auto") {
        return requested;
    }
    const std::string sample = read_sample(path);
    const std::string_view bytes = sample;
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xFF\xFE\x00\x00"sv) || bytes.starts_with("\x00\x00\xFE\xFF"sv)) {
        return "utf-32";
    }
    if (bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("\xFE\xFF"sv)) {
        return "utf-16";
    }
    if (bytes.starts_with("\xEF\xBB\xBF"sv)) {
        return "utf-8-sig";
    }
    if (auto utf16 = utf16_by_nul_bytes(bytes)) {
        return *utf16;
    }
    for (const char* encoding : trial_encodings) {
        if (decodes_as(encoding, bytes)) {
            return encoding;
        }
    }
    if (auto detected = detect_charset(bytes)) {
        return *detected;
    }
    throw Error(undetected_message);
}

} // namespace tessvane
