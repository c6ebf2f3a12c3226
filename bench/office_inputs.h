#pragma once
// Inputs of tessvane-office-bench: small Office documents made by LibreOffice itself from
// generated text, CSV and flat ODF presentations, and small generated HTML pages.

#include <filesystem>
#include <string>
#include <vector>

namespace tessvane::bench_support {

// Kinds of Office document in one mixed set: 7 DOCX, 7 XLSX and 6 PPTX.
constexpr int office_kinds = 20;

// The 20 kinds, made once by LibreOffice (`soffice`) in `work`/kinds and kept for later runs:
// DOCX from text (a title and 6 or 12 paragraphs of mixed Latin and Chinese: one page or two),
// XLSX from UTF-8 CSV (24 or 60 rows of 5 columns) and PPTX from a flat ODF presentation (2 or 3
// slides, a title and a bullet box each). Throws when LibreOffice made a file not.
std::vector<std::filesystem::path> make_office_kinds(const std::string& soffice,
                                                     const std::filesystem::path& work);

// `count` documents in `folder` (emptied first), cycling through `kinds` so that the kinds
// interleave, each a copy under a name of its own ("007-sheet03.xlsx"); in order of their names.
std::vector<std::filesystem::path> office_set(const std::vector<std::filesystem::path>& kinds,
                                              const std::filesystem::path& folder, int count);

// `count` one-page HTML pages in `folder` ("page01.html", ...): a heading, paragraphs of mixed
// Latin and Chinese text and a small table. Written anew each time.
std::vector<std::filesystem::path> make_html_pages(const std::filesystem::path& folder, int count);

} // namespace tessvane::bench_support
