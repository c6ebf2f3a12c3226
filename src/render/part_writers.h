#pragma once
// Part writers for the three output formats.

#include "model/options.h"
#include "render/part_writer.h"
#include "render/worker_pool.h"

#include <filesystem>
#include <memory>

namespace tessvane {

// PNG and JPEG parts are compressed as rows arrive; WebP parts are assembled on a canvas of
// `height` rows filled with `background` and encoded when the part is complete. With a pool,
// PNG parts are compressed on its threads; the other formats do not use it.
std::unique_ptr<PartWriter> make_part_writer(const Options& options,
                                             const std::filesystem::path& path, int width,
                                             int height, WorkerPool* pool = nullptr);

} // namespace tessvane
