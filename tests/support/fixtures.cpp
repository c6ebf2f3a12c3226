/*
 * Makes PDFs with known content, encrypts them, and provides the pixels that tests compare renders
 * with. The reference image is built from whole-page MuPDF renders, while output files are decoded
 * by libwebp or Qt, and both end up as packed Pixels that can be stacked and compared. MuPDF
 * reports errors by long jumps, so its calls sit in small functions that turn a failure into a
 * null or a flag, and a C++ exception is thrown only once the context is gone.
 */
#include "support/fixtures.h"

#include "platform/qt_application.h"
#include "render/document_job.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <cstring>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <stdexcept>
#include <webp/decode.h>

namespace tessvane::test {

namespace {

// Gradients with noise from a generator with a fixed seed, so repeated calls with one size give
// identical pixels. The noise is 0 to 31 and the mask wraps sums above 255: at x = 299 of 300 the
// red base is 254, and noise 31 turns it into 29, a hard edge inside a smooth gradient.
QImage photo_image(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) & 31);
            image.setPixel(x, y,
                           qRgb((x * 255 / w + noise) & 255, (y * 255 / h) & 255,
                                ((x + y) * 3 + noise) & 255));
        }
    }
    return image;
}

void draw_page(QPainter& painter, const PageSpec& page, int number, double dots_per_pt) {
    const double w = page.width_pt * dots_per_pt;
    const double h = page.height_pt * dots_per_pt;
    switch (page.content) {
    case PageContent::Blank:
        break;
    case PageContent::Text: {
        QFont font("DejaVu Sans");
        font.setPixelSize(static_cast<int>(14 * dots_per_pt));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double line = 18 * dots_per_pt;
        int n = 0;
        // Baselines run from 40 points down in steps of 18 and stop 20 points above the bottom
        // edge. An 842-point page gets 44 lines, numbered 0 to 43, the last at 814.
        for (double y = 40 * dots_per_pt; y < h - 20 * dots_per_pt; y += line, ++n) {
            painter.drawText(QPointF(30 * dots_per_pt, y),
                             QString("Page %1 line %2: The quick brown fox jumps over the lazy dog")
                                 .arg(number)
                                 .arg(n));
        }
        break;
    }
    case PageContent::Vector: {
        for (int i = 0; i < 40; ++i) {
            painter.setPen(QPen(QColor::fromHsv((i * 37) % 360, 200, 200), 2 * dots_per_pt));
            painter.setBrush(QColor::fromHsv((i * 53) % 360, 120, 240, 255));
            // The remainder scatters the shapes without random numbers and leaves 60 points for
            // their size, on pages larger than that both ways. On a 595-point page, shape 12
            // starts at 564 mod 535 = 29 points.
            const double x = std::fmod(i * 47.0, page.width_pt - 60) * dots_per_pt;
            const double y = std::fmod(i * 91.0, page.height_pt - 60) * dots_per_pt;
            if (i % 2 == 0) {
                painter.drawEllipse(QRectF(x, y, 50 * dots_per_pt, 35 * dots_per_pt));
            } else {
                painter.drawRect(QRectF(x, y, 45 * dots_per_pt, 25 * dots_per_pt));
            }
        }
        painter.setPen(QPen(Qt::black, 1 * dots_per_pt));
        for (double gx = 20; gx < page.width_pt; gx += 60) {
            painter.drawLine(QPointF(gx * dots_per_pt, 0), QPointF(gx * dots_per_pt, h));
        }
        for (double gy = 20; gy < page.height_pt; gy += 23) {
            painter.drawLine(QPointF(0, gy * dots_per_pt), QPointF(w, gy * dots_per_pt));
        }
        break;
    }
    case PageContent::Diagonals: {
        for (int i = 0; i < 24; ++i) {
            painter.setPen(QPen(QColor::fromHsv((i * 37) % 360, 200, 200), 2 * dots_per_pt));
            const double y = std::fmod(i * 91.0, page.height_pt) * dots_per_pt;
            // The ends mirror each other about the page centre, so these strokes all cross there,
            // at differing slopes.
            painter.drawLine(QPointF(0, y), QPointF(w, h - y));
        }
        break;
    }
    case PageContent::Photo: {
        painter.drawImage(
            QRectF(20 * dots_per_pt, 20 * dots_per_pt, w - 40 * dots_per_pt, h - 40 * dots_per_pt),
            photo_image(300, 400));
        break;
    }
    }
}

} // namespace

