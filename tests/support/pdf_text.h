#pragma once
// The text of a PDF as MuPDF extracts it: per page, the glyphs grouped by baseline.

#include <filesystem>
#include <string>
#include <vector>

namespace tessvane::test {

struct PdfGlyph {
    char32_t c = 0;
    double x = 0; // origin, points from the page's left edge
    std::string font;
};

// The glyphs on one baseline, left to right.
struct PdfLine {
    double y = 0; // baseline, points from the page's top edge
    std::vector<PdfGlyph> glyphs;
    std::string text() const; // UTF-8
};

struct PdfPage {
    double width = 0; // points
    double height = 0;
    std::vector<PdfLine> lines; // top to bottom
};

// Fails (std::runtime_error with MuPDF's message) when the file cannot be read. Spaces come
// only from space glyphs, none are made up from gaps.
std::vector<PdfPage> read_pdf_text(const std::filesystem::path& pdf);

// `text` (UTF-8) as a PDF written by Qt with the font `family` names it. Qt maps each glyph back
// to the lowest code point below U+10000 that the font draws with that glyph, so where the font
// shares glyphs, a space reads as a tab and some ideographs as radicals (U+2F42 for U+6587,
// U+2ED3 for U+957F). Characters the font lacks are kept.
std::string as_named_in_pdf(const std::string& text, const std::string& family);

// The non-empty lines of every page in order, joined with "\n".
std::string pdf_plain_text(const std::vector<PdfPage>& pages);

} // namespace tessvane::test
