#pragma once
// Renders the selected pages of one document into long-image parts in the staging directory.

#include "model/job_context.h"
#include "store/database.h"

#include <cstdint>
#include <filesystem>

namespace tessvane {

struct RenderResult {
    Database database; // the open job database ("pages.sqlite"); the caller closes it
    int selected_count = 0;
    int canvas_width = 0;
    std::int64_t total_height = 0;
    std::int64_t total_parts = 0;
};

// Prepares a PDF for text, HTML and Office sources, opens the document, plans the selected
// pages into the `pages` table, checks size limits and free space, and renders strip by strip
// into an ImageSink writing into `stage`. Fails with a user-facing Error, or Cancelled on a
// stop. Deletes nothing: finished parts stay in `stage`, listed in `outputs`.
RenderResult render_document(const std::filesystem::path& source,
                             const std::filesystem::path& stage, JobContext& context);

// Rows per rendered strip: 64 bytes of the memory budget per canvas pixel, 16 to 512 rows.
int strip_rows(int memory_mb, int canvas_width);

} // namespace tessvane
