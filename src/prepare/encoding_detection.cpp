#include "prepare/encoding_detection.h"

#include "base/errors.h"
#include "base/texts.h"
#include "platform/utf8_path.h"
#include "prepare/text_decoder.h"

#include <uchardet/uchardet.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string_view>

namespace tessvane {

namespace {

constexpr std::size_t sample_bytes = 131072;
const char* const undetected_message =
    QT_TRANSLATE_NOOP("Texts", "无法识别文本编码，请在排版参数中指定正确的编码。");

// Share of the multi-byte characters of a GB 18030 trial that must lie in the common GB 2312
// rows (punctuation, symbols and the 6,763 ideographs) for the text to pass as Chinese.
constexpr double common_gb_share = 0.8;

// Detector names the converter library knows under another name.
struct DetectorAlias {
    std::string_view detector;
    const char* decoder;
};
const DetectorAlias detector_aliases[] = {{"UHC", "ms949"}};

// Detector answers for the other double-byte encodings of East Asia. Korean in EUC-KR keeps to
// the same byte rows as Chinese in GB 2312, and so does much Big5 text: where the sample passes
// as Chinese, the detector's language models still have the last word between these.
const std::string_view other_east_asian[] = {"EUC-KR", "UHC",       "BIG5",
                                             "EUC-TW", "SHIFT_JIS", "EUC-JP"};

int read_error_code() {
    return errno != 0 ? errno : EIO;
}

std::string read_sample(const std::filesystem::path& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error_number = read_error_code();
        throw_system_error(text(Texts::tr("读取 %1"), path_utf8(path)), error_number);
    }
    std::string sample(sample_bytes, '\0');
    in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    if (in.bad()) {
        const int error_number = read_error_code();
        throw_system_error(text(Texts::tr("读取 %1"), path_utf8(path)), error_number);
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
bool decodes_as(const std::string& encoding, std::string_view sample,
                std::u16string* text = nullptr) {
    TextDecoder decoder(encoding);
    std::u16string decoded;
    const bool ok = decoder.decode(sample, false, decoded);
    if (text != nullptr) {
        *text = std::move(decoded);
    }
    return ok;
}

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// Nearly any double-byte text (Shift_JIS, Big5, EUC-KR, even runs of accented Latin letters)
// decodes as GB 18030 without an error. Chinese text in GB 18030 or GBK is told apart by where
// its characters lie: almost all of them in the rows of GB 2312, none of them private-use or
// unassigned. `sample` has decoded strictly into `text`.
bool plausibly_chinese(std::string_view sample, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        UChar32 c = text[i];
        if (U16_IS_LEAD(text[i]) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
            c = U16_GET_SUPPLEMENTARY(text[i], text[i + 1]);
            ++i;
        }
        if (!u_isdefined(c) || u_charType(c) == U_PRIVATE_USE_CHAR) {
            return false;
        }
    }
    std::size_t multibyte = 0;
    std::size_t common = 0;
    for (std::size_t i = 0; i < sample.size();) {
        const auto lead = static_cast<unsigned char>(sample[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 >= sample.size()) {
            break; // a character cut by the end of the sample
        }
        const auto trail = static_cast<unsigned char>(sample[i + 1]);
        ++multibyte;
        if (in_range(trail, 0x30, 0x39)) {
            i += 4; // four-byte sequence: outside GB 2312
            continue;
        }
        if ((in_range(lead, 0xA1, 0xA9) || in_range(lead, 0xB0, 0xF7)) &&
            in_range(trail, 0xA1, 0xFE)) {
            ++common;
        }
        i += 2;
    }
    return static_cast<double>(common) >= common_gb_share * static_cast<double>(multibyte);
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

// The character-set detector's best match as it names it, when it has one.
std::optional<std::string> detector_answer(std::string_view sample) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, DetectorDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) {
        return std::nullopt;
    }
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    if (charset == nullptr || *charset == '\0') {
        return std::nullopt;
    }
    return std::string(charset);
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
    if (decodes_as("utf-8", bytes)) {
        return "utf-8";
    }
    std::u16string text;
    const bool chinese = decodes_as("gb18030", bytes, &text) && plausibly_chinese(bytes, text);
    const std::optional<std::string> answer = detector_answer(bytes);
    const std::optional<std::string> detected = answer ? decoder_name(*answer) : std::nullopt;
    if (chinese) {
        const bool other =
            detected && std::find(std::begin(other_east_asian), std::end(other_east_asian),
                                  *answer) != std::end(other_east_asian);
        return other && decodes_as(*detected, bytes) ? *detected : "gb18030";
    }
    if (detected) {
        return *detected;
    }
    throw Error(tessvane::text(Texts::tr(undetected_message)));
}

} // namespace tessvane
