/*
 * Encodes a packed RGB view as lossy WebP through libwebp and writes the result to disk. Settings
 * and size are checked first, then the pixels are converted into the encoder's own planes, the
 * compressed stream gathers in memory, and only a complete stream reaches the file. A failing
 * library call ends in one function that throws Error with the code's name and number, and two
 * small owners free the library's buffers on those paths too.
 */
#include "render/webp_encoder.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/limits.h"
#include "render/output_file.h"

#include <algorithm>
#include <climits>
#include <string>

#include <webp/encode.h>

namespace tessvane {

namespace {

// Keeps the program's side limit equal to the library's: a library with another maximum stops the
// build.
static_assert(limits::webp_max_side == WEBP_MAX_DIMENSION);

const char* error_name(WebPEncodingError code) {
    switch (code) {
    case VP8_ENC_OK:
        return "VP8_ENC_OK";
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
        return "VP8_ENC_ERROR_OUT_OF_MEMORY";
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return "VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY";
    case VP8_ENC_ERROR_NULL_PARAMETER:
        return "VP8_ENC_ERROR_NULL_PARAMETER";
    case VP8_ENC_ERROR_INVALID_CONFIGURATION:
        return "VP8_ENC_ERROR_INVALID_CONFIGURATION";
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return "VP8_ENC_ERROR_BAD_DIMENSION";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
        return "VP8_ENC_ERROR_PARTITION0_OVERFLOW";
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        return "VP8_ENC_ERROR_PARTITION_OVERFLOW";
    case VP8_ENC_ERROR_BAD_WRITE:
        return "VP8_ENC_ERROR_BAD_WRITE";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
        return "VP8_ENC_ERROR_FILE_TOO_BIG";
    case VP8_ENC_ERROR_USER_ABORT:
        return "VP8_ENC_ERROR_USER_ABORT";
    // The enum's end marker is no real error, so it shares the fallback with values outside the
    // enum.
    case VP8_ENC_ERROR_LAST:
        break;
    }
    return "unknown";
}

[[noreturn]] void fail(WebPEncodingError code) {
    throw Error(text(Texts::tr("WebP 编码失败：%1（错误码 %2）"), error_name(code),
                     static_cast<int>(code)));
}

struct Picture {
    WebPPicture picture;
    Picture() {
        // Refused when the headers and the linked library disagree on the ABI version. Throwing
        // here skips the destructor, so an uninitialised picture is not freed.
        if (!WebPPictureInit(&picture)) {
            fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
        }
    }
    ~Picture() { WebPPictureFree(&picture); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

struct MemoryWriter {
    WebPMemoryWriter writer;
    MemoryWriter() { WebPMemoryWriterInit(&writer); }
    ~MemoryWriter() { WebPMemoryWriterClear(&writer); }
    MemoryWriter(const MemoryWriter&) = delete;
    MemoryWriter& operator=(const MemoryWriter&) = delete;
};

} // namespace

bool webp_available() {
    WebPConfig config;
    return WebPGetEncoderVersion() > 0 && WebPConfigInit(&config) != 0;
}

void encode_webp(const RgbView& image, const std::filesystem::path& path, int quality) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
    }
    config.lossless = 0;
    // The quality is clamped, not refused: 120 becomes 100 and -5 becomes 0.
    config.quality = static_cast<float>(std::clamp(quality, 0, 100));
    config.method = 4;
    if (!WebPValidateConfig(&config)) {
        fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
    }
    // Checked before importing, so a refused size costs no conversion buffers.
    if (image.width <= 0 || image.height <= 0 || image.width > WEBP_MAX_DIMENSION ||
        image.height > WEBP_MAX_DIMENSION || image.stride > static_cast<std::size_t>(INT_MAX)) {
        fail(VP8_ENC_ERROR_BAD_DIMENSION);
    }

    Picture picture;
    WebPPicture& pic = picture.picture;
    pic.width = image.width;
    pic.height = image.height;
    // The import below then converts to YUV, which the lossy coder works on, instead of keeping
    // ARGB.
    pic.use_argb = 0;
    if (!WebPPictureImportRGB(&pic, image.data, static_cast<int>(image.stride))) {
        // An import that fails without setting a code would otherwise be reported as VP8_ENC_OK.
        fail(pic.error_code != VP8_ENC_OK ? pic.error_code : VP8_ENC_ERROR_OUT_OF_MEMORY);
    }
    MemoryWriter memory;
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &memory.writer;
    if (!WebPEncode(&config, &pic)) {
        fail(pic.error_code);
    }

    // Opened only after encoding has succeeded, because opening truncates: a failure above leaves
    // an earlier file at this path as it was.
    OutputFile file(path);
    file.write(memory.writer.mem, memory.writer.size);
    file.close();
}

} // namespace tessvane
