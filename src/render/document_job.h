#pragma once
// The whole life of one document job: render, publish, and leave the outcome in
// work/"result.json".

#include "model/events.h"
#include "model/office_connection.h"
#include "model/options.h"

#include <filesystem>
#include <string>

namespace tessvane {

struct JobResult;

// Runs the job with `options` (the child reads them with options_from_json) and writes
// "result.json". Every failure of rendering or publication becomes a failed or cancelled record.
// Throws only when the record cannot be written; the caller then ends with a non-zero status.
// Returns the record that was written. `office` names the batch's running LibreOffice, if any.
JobResult document_job(const std::filesystem::path& source, const std::filesystem::path& output,
                       const std::filesystem::path& stage, const std::filesystem::path& work,
                       const Options& options, const CancelSignal& cancel, EventChannel& events,
                       int starting_serial = 1, const OfficeConnection& office = {});

// The failure reason of a document whose job ran out of memory (its ceiling in limits.h).
std::string memory_limit_message();

// The output base name: clean_name of the source stem followed by `suffix`.
std::string output_base_name(const std::filesystem::path& source, const std::string& suffix);

// The extension of the image format's files: ".png", ".jpg" or ".webp".
std::string output_extension(const Options& options);

} // namespace tessvane
