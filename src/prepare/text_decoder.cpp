#include "prepare/text_decoder.h"

#include "base/errors.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utypes.h>

#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tessvane {

static_assert(std::is_same_v<UChar, char16_t>, "ICU must be built with UChar as char16_t");

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Opens a converter that stops at the first invalid or unmapped sequence.
ConverterPtr open_strict(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name.c_str(), &status));
    // Warnings such as U_AMBIGUOUS_ALIAS_WARNING ("windows-1252") still give a usable converter.
    if (U_FAILURE(status) || !converter) {
        throw Error(name + ": " + u_errorName(status));
    }
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status)) {
        throw Error(name + ": " + u_errorName(status));
    }
    return converter;
}

// The library's own name of the converter behind an alias.
std::string converter_name(UConverter* converter) {
    UErrorCode status = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter, &status);
    return U_SUCCESS(status) && name != nullptr ? std::string(name) : std::string();
}

// Windows-1252 as the library knows it decodes 81, 8D, 8F, 90 and 9D to C1 controls; the code
// page itself leaves them undefined.
bool is_windows_1252(UConverter* converter) {
    static const std::string cp1252 = converter_name(open_strict("cp1252").get());
    return !cp1252.empty() && converter_name(converter) == cp1252;
}

bool is_undefined_in_1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Lower case without "-", "_" and spaces, so "UTF-16", "utf_16" and "utf16" compare equal.
std::string loose_name(const std::string& name) {
    std::string key;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ') {
            continue;
        }
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

// A byte-order mark the decoder looks for, and the converter it selects.
struct Mark {
    std::string_view bytes;
    const char* converter;
};

using namespace std::string_view_literals;

// Encodings whose leading byte-order mark is consumed. The last entry of each list has no
// bytes: it is the choice when the stream does not start with a mark.
const std::vector<Mark> utf8_sig_marks = {{"\xEF\xBB\xBF"sv, "UTF-8"}, {""sv, "UTF-8"}};
const std::vector<Mark> utf16_marks = {
    {"\xFF\xFE"sv, "UTF-16LE"}, {"\xFE\xFF"sv, "UTF-16BE"}, {""sv, "UTF-16LE"}};
const std::vector<Mark> utf32_marks = {
    {"\xFF\xFE\x00\x00"sv, "UTF-32LE"}, {"\x00\x00\xFE\xFF"sv, "UTF-32BE"}, {""sv, "UTF-32LE"}};

} // namespace

struct TextDecoder::Impl {
    ConverterPtr converter;
    // Marks still to be looked for at the start of the stream; null once decided.
    const std::vector<Mark>* marks = nullptr;
    // Leading bytes held back while they may still be the start of a mark.
    std::string head;
    bool reject_1252_undefined = false;

    bool convert(std::string_view bytes, bool last, std::u16string& out) {
        if (reject_1252_undefined) {
            for (char byte : bytes) {
                if (is_undefined_in_1252(static_cast<unsigned char>(byte))) {
                    return false;
                }
            }
        }
        static const char nothing = 0;
        const char* source = bytes.empty() ? &nothing : bytes.data();
        const char* const end = source + bytes.size();
        std::array<UChar, 4096> buffer;
        for (;;) {
            UChar* target = buffer.data();
            UErrorCode status = U_ZERO_ERROR;
            ucnv_toUnicode(converter.get(), &target, buffer.data() + buffer.size(), &source, end,
                           nullptr, last, &status);
            out.append(buffer.data(), target);
            if (status != U_BUFFER_OVERFLOW_ERROR) {
                return U_SUCCESS(status);
            }
        }
    }

    // True while `head` is shorter than a mark it could still turn out to be.
    bool awaiting_mark() const {
        for (const Mark& mark : *marks) {
            if (head.size() < mark.bytes.size() && mark.bytes.starts_with(head)) {
                return true;
            }
        }
        return false;
    }

    // Picks the converter by the leading mark; returns the length of the mark in `head`.
    std::size_t choose_by_mark() {
        for (const Mark& mark : *marks) {
            if (std::string_view(head).starts_with(mark.bytes)) {
                converter = open_strict(mark.converter);
                return mark.bytes.size();
            }
        }
        return 0; // not reached: the last mark is empty and matches anything
    }
};

TextDecoder::TextDecoder(const std::string& encoding) : impl_(std::make_unique<Impl>()) {
    const std::string key = loose_name(encoding);
    if (key == "utf8sig") {
        impl_->marks = &utf8_sig_marks;
    } else if (key == "utf16") {
        impl_->marks = &utf16_marks;
    } else if (key == "utf32") {
        impl_->marks = &utf32_marks;
    } else {
        impl_->converter = open_strict(encoding);
        impl_->reject_1252_undefined = is_windows_1252(impl_->converter.get());
    }
}

TextDecoder::~TextDecoder() = default;

bool TextDecoder::decode(std::string_view bytes, bool last, std::u16string& out) {
    if (impl_->marks == nullptr) {
        return impl_->convert(bytes, last, out);
    }
    impl_->head.append(bytes);
    if (!last && impl_->awaiting_mark()) {
        return true;
    }
    const std::size_t skip = impl_->choose_by_mark();
    impl_->marks = nullptr;
    const std::string head = std::move(impl_->head);
    impl_->head.clear();
    return impl_->convert(std::string_view(head).substr(skip), last, out);
}

} // namespace tessvane
