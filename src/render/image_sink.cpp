/*
 * Spreads the rows of the long image over numbered part files. write() opens a part when none is
 * open, gives it the rows that still fit and finishes it when it is full; blank() takes the same
 * path with a block of background colour. pending_ keeps the path and height of each part until
 * the pipeline reports it complete, and only then is it entered in the outputs table. After the
 * last row, flush() waits for the encoder and records the rest.
 */
#include "render/image_sink.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/digits.h"
#include "model/image_format.h"
#include "model/limits.h"
#include "platform/utf8_path.h"
#include "render/part_writers.h"
#include "store/database.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace tessvane {

std::int64_t part_limit(const Options& options, int width) {
    std::int64_t limit = options.max_height > 0 ? options.max_height : limits::unlimited_part_rows;
    const ImageFormatInfo& format = image_format_of(options);
    // A format without a side limit skips the memory limit too, and keeps only the height limit.
    if (format.max_side > 0) {
        const std::int64_t side = format.max_side;
        if (width > side) {
            throw Error(
                text(Texts::tr("%1 不支持当前图片宽度，请降低宽度或改用 PNG。"), format.text));
        }
        const std::int64_t budget = memory_budget_bytes(options);
        // The rows that fit the budget at this width: 400,000,000 bytes, width 1,000 and 4 bytes
        // per pixel would give 100,000. The floor of 1 keeps a small budget from yielding 0, by
        // which the constructor would divide.
        const std::int64_t memory = std::max<std::int64_t>(
            1, budget / (std::int64_t{width} * limits::canvas_bytes_per_pixel));
        limit = std::min({limit, side, memory});
    }
    return std::min(limit, limits::unlimited_part_rows);
}

std::string ImageSink::part_file_name(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "part_%06d.tmp", n);
    return name;
}

ImageSink::ImageSink(JobContext& context, Database& database, int width, std::int64_t height,
                     const std::filesystem::path& stage, bool threaded)
    : context_(context), database_(database), width_(width), height_(height), stage_(stage),
      background_(parse_colour(context.options.background)),
      pool_(threaded ? &shared_worker_pool() : nullptr),
      pipeline_(threaded && image_format_of(context.options).encoder_thread) {
    limit_ = part_limit(context_.options, width_);
    // Rounded up, so that a remainder gets its own part: 2,500 rows at a limit of 1,000 make 3
    // parts, the last with 500 rows.
    total_parts_ = (height_ + limit_ - 1) / limit_;
    if (total_parts_ > 1) {
        context_.log(text(Texts::tr("长图将分为 %1 张，每张最多 %2 像素高，内容连续保留。"),
                          total_parts_, group_digits(limit_)));
    }
    database_.exec("CREATE TABLE outputs (part INTEGER PRIMARY KEY, name TEXT, height INTEGER)");
}

ImageSink::~ImageSink() {
    close();
}

void ImageSink::start() {
    ++part_;
    part_row_ = 0;
    part_height_ = std::min(limit_, height_ - written_);
    path_ = stage_ / part_file_name(part_);
    open_ = true;
    pending_[part_] = {path_, part_height_};
    // Everything is captured by value. With a thread the factory runs later, when path_ and
    // part_height_ may already describe the next part.
    pipeline_.open(part_, [options = context_.options, path = path_, width = width_,
                           rows = static_cast<int>(part_height_), pool = pool_] {
        return make_part_writer(options, path, width, rows, pool);
    });
}

void ImageSink::write(const RgbView& image, const DeflatedRows* scanlines) {
    int cursor = 0;
    while (cursor < image.height) {
        context_.check();
        if (!open_) {
            start();
        }
        // With 100 rows left in the part, a block of 250 is split into 100 rows here and 150 for
        // the next part.
        const auto n = static_cast<int>(
            std::min<std::int64_t>(image.height - cursor, part_height_ - part_row_));
        // Rows without pixels come as one compressed piece, which cannot be cut.
        if (image.data == nullptr && n != image.height) {
            throw std::logic_error("ImageSink: compressed rows cross a part boundary");
        }
        pipeline_.write(image.rows(cursor, n),
                        cursor == 0 && n == image.height ? scanlines : nullptr);
        part_row_ += n;
        written_ += n;
        cursor += n;
        // start() gives the last part just the rows that remain, so the final row of the image
        // completes it here as well.
        if (part_row_ == part_height_) {
            finish_part();
        }
        context_.progress(0.25 + 0.7 * static_cast<double>(written_) / static_cast<double>(height_),
                          text(Texts::tr("生成长图 · %1%"), written_ * 100 / height_));
    }
}

void ImageSink::blank(std::int64_t rows) {
    while (rows > 0) {
        context_.check();
        const auto n = static_cast<int>(std::min(rows, limits::blank_block_rows));
        // Built at full block height on first use, so that shorter runs later can share it.
        if (blank_block_.width() != width_ || blank_block_.height() < n) {
            blank_block_.reset(width_, static_cast<int>(limits::blank_block_rows), background_);
        }
        write(blank_block_.view().rows(0, n));
        rows -= n;
    }
}

void ImageSink::finish_part() {
    context_.check();
    open_ = false;
    pipeline_.finish(part_);
    // With an encoding thread this often records earlier parts only; the part just queued is
    // picked up by a later call or by flush().
    record_finished();
}

void ImageSink::record_finished() {
    for (int part : pipeline_.take_finished()) {
        auto found = pending_.find(part);
        auto insert = database_.prepare("INSERT INTO outputs VALUES (?, ?, ?)");
        insert.run({std::int64_t{part}, path_utf8(found->second.first), found->second.second});
        pending_.erase(found);
        ++recorded_;
    }
}

void ImageSink::flush() {
    pipeline_.drain();
    record_finished();
}

void ImageSink::close() noexcept {
    pipeline_.abandon();
    open_ = false;
    // Parts the encoder completed before it stopped are whole files: record them.
    try {
        // take_finished() rethrows a stored encoding error when it has no parts to return, and the
        // insert can fail too. Neither may escape from a noexcept function.
        record_finished();
    } catch (...) {
    }
}

} // namespace tessvane
