// Plain text typeset onto PDF pages with Qt: fixed paper, margins, one font and colour, word
// wrapping and a fixed line pitch. The file is read in bounded pieces; the last visual line of a
// piece that ends inside a line is laid out again with the next piece, so a long line wraps as
// one paragraph while memory stays at one piece and one line.

#include "base/errors.h"
#include "base/texts.h"
#include "model/paper.h"
#include "platform/utf8_path.h"
#include "prepare/cjk_fonts.h"
#include "prepare/encoding_detection.h"
#include "prepare/preparation.h"
#include "prepare/text_reader.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessvane {

namespace {

constexpr int piece_chars = 8192;       // characters read at a time
constexpr double min_text_width = 40.0; // points
constexpr double progress_ceiling = 0.18;
const char* const text_colour = "#20252b";

const char* const create_failed =
    QT_TRANSLATE_NOOP("Texts", "无法创建文本排版文件，请检查临时目录空间。");
const char* const too_small = QT_TRANSLATE_NOOP("Texts", "纸张可用区域太小，请减小页边距或字号。");
const char* const page_failed =
    QT_TRANSLATE_NOOP("Texts", "文本分页写入失败，可能是磁盘空间不足。");

// The advance of a tab at the start of a line, laid out with tab stops every `distance`.
double first_tab_stop(double distance, const QFont& font, QPaintDevice* device) {
    QTextLayout layout(QString(QLatin1Char('\t')), font, device);
    QTextOption option;
    option.setTabStopDistance(distance);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.cursorToX(1);
}

// The tab stop distance to give a QTextOption so that tabs stop every `wanted` device units.
// QTextLayout scales the distance by the device's resolution over the screen's, in fixed point
// (1/64 unit), so the factor is learnt from one tab and the neighbouring fixed-point distances
// are tried for the one that lands closest.
double tab_stop_distance(double wanted, const QFont& font, QPaintDevice* device) {
    constexpr double probe = 1000.0;
    const double advance = first_tab_stop(probe, font, device);
    if (advance <= 0) {
        return wanted;
    }
    const double estimate = std::round(wanted * probe / advance * 64) / 64;
    double best = estimate;
    double best_error = std::abs(first_tab_stop(estimate, font, device) - wanted);
    for (const double step : {-2.0, -1.0, 1.0, 2.0}) {
        const double candidate = estimate + step / 64;
        const double error = std::abs(first_tab_stop(candidate, font, device) - wanted);
        if (error < best_error) {
            best = candidate;
            best_error = error;
        }
    }
    return best;
}

// One run of the typesetter over an open writer and painter.
class Typesetter {
public:
    Typesetter(QPdfWriter& writer, QPainter& painter, const QFile& file, const QFont& font,
               const QTextOption& option, const JobContext& context, double text_width,
               double text_height, double font_height, double line_height)
        : writer_(writer), painter_(painter), file_(file), font_(font), option_(option),
          context_(context), text_width_(text_width), text_height_(text_height),
          font_height_(font_height), line_height_(line_height) {}

    int page_number() const { return page_number_; }

    // Lays out and draws `text`. For a continuation (the piece ended inside a line of the file)
    // the last visual line is not drawn; its text is returned to go in front of the next piece.
    QString draw_piece(const QString& text, bool continuation) {
        QTextLayout layout(text, font_, &writer_);
        layout.setTextOption(option_);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(text_width_);
        }
        layout.endLayout();

