#pragma once
// The benchmarks' own PDFs, drawn with QPdfWriter and seeded by page number, so that every run
// renders the same pixels.

#include <filesystem>

namespace tessvane::bench_support {

enum class PdfKind {
    // A4, dense single-column text: 8.5 pt serif body on 10.5 pt leading, about 70 lines of
    // 100 characters, a bold heading every 8 to 21 lines, a page number at the foot.
    Text,
    // A4, six gradient bands, a hairline grid, 260 rectangles, ellipses, stars and Bézier
    // blobs (solid, semi-transparent or gradient fills) and three 400-point polylines.
    Vector,
};

// "text" or "vector".
const char* pdf_kind_name(PdfKind kind);

// Writes an A4 PDF of `pages` pages of one kind; the file appears only when complete. Starts
// the Qt application if there is none.
void write_pdf(const std::filesystem::path& path, PdfKind kind, int pages);

// The PDF of that kind and page count in `folder`, written there the first time it is asked for
// (with a line on stderr) and reused after that. The file name carries a version that changes
// when the drawings do.
std::filesystem::path generated_pdf(const std::filesystem::path& folder, PdfKind kind, int pages);

} // namespace tessvane::bench_support
