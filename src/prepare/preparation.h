#pragma once
// Preparers turn sources that are not PDF-like into a PDF at `target` in the job's work
// directory. Each returns the path of the PDF to open, sets the context's method label, tests
// for a stop itself, and fails with its own message when it cannot produce the PDF.

#include "model/job_context.h"

#include <filesystem>
#include <string>

namespace tessvane {

// The PDF to render for `source`: a prepared one at "document.pdf" in the work directory for
// text, HTML and Office sources (by the preparer of the source's class), the source itself for
// documents that are opened directly (with the method label "<EXT> 原始排版").
std::filesystem::path prepare_source(const std::filesystem::path& source, JobContext& context);

std::filesystem::path text_to_pdf(const std::filesystem::path& source,
                                  const std::filesystem::path& target, JobContext& context);
// Prints an HTML source through a headless Chromium-family browser. A non-empty
// `forced_encoding` replaces encoding detection (the built-in DOCX route passes "utf-8").
std::filesystem::path html_to_pdf(const std::filesystem::path& source,
                                  const std::filesystem::path& target, JobContext& context,
                                  const std::string& forced_encoding = {});
// Exports a Word-readable document through Microsoft Word's COM automation (Windows only;
// elsewhere it fails with the COM-unavailable message).
std::filesystem::path word_to_pdf(const std::filesystem::path& source,
                                  const std::filesystem::path& target, JobContext& context);
std::filesystem::path office_to_pdf(const std::filesystem::path& source,
                                    const std::filesystem::path& target, JobContext& context);

} // namespace tessvane
