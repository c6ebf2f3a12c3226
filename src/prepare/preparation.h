#pragma once
// Preparers turn sources that are not PDF-like into a PDF at `target` in the job's work
// directory. Each returns the path of the PDF to open, sets the context's method label, tests
// for a stop itself, and fails with its own message when it cannot produce the PDF.

#include "model/job_context.h"

#include <filesystem>

namespace tessvane {

std::filesystem::path text_to_pdf(const std::filesystem::path& source,
                                   const std::filesystem::path& target, JobContext& context);
std::filesystem::path html_to_pdf(const std::filesystem::path& source,
                                  const std::filesystem::path& target, JobContext& context);
std::filesystem::path office_to_pdf(const std::filesystem::path& source,
                                    const std::filesystem::path& target, JobContext& context);

} // namespace tessvane
