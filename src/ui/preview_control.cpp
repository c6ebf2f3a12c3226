// The preview of converted images from the window: the images of the last document, those of a
// document chosen in the log, and the links of the log, all through the desktop seam.

#include "base/texts.h"
#include "ui/image_preview.h"
#include "ui/main_window.h"
#include "ui/run_rules.h"

#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace tessvane::ui {

QStringList MainWindow::last_images() const {
    const std::lock_guard guard(document_images->lock);
    const auto& documents = document_images->documents;
    if (documents.size() <= run_first_document) {
        return {};
    }
    return documents.back();
}

QStringList MainWindow::images_of(const QString& first) const {
    const std::lock_guard guard(document_images->lock);
    const auto& documents = document_images->documents;
    for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
        if (!it->isEmpty() && it->front() == first) {
            return *it;
        }
    }
    return {first};
}

void MainWindow::open_preview(const QStringList& images) {
    if (images.isEmpty()) {
        return;
    }
    if (preview_dialog == nullptr) {
        preview_dialog = new PreviewDialog(
            [this](const QString& path) { desktop_->open_url(QUrl::fromLocalFile(path)); }, this);
        const QSize screen = available_screen_();
        preview_dialog->resize(std::min(1100, screen.width() * 3 / 4), screen.height() * 7 / 8);
    }
    preview_dialog->show_images(images);
    preview_dialog->show();
    preview_dialog->raise();
    preview_dialog->activateWindow();
}

void MainWindow::open_log_link(const QUrl& url) {
    const QString preview = preview_path(url);
    if (!preview.isEmpty()) {
        open_preview(images_of(preview));
        return;
    }
    if (!desktop_->open_url(url)) {
        notify_input(qtext(Texts::tr("无法打开：%1"), url.toLocalFile()));
    }
}

} // namespace tessvane::ui
