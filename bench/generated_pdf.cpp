/*
 * Draws the benchmark PDFs and keeps them in a folder for reuse. generated_pdf turns kind, page
 * count and generator_version into a file name and calls write_pdf only when that file is missing.
 * write_pdf gives each page a fresh XorShift and hands it to one of the two page painters, which
 * take their random choices from it. The order of draws is therefore part of the drawing: an
 * added, removed or moved draw changes what follows it on that page.
 */
#include "generated_pdf.h"

#include "bench_support.h"

#include "platform/qt_application.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace tessvane::bench_support {

namespace {

// QPdfWriter at 720 dpi: ten device units per PDF point.
constexpr double dots_per_pt = 10.0;
constexpr double a4_width_pt = 595.0;
constexpr double a4_height_pt = 842.0;
// Bumped whenever the drawings change, so cached files of an older kind are not reused.
constexpr int generator_version = 2;

// The pages' own generator (xorshift): the cached documents depend on its sequence.
class XorShift {
public:
    // Zero would stay zero through every shift and xor, so it is replaced by 1.
    explicit XorShift(std::uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Divides by 2^32, so the result can be 0 but never reaches 1; below(n) relies on this to stay
    // within 0 to n - 1.
    double unit() { return next() / 4294967296.0; }
    double range(double low, double high) { return low + (high - low) * unit(); }
    int below(int n) { return static_cast<int>(unit() * n); }

private:
    std::uint32_t state_;
};

// Positions matter: body text draws from the whole table, headings only from indexes 24 to 71,
// "strip" to "ornament". Entries added or removed before that range change what headings can say.
const std::array<const char*, 96> vocabulary = {
    "the",         "of",         "and",        "a",         "to",          "in",
    "is",          "that",       "for",        "it",        "as",          "with",
    "was",         "on",         "be",         "by",        "this",        "are",
    "from",        "or",         "which",      "an",        "but",         "not",
    "strip",       "page",       "document",   "render",    "encoder",     "buffer",
    "compression", "thread",     "measure",    "pixel",     "column",      "margin",
    "paragraph",   "sequence",   "throughput", "latency",   "memory",      "budget",
    "interval",    "boundary",   "continuous", "section",   "reference",   "algorithm",
    "structure",   "manuscript", "quarterly",  "estimate",  "procedure",   "variance",
    "committee",   "agreement",  "northern",   "harbour",   "lantern",     "orchard",
    "mountain",    "river",      "velocity",   "gradient",  "prism",       "archive",
    "ledger",      "caravan",    "meridian",   "threshold", "vocabulary",  "ornament",
    "symmetry",    "parallel",   "consensus",  "framework", "inventory",   "migration",
    "observatory", "prototype",  "hypothesis", "narrative", "integration", "calibration",
    "1998",        "2024",       "42",         "3.14",      "17%",         "(see",
    "below)",      "Table",      "Figure",     "—",         "e.g.",        "i.e."};

QFont pixel_font(const char* family, double size_pt, bool bold) {
    QFont font(family);
    // Sized in device units: 8.5 pt becomes 85 pixels at ten units per point. Qt takes whole
    // pixels, hence the rounding.
    font.setPixelSize(static_cast<int>(std::lround(size_pt * dots_per_pt)));
    font.setBold(bold);
    return font;
}

// Dense single-column text: 8.5 pt serif body on 10.5 pt leading, a bold heading every
// paragraph or so, a page number at the foot: about 70 lines of 100 characters.
void draw_text_page(QPainter& painter, int number, XorShift& rng) {
    const QFont body = pixel_font("DejaVu Serif", 8.5, false);
    const QFont heading = pixel_font("DejaVu Sans", 10.5, true);
    const double left = 42 * dots_per_pt;
    const double right = (a4_width_pt - 42) * dots_per_pt;
    const double bottom = (a4_height_pt - 48) * dots_per_pt;
    const double leading = 10.5 * dots_per_pt;
    const QFontMetricsF body_metrics(body, painter.device());
    const double space = body_metrics.horizontalAdvance(QStringLiteral(" "));

    painter.setPen(Qt::black);
    double y = 52 * dots_per_pt;
    int section = 1;
    bool capital = true;
    while (y < bottom) {
        painter.setFont(heading);
        painter.drawText(QPointF(left, y), QString("%1.%2 %3 %4 of the %5")
                                               .arg(number)
                                               .arg(section++)
                                               .arg(vocabulary[24 + rng.below(48)])
                                               .arg(vocabulary[24 + rng.below(48)])
                                               .arg(vocabulary[24 + rng.below(48)]));
        y += leading * 1.4;
        painter.setFont(body);
        const int lines = 8 + rng.below(14);
        // The bottom is tested before each line, so the last paragraph may be cut short, or its
        // heading may stand alone.
        for (int line = 0; line < lines && y < bottom; ++line, y += leading) {
            QString text;
            double x = 0;
            // The last planned line of a paragraph is filled to between 30 and 90 % only: a factor
            // of 0.5 leaves 2555 of the 5110 units.
            const double room =
                line + 1 == lines ? (right - left) * rng.range(0.3, 0.9) : right - left;
            for (;;) {
                QString word =
                    QString::fromUtf8(vocabulary[rng.below(static_cast<int>(vocabulary.size()))]);
                if (capital) {
                    word[0] = word[0].toUpper();
                    capital = false;
                }
                // About one word in ten gets a mark, a comma in a third of the cases. The mark is
                // added before the width is measured, and a full stop gives the next word a
                // capital.
                if (rng.below(10) == 0) {
                    word += rng.below(3) == 0 ? ',' : '.';
                    capital = word.endsWith('.');
                }
                const double advance = body_metrics.horizontalAdvance(word);
                // The first word that does not fit ends the line and is dropped, not carried over
                // to the next.
                if (x + advance > room) {
                    break;
                }
                text += word;
                text += ' ';
                x += advance + space;
            }
            painter.drawText(QPointF(left, y), text);
        }
        y += leading * 0.8;
    }
    painter.setFont(pixel_font("DejaVu Sans", 8, false));
    painter.drawText(
        QRectF(0, (a4_height_pt - 34) * dots_per_pt, a4_width_pt * dots_per_pt, 14 * dots_per_pt),
        Qt::AlignHCenter | Qt::AlignTop, QString("— %1 —").arg(number));
}

QColor random_colour(XorShift& rng, int alpha = 255) {
    return QColor::fromHsv(rng.below(360), 80 + rng.below(160), 120 + rng.below(130), alpha);
}

QBrush random_brush(XorShift& rng, const QRectF& box) {
    // Of ten picks, 0 and 1 give a linear gradient, 2 and 3 a radial one, 4 and 5 a flat colour at
    // alpha 150, and 6 to 9 a solid one. The gradients use page coordinates, so box must be the
    // box of the shape that is then painted.
    const int pick = rng.below(10);
    if (pick < 2) {
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, random_colour(rng));
        g.setColorAt(1, random_colour(rng));
        return QBrush(g);
    }
    if (pick < 4) {
        QRadialGradient g(box.center(), box.width() / 2);
        g.setColorAt(0, random_colour(rng));
        g.setColorAt(1, random_colour(rng));
        return QBrush(g);
    }
    return QBrush(random_colour(rng, pick < 6 ? 150 : 255));
}

// Many filled and stroked shapes: gradient bands, a hairline grid, 260 rectangles, ellipses,
// stars and Bézier blobs (solid, semi-transparent or gradient fills) and three long polylines.
void draw_vector_page(QPainter& painter, int number, XorShift& rng) {
    const double w = a4_width_pt * dots_per_pt;
    const double h = a4_height_pt * dots_per_pt;
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Painting order is stacking order: the opaque bands cover the whole page first, and the grid,
    // shapes, lines and label follow on top.
    for (int band = 0; band < 6; ++band) {
        const QRectF box(0, band * h / 6, w, h / 6);
        QLinearGradient g(box.topLeft(), box.topRight());
        g.setColorAt(0, random_colour(rng));
        g.setColorAt(0.5, QColor(250, 250, 250));
        g.setColorAt(1, random_colour(rng));
        painter.fillRect(box, g);
    }
    painter.setPen(QPen(QColor(90, 100, 120), 0.3 * dots_per_pt));
    // Starting at 12 and stopping short of the edge gives 49 vertical lines, the last at 588 pt,
    // and 70 horizontal ones, the last at 840 pt.
    for (double x = 12; x < a4_width_pt; x += 12) {
        painter.drawLine(QPointF(x * dots_per_pt, 0), QPointF(x * dots_per_pt, h));
    }
    for (double y = 12; y < a4_height_pt; y += 12) {
        painter.drawLine(QPointF(0, y * dots_per_pt), QPointF(w, y * dots_per_pt));
    }

    for (int i = 0; i < 260; ++i) {
        const double size = rng.range(12, 90) * dots_per_pt;
        const QRectF box(rng.range(-20, a4_width_pt - 20) * dots_per_pt,
                         rng.range(-20, a4_height_pt - 20) * dots_per_pt, size,
                         size * rng.range(0.5, 1.5));
        painter.setBrush(random_brush(rng, box));
        painter.setPen(QPen(random_colour(rng), rng.range(0.4, 2.5) * dots_per_pt));
        switch (rng.below(4)) {
        case 0:
            painter.drawRect(box);
            break;
        case 1:
            painter.drawEllipse(box);
            break;
        case 2: {
            QPolygonF star;
            const int points = 5 + rng.below(4);
            // Outer and inner corners alternate: 5 points make 10 corners, 36 degrees apart. Both
            // radii come from the width, so the box's height does not stretch the star.
            for (int k = 0; k < 2 * points; ++k) {
                const double angle = k * std::numbers::pi / points;
                const double radius = (k % 2 == 0 ? 0.5 : 0.22) * box.width();
                star << box.center() + QPointF(radius * std::cos(angle), radius * std::sin(angle));
            }
            painter.drawPolygon(star);
            break;
        }
        default: {
            QPainterPath blob(box.topLeft());
            blob.cubicTo(box.topRight(), box.bottomRight() + QPointF(size / 3, 0),
                         box.bottomLeft());
            blob.cubicTo(box.bottomLeft() - QPointF(size / 2, 0), box.center(), box.topLeft());
            painter.drawPath(blob);
            break;
        }
        }
    }

    painter.setBrush(Qt::NoBrush);
    for (int series = 0; series < 3; ++series) {
        QPolygonF line;
        double value = rng.range(0.3, 0.7);
        for (int k = 0; k <= 400; ++k) {
            // A random walk in steps of at most 0.03. The clamp keeps the line between 593 pt
            // (value 0.95) and 791 pt (value 0.05) from the top, since y grows downwards.
            value = std::clamp(value + rng.range(-0.03, 0.03), 0.05, 0.95);
            line << QPointF((30 + k * 535.0 / 400) * dots_per_pt,
                            (a4_height_pt - 40 - value * 220) * dots_per_pt);
        }
        painter.setPen(QPen(random_colour(rng), 1.2 * dots_per_pt));
        painter.drawPolyline(line);
    }
    painter.setPen(Qt::black);
    painter.setFont(pixel_font("DejaVu Sans", 9, true));
    painter.drawText(QPointF(30 * dots_per_pt, 24 * dots_per_pt), QString("Plate %1").arg(number));
}

} // namespace

