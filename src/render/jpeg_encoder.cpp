#include "render/jpeg_encoder.h"

#include "model/errors.h"
#include "render/output_file.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>

namespace tessvane {

namespace {

// Everything below until `encode_jpeg` runs inside libjpeg's error model: a failure longjmps
// back to `compress`. Only plain C data lives there, and nothing in it may throw.

struct ErrorManager {
    jpeg_error_mgr pub; // first member: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct Destination {
    jpeg_destination_mgr pub; // first member
    OutputFile* file;
    JOCTET* buffer;
    std::size_t capacity;
    int write_error; // errno of a failed write, 0 otherwise
};

struct JpegJob {
    const RgbView* image;
    int quality;
    int dpi;
    OutputFile* file;
    JOCTET* buffer;
    std::size_t capacity;
};

struct JpegOutcome {
    int write_error;
    char message[JMSG_LENGTH_MAX];
};

void raise_error(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

void ignore_message(j_common_ptr) {}

void init_destination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
}

void drain(j_compress_ptr cinfo, std::size_t bytes) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    if (bytes > 0) {
        dest->write_error = dest->file->try_write(dest->buffer, bytes);
        if (dest->write_error != 0) {
            cinfo->err->msg_code = JERR_FILE_WRITE;
            (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
        }
    }
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
    // libjpeg calls this when the whole buffer is full, whatever free_in_buffer says.
    drain(cinfo, reinterpret_cast<Destination*>(cinfo->dest)->capacity);
    return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    drain(cinfo, dest->capacity - dest->pub.free_in_buffer);
}

// Compresses the image of `job` into its file. Returns false after a library failure, with the
// message (or the errno of a write failure) in `outcome`.
bool compress(const JpegJob* job, JpegOutcome* outcome) noexcept {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    Destination dest;
    JSAMPROW rows[32];
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&dest, 0, sizeof dest);
    errors.message[0] = '\0';
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = raise_error;
    errors.pub.output_message = ignore_message;
    dest.pub.init_destination = init_destination;
    dest.pub.empty_output_buffer = empty_output_buffer;
    dest.pub.term_destination = term_destination;
    dest.file = job->file;
    dest.buffer = job->buffer;
    dest.capacity = job->capacity;

    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        outcome->write_error = dest.write_error;
        std::memcpy(outcome->message, errors.message, sizeof outcome->message);
        return false;
    }

    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
    cinfo.dest = &dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(job->image->width);
    cinfo.image_height = static_cast<JDIMENSION>(job->image->height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = static_cast<UINT16>(job->dpi);
    cinfo.Y_density = static_cast<UINT16>(job->dpi);
    cinfo.optimize_coding = FALSE;
    jpeg_start_compress(&cinfo, TRUE);

    const JDIMENSION batch = sizeof rows / sizeof rows[0];
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION first = cinfo.next_scanline;
        const JDIMENSION count = std::min(batch, cinfo.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            // libjpeg only reads the rows it is given.
            rows[i] = const_cast<JSAMPROW>(job->image->row(static_cast<int>(first + i)));
        }
        jpeg_write_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

void encode_jpeg(const RgbView& image, const std::filesystem::path& path, int quality, int dpi) {
    if (image.width < 0 || image.height < 0) {
        throw std::invalid_argument("encode_jpeg: negative image size");
    }
    OutputFile file(path);
    std::vector<JOCTET> buffer(256 * 1024);
    const JpegJob job{
        &image,       std::clamp(quality, 1, 100), std::clamp(dpi, 1, 65535), &file, buffer.data(),
        buffer.size()};
    JpegOutcome outcome{};
    if (!compress(&job, &outcome)) {
        file.abandon();
        if (outcome.write_error != 0) {
            file.fail(outcome.write_error);
        }
        throw Error(outcome.message);
    }
    file.close();
}

} // namespace tessvane
