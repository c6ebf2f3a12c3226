// The preview of a document's long images: its size rule, the bounded decode, the canvas that
// paints it scaled to its width, and the dialog that decodes each part on a pool thread.

#include "ui/image_preview.h"

#include "base/texts.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace tessvane::ui {

// Finds the largest width allowed by three limits, the source, preview_max_width and the pixel
// budget, then derives the height from it, so the aspect ratio holds up to rounding.
QSize preview_size(QSize source) {
    if (source.width() <= 0 || source.height() <= 0) {
        return {};
    }
    const double aspect = double(source.height()) / double(source.width());
    double width = std::min(source.width(), preview_max_width);
    // width * (width * aspect) <= budget
    width = std::min(width, std::sqrt(double(preview_pixel_budget) / aspect));
    // A 1000 by 200000 source has aspect 200, so the square root allows 289.63 columns: w becomes
    // 289 and h 57800, which is 16,704,200 of the 16,777,216 pixels allowed.
    int w = std::max(1, int(std::floor(width)));
    int h = std::max(1, int(std::floor(w * aspect)));
    // Guards against floating-point rounding that leaves the product over the budget, and stops at
    // one column so the width stays valid.
    while (w > 1 && std::int64_t{w} * h > preview_pixel_budget) {
        --w;
        h = std::max(1, int(std::floor(w * aspect)));
    }
    return {w, std::min(h, source.height())};
}

QImage read_preview(const QString& path) {
    QImageReader reader(path);
    // Orientation data in the file is not applied, so the pixels come out in the same layout as
    // size(), on which the target and the bands rest.
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    const QSize target = preview_size(full);
    // A reader that cannot tell the size returns an invalid one, which preview_size() passes on as
    // invalid, so an unreadable file ends here as a null image.
    if (!target.isValid()) {
        return {};
    }
    if (target == full) {
        return reader.read();
    }
    // PNG scales while it reads its rows; a decoder that cannot clip reads the whole file for
    // every band, so it reads once (WebP, whose parts are at most 16,383 rows).
    if (reader.format() == "png" || !reader.supportsOption(QImageIOHandler::ClipRect)) {
        reader.setScaledSize(target);
        return reader.read();
    }
    // Bands of preview_band_pixels source pixels, each scaled to its rows of the preview.
    QImage preview(target, QImage::Format_RGB32);
    preview.fill(Qt::white);
    QPainter painter(&preview);
    // A source 2000 pixels wide gets bands of 4194304 / 2000 = 2097 rows; the floor of 16 rows
    // takes over above a width of 262144.
    const int band = int(std::max<std::int64_t>(16, preview_band_pixels / full.width()));
    for (int top = 0; top < full.height(); top += band) {
        const int bottom = std::min(full.height(), top + band);
        // Maps a source row to a preview row. The end of one band is the start of the next, so the
        // bands meet without gap or overlap: at 2000 by 30000 the preview is 1057 by 15855, and
        // bands starting at rows 0, 2097 and 4194 land on 0, 1108 and 2216. The product needs 64
        // bits for tall images.
        const auto row = [&](int y) {
            return int(std::int64_t{y} * target.height() / full.height());
        };
        // A band thinner than one preview row can come out at height zero; it is skipped, and its
        // row is filled by a later band that reaches the next row.
        if (row(bottom) <= row(top)) {
            continue;
        }
        QImageReader part(path);
        part.setAutoTransform(false);
        // The clip is in source pixels and the scaled size applies to the clipped part, so it is
        // this band's share of rows, not the whole target height.
        part.setClipRect(QRect(0, top, full.width(), bottom - top));
        part.setScaledSize(QSize(target.width(), row(bottom) - row(top)));
        const QImage image = part.read();
        if (image.isNull()) {
            return {};
        }
        painter.drawImage(0, row(top), image);
    }
    return preview;
}

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("previewCanvas"));
    setAccessibleName(Texts::tr("长图预览"));
    setToolTip(Texts::tr("双击图片，用系统的看图程序打开。"));
    setAutoFillBackground(false);
}

void PreviewCanvas::show_image(const QImage& image, QSize full, const QString& message) {
    image_ = image;
    full_ = full;
    message_ = message;
    update();
}

int PreviewCanvas::height_for(int width) const {
    if (image_.isNull()) {
        return 0;
    }
    // A preview of 289 by 57800 shown 800 wide needs 800 * 57800 / 289 = 160000 rows.
    return int(std::lround(double(width) * image_.height() / image_.width()));
}

void PreviewCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(QStringLiteral("#e9edf2")));
    if (image_.isNull()) {
        painter.setPen(QColor(QStringLiteral("#4a5566")));
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignHCenter | Qt::AlignTop,
                         message_);
        return;
    }
    // Only the exposed rows: the matching band of the preview, scaled to the widget's width.
    const double scale = double(image_.width()) / std::max(1, width());
    // One factor serves both directions because fit_canvas() gives the widget the height from
    // height_for().
    const QRect target = event->rect().intersected(rect());
    const QRectF source(target.x() * scale, target.y() * scale, target.width() * scale,
                        target.height() * scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target), image_, source);
}

void PreviewCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !image_.isNull()) {
        emit open_requested();
    }
}

PreviewDialog::PreviewDialog(std::function<void(const QString&)> open_file, QWidget* parent)
    : QDialog(parent), open_file_(std::move(open_file)) {
    setObjectName(QStringLiteral("previewDialog"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    parts_label_ = new QLabel(Texts::tr("部分"));
    parts_ = new QComboBox;
    parts_->setObjectName(QStringLiteral("previewParts"));
    parts_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    parts_label_->setBuddy(parts_);
    info_ = new QLabel;
    info_->setObjectName(QStringLiteral("previewInfo"));
    open_button_ = new QPushButton(Texts::tr("用看图程序打开"));
    open_button_->setObjectName(QStringLiteral("previewOpen"));
    open_button_->setToolTip(Texts::tr("用系统的看图程序打开这张图片。"));
    top->addWidget(parts_label_);
    top->addWidget(parts_);
    top->addWidget(info_, 1);
    top->addWidget(open_button_);
    layout->addLayout(top);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("previewScroll"));
    // fit_canvas() sets the canvas size itself; a resizable scroll area would override it.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the viewport width, and with it the computed height, does not change when
    // the content grows past the viewport.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas_ = new PreviewCanvas;
    scroll_->setWidget(canvas_);
    scroll_->viewport()->installEventFilter(this);
    scroll_->verticalScrollBar()->setSingleStep(40);
    layout->addWidget(scroll_, 1);

    const auto open_current = [this] {
        if (!current_.isEmpty()) {
            open_file_(current_);
        }
    };
    connect(canvas_, &PreviewCanvas::open_requested, this, open_current);
    connect(open_button_, &QPushButton::clicked, this, open_current);
    // activated comes only from the user's choice, so setCurrentIndex() in show_part() does not
    // call back here.
    connect(parts_, qOverload<int>(&QComboBox::activated), this, &PreviewDialog::show_part);
    connect(&watcher_, &QFutureWatcher<QImage>::finished, this, &PreviewDialog::decoded);
}

PreviewDialog::~PreviewDialog() {
    // A decode still running finishes on its pool thread; its result is dropped.
    watcher_.disconnect(this);
}

void PreviewDialog::show_images(const QStringList& paths) {
    paths_ = paths;
    parts_->clear();
    for (const QString& path : paths) {
        parts_->addItem(QFileInfo(path).fileName(), path);
    }
    const bool several = paths.size() > 1;
    parts_->setVisible(several);
    parts_label_->setVisible(several);
    if (!paths.isEmpty()) {
        show_part(0);
    }
}

void PreviewDialog::show_part(int index) {
    if (index < 0 || index >= paths_.size()) {
        return;
    }
    parts_->setCurrentIndex(index);
    current_ = paths_[index];
    setWindowTitle(qtext(Texts::tr("预览 · %1"), QFileInfo(current_).fileName()));
    info_->setText(Texts::tr("正在准备预览…"));
    canvas_->show_image({}, {}, Texts::tr("正在准备预览…"));
    fit_canvas();
    scroll_->verticalScrollBar()->setValue(0);
    // One decode at a time: a part chosen while another is decoded waits for it (decoded()).
    if (!watcher_.isRunning()) {
        decode_current();
    }
}

void PreviewDialog::decode_current() {
    decoding_ = current_;
    decoding_full_ = QImageReader(decoding_).size();
    // The worker gets its own copy of the path and never touches the dialog, which may be gone
    // before the decode ends.
    const QString path = decoding_;
    watcher_.setFuture(QtConcurrent::run([path] { return read_preview(path); }));
}

void PreviewDialog::decoded() {
    // Parts chosen during a decode are not queued: if A is running while B and then C are chosen,
    // A's result is dropped and only C is decoded.
    if (decoding_ != current_) {
        decode_current();
        return;
    }
    const QImage image = watcher_.result();
    const QString name = QFileInfo(current_).fileName();
    if (image.isNull()) {
        info_->setText(qtext(Texts::tr("无法读取图片：%1"), name));
        canvas_->show_image({}, {}, info_->text());
    } else {
        info_->setText(qtext(Texts::tr("%1 · %2 × %3 像素"), name, decoding_full_.width(),
                             decoding_full_.height()));
        canvas_->show_image(image, decoding_full_);
    }
    fit_canvas();
}

void PreviewDialog::fit_canvas() {
    // With no image the canvas fills the viewport, which gives the message its room.
    const int width = scroll_->viewport()->width();
    const int height =
        canvas_->image().isNull() ? scroll_->viewport()->height() : canvas_->height_for(width);
    canvas_->resize(width, std::max(1, height));
}

bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        fit_canvas();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tessvane::ui
