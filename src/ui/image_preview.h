#pragma once
// Looking at a document's long images from the window: a preview of bounded size decoded off the
// interface thread, shown scaled to the dialog's width, opened in the desktop's image viewer on a
// double click.
//
// Memory bound: a preview holds at most preview_pixel_budget pixels (4 bytes each: 64 MiB), and
// the dialog keeps one preview and decodes one part at a time. A part of any height never exists
// at full size in memory: the PNG decoder scales while it reads, one source row at a time (the
// preview plus one row); JPEG is read in bands of at most preview_band_pixels source pixels
// (16 MiB), each scaled into its rows of the preview. WebP, which its decoder reads whole, has at
// most 16,383 rows a part. Parts wider than preview_max_width, or so tall that width times height
// passes the budget, are decoded narrower; the dialog then scales the preview up to its width.

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tessvane::ui {

inline constexpr int preview_max_width = 1600;
inline constexpr std::int64_t preview_pixel_budget = std::int64_t{16} * 1024 * 1024;
inline constexpr std::int64_t preview_band_pixels = std::int64_t{4} * 1024 * 1024;

// The size a preview of an image of `source` size is decoded at: the source's aspect ratio, at
// most preview_max_width wide and at most preview_pixel_budget pixels, never larger than the
// source, at least one pixel each way. Invalid for an empty source.
QSize preview_size(QSize source);

// Decodes the image at `path` at its preview_size (see the memory bound above). A null image
// when the file cannot be read. Safe on any thread.
QImage read_preview(const QString& path);

// The preview image, painted scaled to the widget's width; double click asks to open the file.
class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);
    // The picture to show and the full size of the file it stands for; a null image shows
    // `message` instead.
    void show_image(const QImage& image, QSize full, const QString& message = {});
    const QImage& image() const { return image_; }
    QSize full_size() const { return full_; }
    // The height that shows the image at `width` without distortion.
    int height_for(int width) const;

signals:
    void open_requested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage image_;
    QSize full_;
    QString message_;
};

// The images of one document, one part at a time, each decoded off the interface thread.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `open_file` opens a path in the desktop's image viewer (the window's desktop seam).
    PreviewDialog(std::function<void(const QString&)> open_file, QWidget* parent = nullptr);
    ~PreviewDialog() override;
    // Shows the parts `paths` (in order), starting with the first.
    void show_images(const QStringList& paths);
    // Shows part `index` of the current list.
    void show_part(int index);
    QString current_path() const { return current_; }
    // False while a part is being decoded.
    bool ready() const { return !watcher_.isRunning(); }
    PreviewCanvas* canvas() const { return canvas_; }
    QScrollArea* scroll_area() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_canvas();
    void decode_current();
    void decoded();

    std::function<void(const QString&)> open_file_;
    QStringList paths_;
    QString current_;
    QComboBox* parts_ = nullptr;
    QLabel* parts_label_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* open_button_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PreviewCanvas* canvas_ = nullptr;
    QFutureWatcher<QImage> watcher_;
    QString decoding_;    // the part the running or last decode reads
    QSize decoding_full_; // its full size
};

} // namespace tessvane::ui