const char* pdf_kind_name(PdfKind kind) {
    return kind == PdfKind::Text ? "text" : "vector";
}

// Writes an A4 PDF of `pages` pages of one kind with QPdfWriter; the file appears only when
// complete.
void write_pdf(const fs::path& path, PdfKind kind, int pages) {
    ensure_qt_application();
    // Placed beside the target so that the final rename stays within one folder. After an
    // exception the partial file may remain, but it never has the final name.
    const fs::path partial = path.string() + ".part";
    {
        // The enclosing block ends before the rename so that the writer is destroyed first;
        // painter, declared after it, goes before the device it paints on.
        QPdfWriter writer(QString::fromStdString(partial.string()));
        // Must agree with dots_per_pt: 720 / 72 = 10 units per point.
        writer.setResolution(720);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("tessvane-render-bench"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw std::runtime_error("cannot write " + partial.string());
        }
        for (int i = 0; i < pages; ++i) {
            if (i > 0) {
                writer.newPage();
            }
            // The seed depends on the page and kind, not on the page count, so page 3 is drawn
            // alike in a 5-page and a 50-page file. The unsigned product may wrap, which is well
            // defined.
            XorShift rng(0x9E3779B9u * static_cast<std::uint32_t>(i + 1) +
                         (kind == PdfKind::Text ? 17u : 91u));
            // Pen, font, brush and antialiasing set by one page must not reach the next.
            painter.save();
            if (kind == PdfKind::Text) {
                draw_text_page(painter, i + 1, rng);
            } else {
                draw_vector_page(painter, i + 1, rng);
            }
            painter.restore();
        }
        if (!painter.end()) {
            throw std::runtime_error("cannot finish " + partial.string());
        }
    }
    fs::rename(partial, path);
}

fs::path generated_pdf(const fs::path& folder, PdfKind kind, int pages) {
    // For example "text-20p-v2.pdf" for 20 text pages.
    fs::path path = folder / (std::string(pdf_kind_name(kind)) + "-" + std::to_string(pages) +
                              "p-v" + std::to_string(generator_version) + ".pdf");
    // Existence is the only test; this works because write_pdf gives a file its final name once it
    // is complete.
    if (!fs::exists(path)) {
        std::fprintf(stderr, "generating %s ...\n", path.filename().c_str());
        const auto started = Clock::now();
        write_pdf(path, kind, pages);
        std::fprintf(stderr, "  %.1f s, %.1f MB\n", seconds_since(started),
                     static_cast<double>(fs::file_size(path)) / 1e6);
    }
    return path;
}

} // namespace tessvane::bench_support