void make_pdf(const std::filesystem::path& path, const std::vector<PageSpec>& pages) {
    ensure_qt_application();
    QPdfWriter writer(QString::fromStdString(path.string()));
    // 720 dots per inch over 72 points per inch gives the 10 dots per point used below; the two
    // must change together, or drawings no longer fit their pages.
    writer.setResolution(720);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const double dots_per_pt = 10.0;
    QPainter painter;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& p = pages[i];
        // Size and margins are set before the page is begun, by begin() for the first and
        // newPage() for later ones, since a page already started keeps its layout.
        writer.setPageSize(QPageSize(QSizeF(p.width_pt, p.height_pt), QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (i == 0) {
            if (!painter.begin(&writer)) {
                throw std::runtime_error("cannot write test PDF");
            }
        } else {
            writer.newPage();
        }
        draw_page(painter, p, static_cast<int>(i + 1), dots_per_pt);
    }
    painter.end();
}

void encrypt_pdf(const std::filesystem::path& source, const std::filesystem::path& target,
                 const std::string& user_password, const std::string& owner_password) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    bool ok = true;
    pdf_document* doc = nullptr;
    // Variables changed inside fz_try and read after a jump need fz_var, or they may hold stale
    // register values.
    fz_var(doc);
    fz_var(ok);
    fz_try(ctx) {
        doc = pdf_open_document(ctx, source.c_str());
        pdf_write_options opts = pdf_default_write_options;
        opts.do_encrypt = PDF_ENCRYPT_AES_256;
        opts.permissions = -1;
        // Copies at most one byte less than the field holds, so a longer password is cut and the
        // last byte stays as the default options set it.
        std::strncpy(opts.upwd_utf8, user_password.c_str(), sizeof opts.upwd_utf8 - 1);
        std::strncpy(opts.opwd_utf8, owner_password.c_str(), sizeof opts.opwd_utf8 - 1);
        pdf_save_document(ctx, doc, target.c_str(), &opts);
    }
    fz_always(ctx) {
        pdf_drop_document(ctx, doc);
    }
    fz_catch(ctx) {
        ok = false;
    }
    fz_drop_context(ctx);
    // Thrown here and not in fz_catch, so that the document and the context have been released
    // first.
    if (!ok) {
        throw std::runtime_error("cannot encrypt test PDF");
    }
}

namespace {

// Whole page `i` at the page's scale, or null. Only MuPDF calls inside the jump frame.
fz_pixmap* whole_page(fz_context* ctx, fz_document* doc, int i, const Options* o) {
    fz_pixmap* pix = nullptr;
    fz_page* page = nullptr;
    fz_var(pix);
    fz_var(page);
    fz_try(ctx) {
        page = fz_load_page(ctx, doc, i);
        const fz_rect r = fz_bound_page(ctx, page);
        // Sizing by width fits the page to the wanted pixels: 600 pixels over 400 points is 1.5.
        // Otherwise dpi decides, with 144 giving 2.
        const float scale =
            o->sizing == "width" ? float(o->width) / (r.x1 - r.x0) : float(o->dpi) / 72.0f;
        // The final 0 asks for no alpha, so a pixel is three bytes, as the caller's row copies
        // assume.
        pix = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
    }
    fz_always(ctx) {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        pix = nullptr;
    }
    return pix;
}

fz_document* open_doc(fz_context* ctx, const char* name, int* count) {
    fz_document* doc = nullptr;
    fz_var(doc);
    fz_try(ctx) {
        doc = fz_open_document(ctx, name);
        *count = fz_count_pages(ctx, doc);
    }
    fz_catch(ctx) {
        // Counting pages can fail after the open has succeeded, so a live document may have to be
        // dropped here.
        fz_drop_document(ctx, doc);
        doc = nullptr;
    }
    return doc;
}

} // namespace