        int count = layout.lineCount();
        QString carry;
        if (continuation && count > 0) {
            --count;
            carry = text.mid(layout.lineAt(count).textStart());
        }
        // An empty line of the file always takes one line pitch.
        const bool blank = count == 0 && text.isEmpty() && !continuation;
        for (int i = 0; i < (blank ? 1 : count); ++i) {
            context_.check();
            if (y_ + font_height_ > text_height_) {
                next_page();
            }
            if (!blank) {
                const QTextLine line = layout.lineAt(i);
                line.draw(&painter_, QPointF(0.0, y_) - line.position());
            }
            y_ += line_height_;
        }
        return carry;
    }

private:
    // Starting a page writes the finished one to the file; a write error surfaces here.
    void next_page() {
        if (!writer_.newPage() || file_.error() != QFileDevice::NoError) {
            throw Error(text(Texts::tr(page_failed)));
        }
        ++page_number_;
        y_ = 0.0;
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    const QFile& file_;
    const QFont& font_;
    const QTextOption& option_;
    const JobContext& context_;
    const double text_width_;
    const double text_height_;
    const double font_height_;
    const double line_height_;
    double y_ = 0.0;
    int page_number_ = 1;
};

} // namespace

std::filesystem::path text_to_pdf(const std::filesystem::path& source,
                                  const std::filesystem::path& target, JobContext& context) {
    const Options& options = context.options;
    const std::string encoding = choose_encoding(source, options.encoding);
    context.log(text(Texts::tr("文本编码：%1；按 %2 排版"), encoding, options.page_size));

    const QString family = resolve_font_family(QString::fromStdString(options.font_family));
    prepare_cjk_fonts(family);
    const auto [page_width_mm, page_height_mm] = page_dimensions(options);

    // The file is ours rather than the writer's so that write errors can be seen. Declared
    // first, it outlives the writer, which outlives the painter: every path out ends the
    // painter (completing the PDF), then releases the writer, then closes the file.
    QFile file(QString::fromStdString(path_utf8(target)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw Error(text(Texts::tr(create_failed)));
    }
    QPdfWriter writer(&file);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(page_width_mm, page_height_mm), QPageSize::Millimeter,
                                 QString(), QPageSize::ExactMatch));
    const double margin = options.margin_mm;
    // Margins larger than the paper are refused and leave no printable area.
    const bool margins_fit =
        writer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&writer)) {
        throw Error(text(Texts::tr(create_failed)));
    }

    const QFont font(family, options.font_size);
    painter.setFont(font);
    painter.setPen(QColor(QString::fromLatin1(text_colour)));
    const QFontMetricsF metrics(font, &writer);
    const double font_height = metrics.height();
    const double line_height = std::max(1.0, font_height * options.line_spacing);
    const double text_width = margins_fit ? writer.width() : 0.0;
    const double text_height = margins_fit ? writer.height() : 0.0;
    if (text_width < min_text_width || text_height < 2 * line_height) {
        painter.end();
        throw Error(text(Texts::tr(too_small)));
    }

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(
        tab_stop_distance(4 * metrics.horizontalAdvance(QLatin1Char(' ')), font, &writer));

    Typesetter typesetter(writer, painter, file, font, option, context, text_width, text_height,
                          font_height, line_height);
    TextReader reader(source, encoding);
    const double size = static_cast<double>(std::max<std::int64_t>(1, reader.size()));
    std::int64_t processed = 0;
    QString carry;
    for (;;) {
        context.check();
        const QString piece = reader.read_piece(piece_chars);
        if (piece.isEmpty()) {
            if (!carry.isEmpty()) {
                typesetter.draw_piece(carry, false);
            }
            break;
        }
        const bool ended = piece.endsWith(QLatin1Char('\n'));
        QString content = carry + (ended ? piece.left(piece.size() - 1) : piece);
        content.remove(QChar(0));
        carry = typesetter.draw_piece(content, !ended);
        processed += piece.size();
        context.progress(
            std::min(progress_ceiling, static_cast<double>(processed) / size * progress_ceiling),
            text(Texts::tr("文本排版 · 第 %1 页"), typesetter.page_number()));
    }

    if (!painter.end() || !file.flush() || file.error() != QFileDevice::NoError) {
        throw Error(text(Texts::tr(page_failed)));
    }
    file.close();
    context.method = text(Texts::tr("文本排版 / %1"), encoding);
    return target;
}

} // namespace tessvane
