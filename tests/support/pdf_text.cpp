/*
 * Extracts the text of a PDF with MuPDF and regroups it by baseline, so that tests can compare
 * what stands on a line. read_pdf_text owns the context and the document; for each page it calls
 * page_text and has collect copy the result into plain C++ values before the MuPDF page is
 * dropped. MuPDF signals errors by long jumps, so most of its calls that can fail sit in small
 * functions without C++ objects and hand back a message. as_named_in_pdf prepares expected text
 * for comparison with PDFs written by Qt.
 */
#include "support/pdf_text.h"

#include "platform/utf8_path.h"

#include <QFont>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <mupdf/fitz.h>
#include <stdexcept>
#include <unordered_map>

namespace tessvane::test {

namespace {

// Result of open_document. A null `doc` means failure, with the reason in `error`; otherwise the
// caller must drop the document. The message is a plain array, so a long jump has no destructor to
// skip.
struct Opened {
    fz_document* doc = nullptr;
    int count = 0;
    char error[256] = {};
};

// Only MuPDF calls inside the jump frames; failures come back as a message.
void open_document(fz_context* ctx, const char* name, Opened* out) {
    fz_document* doc = nullptr;
    // Keeps `doc` valid across the long jump. Without it the catch block could see the old null
    // and leak the opened document.
    fz_var(doc);
    fz_try(ctx) {
        doc = fz_open_document(ctx, name);
        // Counting can fail after opening worked, so it shares the try block, and the catch block
        // drops the document.
        out->count = fz_count_pages(ctx, doc);
    }
    fz_catch(ctx) {
        fz_drop_document(ctx, doc);
        doc = nullptr;
        fz_strlcpy(out->error, fz_caught_message(ctx), sizeof out->error);
    }
    out->doc = doc;
}

// Returns a page the caller must drop, or null with the reason in `error`.
fz_stext_page* page_text(fz_context* ctx, fz_document* doc, int number, char* error,
                         std::size_t error_size) {
    fz_stext_page* text = nullptr;
    fz_var(text);
    fz_try(ctx) {
        fz_stext_options options{};
        // The flags stop MuPDF from inventing spaces in gaps, and keep whitespace characters and
        // ligatures as the PDF has them.
        options.flags =
            FZ_STEXT_INHIBIT_SPACES | FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_PRESERVE_LIGATURES;
        text = fz_new_stext_page_from_page_number(ctx, doc, number, &options);
    }
    fz_catch(ctx) {
        text = nullptr;
        fz_strlcpy(error, fz_caught_message(ctx), error_size);
    }
    return text;
}

// Puts six bits in each following byte and the rest in the first: U+6587 becomes E6 96 87.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Groups every glyph of the page by baseline (to a hundredth of a point), whatever blocks and
// lines MuPDF made of them.
PdfPage collect(fz_context* ctx, const fz_stext_page* text) {
    PdfPage page;
    page.width = text->mediabox.x1 - text->mediabox.x0;
    page.height = text->mediabox.y1 - text->mediabox.y0;
    std::map<long long, PdfLine> lines;
    for (const fz_stext_block* block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT) {
            continue;
        }
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                // Baselines 71.996 and 72.004 both give key 7200, while 72.006 gives 7201. The map
                // is ordered by this key, so lines come out top to bottom, and columns at the same
                // height share a line.
                const long long key = std::llround(ch->origin.y * 100.0);
                PdfLine& target = lines[key];
                target.y = ch->origin.y;
                target.glyphs.push_back(
                    {static_cast<char32_t>(ch->c), ch->origin.x, fz_font_name(ctx, ch->font)});
            }
        }
    }
    for (auto& [key, line] : lines) {
        // A stable sort keeps glyphs with the same x in MuPDF's order.
        std::stable_sort(line.glyphs.begin(), line.glyphs.end(),
                         [](const PdfGlyph& a, const PdfGlyph& b) { return a.x < b.x; });
        page.lines.push_back(std::move(line));
    }
    return page;
}

} // namespace

std::string PdfLine::text() const {
    std::string out;
    for (const PdfGlyph& g : glyphs) {
        append_utf8(out, g.c);
    }
    return out;
}

std::string as_named_in_pdf(const std::string& text, const std::string& family) {
    const QRawFont font = QRawFont::fromFont(QFont(QString::fromStdString(family)));
    QString all;
    for (char32_t c = 1; c < 0x10000; ++c) {
        // Surrogates become 0 because a high one followed by a low one would be read as a single
        // character. That would shift the glyphs, and glyphs[i] must belong to all[i].
        all += QChar(c >= 0xD800 && c < 0xE000 ? 0 : static_cast<char16_t>(c));
    }
    const QVector<quint32> glyphs = font.glyphIndexesForString(all);
    std::unordered_map<quint32, char32_t> lowest;
    for (int i = 0; i < glyphs.size(); ++i) {
        // Glyph 0 stands for a character the font lacks, and code 0 is the filler from above.
        if (glyphs[i] != 0 && all[i].unicode() != 0) {
            // try_emplace keeps the first entry, and code points rise with i, so the lowest one
            // wins.
            lowest.try_emplace(glyphs[i], all[i].unicode());
        }
    }
    std::string out;
    for (const uint c : QString::fromStdString(text).toUcs4()) {
        const QVector<quint32> glyph = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
        // Glyph 0 was never entered, so a character the font lacks finds nothing and stays as it
        // is.
        const auto found = glyph.size() == 1 ? lowest.find(glyph[0]) : lowest.end();
        append_utf8(out, found != lowest.end() ? found->second : c);
    }
    return out;
}

std::vector<PdfPage> read_pdf_text(const std::filesystem::path& pdf) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        throw std::runtime_error("cannot create a MuPDF context");
    }
    fz_register_document_handlers(ctx);
    Opened opened;
    open_document(ctx, path_utf8(pdf).c_str(), &opened);
    std::vector<PdfPage> pages;
    std::string error = opened.error;
    // The first page that fails ends the loop, and the pages read before it are given up, since
    // the error is thrown below.
    for (int i = 0; opened.doc && error.empty() && i < opened.count; ++i) {
        char message[256] = {};
        fz_stext_page* text = page_text(ctx, opened.doc, i, message, sizeof message);
        if (text == nullptr) {
            error = message;
            break;
        }
        // Copying can throw, for example when memory runs out. The MuPDF handles have no
        // destructors, so they are dropped by hand before the exception goes on.
        try {
            pages.push_back(collect(ctx, text));
        } catch (...) {
            fz_drop_stext_page(ctx, text);
            fz_drop_document(ctx, opened.doc);
            fz_drop_context(ctx);
            throw;
        }
        fz_drop_stext_page(ctx, text);
    }
    fz_drop_document(ctx, opened.doc);
    fz_drop_context(ctx);
    if (!error.empty()) {
        throw std::runtime_error("cannot read " + path_utf8(pdf) + ": " + error);
    }
    return pages;
}

std::string pdf_plain_text(const std::vector<PdfPage>& pages) {
    std::string out;
    for (const PdfPage& page : pages) {
        for (const PdfLine& line : page.lines) {
            const std::string text = line.text();
            if (text.empty()) {
                continue;
            }
            // The separator goes before each line but the first, so there is no trailing newline,
            // and a page break looks like a line break.
            if (!out.empty()) {
                out += '\n';
            }
            out += text;
        }
    }
    return out;
}

} // namespace tessvane::test