Pixels reference_long_image(const std::filesystem::path& pdf, const Options& o) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    // Needed before open_doc, because fz_open_document picks a format from the registered
    // handlers.
    fz_register_document_handlers(ctx);
    int count = 0;
    fz_document* doc = open_doc(ctx, pdf.c_str(), &count);
    std::vector<Pixels> pages;
    bool ok = doc != nullptr;
    for (int i = 0; ok && i < count; ++i) {
        fz_pixmap* pix = whole_page(ctx, doc, i, &o);
        if (pix == nullptr) {
            ok = false;
            break;
        }
        Pixels p;
        p.width = pix->w;
        p.height = pix->h;
        p.rgb.resize(std::size_t(p.width) * p.height * 3);
        // Copied row by row because the pixmap's stride may be wider than its packed pixels.
        for (int y = 0; y < p.height; ++y) {
            std::memcpy(p.rgb.data() + std::size_t(y) * p.width * 3,
                        pix->samples + std::size_t(y) * pix->stride, std::size_t(p.width) * 3);
        }
        fz_drop_pixmap(ctx, pix);
        pages.push_back(std::move(p));
    }
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    if (!ok) {
        throw std::runtime_error("reference render failed");
    }

    const Rgb bg = parse_colour(o.background);
    int widest = 0;
    // Gaps lie between pages only: two pages of 900 rows with padding 10 and gap 7 make 20 + 7 +
    // 1800 = 1827 rows.
    int total = 2 * o.padding + o.gap * (int(pages.size()) - 1);
    for (const auto& p : pages) {
        widest = std::max(widest, p.width);
        total += p.height;
    }
    Pixels out;
    out.width = widest + 2 * o.padding;
    out.height = total;
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    // The whole canvas gets the background first; padding, gaps and the sides of narrower pages
    // are simply what the page copies leave uncovered.
    for (std::size_t i = 0; i < out.rgb.size(); i += 3) {
        out.rgb[i] = bg.r;
        out.rgb[i + 1] = bg.g;
        out.rgb[i + 2] = bg.b;
    }
    int y = o.padding;
    for (const auto& p : pages) {
        // An odd spare pixel goes to the right: a 501-pixel page in a 620-pixel image has 59 on
        // its left and 60 on its right.
        const int x = (out.width - p.width) / 2;
        for (int r = 0; r < p.height; ++r) {
            std::memcpy(out.rgb.data() + (std::size_t(y + r) * out.width + x) * 3, p.row(r),
                        std::size_t(p.width) * 3);
        }
        y += p.height + o.gap;
    }
    return out;
}

Pixels decode_image(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.string());
    }
    const QByteArray bytes = file.readAll();
    Pixels p;
    // The format is told from the leading bytes, whatever the file is called.
    if (bytes.startsWith("RIFF")) {
        int w = 0, h = 0;
        std::uint8_t* rgb = WebPDecodeRGB(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          std::size_t(bytes.size()), &w, &h);
        if (rgb == nullptr) {
            throw std::runtime_error("cannot decode WebP " + path.string());
        }
        p.width = w;
        p.height = h;
        // The decoded buffer belongs to libwebp, so it is copied and then released with WebPFree.
        p.rgb.assign(rgb, rgb + std::size_t(w) * h * 3);
        WebPFree(rgb);
        return p;
    }
    QImage image;
    if (!image.loadFromData(bytes)) {
        throw std::runtime_error("cannot decode " + path.string());
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    p.width = image.width();
    p.height = image.height();
    p.rgb.resize(std::size_t(p.width) * p.height * 3);
    // QImage pads its rows to four bytes: 301 pixels take 904 bytes, not 903, so one copy of the
    // whole block would skew the picture.
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(p.rgb.data() + std::size_t(y) * p.width * 3, image.constScanLine(y),
                    std::size_t(p.width) * 3);
    }
    return p;
}

Pixels stack(const std::vector<Pixels>& parts) {
    Pixels out;
    for (const auto& p : parts) {
        // The first part with a width sets it for the rest. Equal widths let packed rows be
        // appended directly, and an empty list gives a 0 × 0 image.
        if (out.width == 0) {
            out.width = p.width;
        }
        if (p.width != out.width) {
            throw std::runtime_error("parts differ in width");
        }
        out.height += p.height;
        out.rgb.insert(out.rgb.end(), p.rgb.begin(), p.rgb.end());
    }
    return out;
}

double mean_difference(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height) {
        // A size mismatch gives a huge value, so a test for a small difference fails and the loop
        // below cannot run past the shorter buffer.
        return 1e9;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    }
    // Averaged over channel values, not pixels: one pixel differing by 6 in green alone gives 6 /
    // 3 = 2. Two empty images count as equal, avoiding 0 / 0.
    return a.rgb.empty() ? 0 : sum / double(a.rgb.size());
}

} // namespace tessvane::test
