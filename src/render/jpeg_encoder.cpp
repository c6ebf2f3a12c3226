#include "render/jpeg_encoder.h"

#include "base/errors.h"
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

// The compressor of one file. Lives at a fixed address from begin to end.
struct JpegState {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    Destination dest;
    bool created;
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

// Each step below sets its own return point for libjpeg's error exit. On failure the
// compressor is destroyed and the message (or the errno of a write failure) goes to `outcome`.

bool fail_step(JpegState* state, JpegOutcome* outcome) noexcept {
    if (state->created) {
        jpeg_destroy_compress(&state->cinfo);
        state->created = false;
    }
    outcome->write_error = state->dest.write_error;
    std::memcpy(outcome->message, state->errors.message, sizeof outcome->message);
    return false;
}

bool begin(JpegState* state, int width, int height, int quality, int dpi,
           JpegOutcome* outcome) noexcept {
    jpeg_compress_struct* cinfo = &state->cinfo;
    state->errors.message[0] = '\0';
    cinfo->err = jpeg_std_error(&state->errors.pub);
    state->errors.pub.error_exit = raise_error;
    state->errors.pub.output_message = ignore_message;
    state->dest.pub.init_destination = init_destination;
    state->dest.pub.empty_output_buffer = empty_output_buffer;
    state->dest.pub.term_destination = term_destination;
    if (setjmp(state->errors.jump) != 0) {
        return fail_step(state, outcome);
    }
    jpeg_CreateCompress(cinfo, JPEG_LIB_VERSION, sizeof *cinfo);
    state->created = true;
    cinfo->dest = &state->dest.pub;
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    for (int i = 0; i < cinfo->num_components; ++i) {
        cinfo->comp_info[i].h_samp_factor = 1;
        cinfo->comp_info[i].v_samp_factor = 1;
    }
    cinfo->write_JFIF_header = TRUE;
    cinfo->density_unit = 1; // dots per inch
    cinfo->X_density = static_cast<UINT16>(dpi);
    cinfo->Y_density = static_cast<UINT16>(dpi);
    cinfo->optimize_coding = FALSE;
    jpeg_start_compress(cinfo, TRUE);
    return true;
}

void write_all(JpegState* state, const RgbView* image) {
    JSAMPROW rows[32];
    for (int done = 0; done < image->height;) {
        const int count = std::min<int>(32, image->height - done);
        for (int i = 0; i < count; ++i) {
            // libjpeg only reads the rows it is given.
            rows[i] = const_cast<JSAMPROW>(image->row(done + i));
        }
        jpeg_write_scanlines(&state->cinfo, rows, static_cast<JDIMENSION>(count));
        done += count;
    }
}

bool add_rows(JpegState* state, const RgbView* image, JpegOutcome* outcome) noexcept {
    if (setjmp(state->errors.jump) != 0) {
        return fail_step(state, outcome);
    }
    write_all(state, image);
    return true;
}

bool end(JpegState* state, JpegOutcome* outcome) noexcept {
    if (setjmp(state->errors.jump) != 0) {
        return fail_step(state, outcome);
    }
    jpeg_finish_compress(&state->cinfo);
    jpeg_destroy_compress(&state->cinfo);
    state->created = false;
    return true;
}

void destroy(JpegState* state) noexcept {
    if (state->created) {
        jpeg_destroy_compress(&state->cinfo);
        state->created = false;
    }
}

} // namespace

struct JpegWriter::Impl {
    OutputFile file;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(256 * 1024);
    JpegState state{};
    int height = 0;
    int rows = 0;
    bool open = true;

    explicit Impl(const std::filesystem::path& path) : file(path) {
        state.dest.file = &file;
        state.dest.buffer = buffer.data();
        state.dest.capacity = buffer.size();
    }
    ~Impl() { destroy(&state); }

    [[noreturn]] void raise(const JpegOutcome& outcome) {
        open = false;
        file.abandon();
        if (outcome.write_error != 0) {
            file.fail(outcome.write_error);
        }
        throw Error(outcome.message);
    }
};

JpegWriter::JpegWriter(const std::filesystem::path& path, int width, int height, int quality,
                       int dpi)
    : impl_(std::make_unique<Impl>(path)) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument("JpegWriter: negative image size");
    }
    impl_->height = height;
    JpegOutcome outcome{};
    if (!begin(&impl_->state, width, height, std::clamp(quality, 1, 100), std::clamp(dpi, 1, 65535),
               &outcome)) {
        impl_->raise(outcome);
    }
}

JpegWriter::~JpegWriter() {
    close();
}

void JpegWriter::write(const RgbView& block) {
    if (!impl_->open) {
        throw std::logic_error("JpegWriter: write after close");
    }
    JpegOutcome outcome{};
    if (!add_rows(&impl_->state, &block, &outcome)) {
        impl_->raise(outcome);
    }
    impl_->rows += block.height;
}

void JpegWriter::finish() {
    if (!impl_->open) {
        throw std::logic_error("JpegWriter: finish after close");
    }
    JpegOutcome outcome{};
    if (!end(&impl_->state, &outcome)) {
        impl_->raise(outcome);
    }
    impl_->open = false;
    impl_->file.close();
}

void JpegWriter::close() noexcept {
    if (impl_ && impl_->open) {
        impl_->open = false;
        destroy(&impl_->state);
        impl_->file.abandon();
    }
}

void encode_jpeg(const RgbView& image, const std::filesystem::path& path, int quality, int dpi) {
    JpegWriter writer(path, image.width, image.height, quality, dpi);
    writer.write(image);
    writer.finish();
}

} // namespace tessvane
