#pragma once
// One image part being encoded to its file, fed top to bottom.

#include "render/raw_deflate.h"
#include "render/rgb_image.h"

namespace tessvane {

class PartWriter {
public:
    virtual ~PartWriter() = default;
    // Appends rows of the part's full width.
    virtual void write(const RgbView& rows) = 0;
    // Appends rows whose PNG scanlines are already compressed; writers that cannot use them
    // take the pixels.
    virtual void write_deflated(const RgbView& rows, const DeflatedRows& scanlines) {
        (void)scanlines;
        write(rows);
    }
    // Completes the file; fails when it cannot be completed.
    virtual void finish() = 0;
    // Abandons the file as far as it was written. Never throws.
    virtual void close() noexcept = 0;
};

} // namespace tessvane
