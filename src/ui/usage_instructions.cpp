/*
 * Builds a dialog that shows the guide as read-only rich text above a row of two captioned
 * pictures. The constructor gets its window sizes and the picture side from usage_dialog_layout,
 * then fills the text box from usage_guide_html, which picks the resource by interface language.
 * The texts are read once, during construction, so a dialog that is already open keeps the
 * language it was built with.
 */
#include "ui/usage_instructions.h"

#include "base/interface_translation.h"
#include "base/texts.h"

#include "ui/app_identity.h"
#include "ui/resources.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

// Resources compiled into a static library are registered by hand.
static void register_ui_resources() {
    // Q_INIT_RESOURCE can't be used inside a namespace, which is why this function stands outside
    // tessvane::ui.
    Q_INIT_RESOURCE(ui);
}

namespace tessvane::ui {

UsageDialogLayout usage_dialog_layout(QSize available) {
    const int w = available.width();
    const int h = available.height();
    // For 1366 × 728 available this gives 820 × 678 at first, a minimum of 540 × 410 and a picture
    // side of 112, as 728 is below 750.
    return {QSize(std::min(820, w - 40), std::min(720, h - 50)),
            QSize(std::min(540, w - 40), std::min(410, h - 50)), h < 750 ? 112 : 128};
}

QString usage_guide_html() {
    register_ui_resources();
    QFile file(interface_language() == Language::English
                   ? QStringLiteral(":/tessvane/guide_en.html")
                   : QStringLiteral(":/tessvane/guide.html"));
    if (!file.open(QIODevice::ReadOnly)) {
        // A resource that can't be opened yields an empty string, so the dialog still opens, with
        // an empty guide.
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

UsageInstructions::UsageInstructions(QWidget* parent, QSize available) : QDialog(parent) {
    setWindowTitle(qtext(Texts::tr("使用说明 · %1"), APP_NAME));
    setWindowIcon(QIcon(resource_path(QStringLiteral("icon.ico"))));
    setSizeGripEnabled(true);
    const UsageDialogLayout sizes = usage_dialog_layout(available);
    resize(sizes.initial);
    setMinimumSize(sizes.minimum);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);

    auto* guide = new QTextEdit;
    guide->setObjectName(QStringLiteral("tutorial"));
    guide->setReadOnly(true);
    guide->setToolTip(Texts::tr("完整操作教程，可滚动阅读或选择复制；下方二维码始终显示。"));
    guide->setHtml(usage_guide_html());
    // Only the guide has a stretch factor, so height gained by resizing goes to it and not to the
    // pictures.
    layout->addWidget(guide, 1);

    auto* images = new QHBoxLayout;
    images->setSpacing(20);
    const std::pair<QString, QString> codes[] = {
        {QStringLiteral("dashang.jpg"), Texts::tr("觉得软件不错，打赏一下吧。")},
        {QStringLiteral("haoyou.jpg"), Texts::tr("BUG反馈，程序定制。")},
    };
    for (const auto& [file, caption] : codes) {
        auto* column = new QVBoxLayout;
        column->setSpacing(5);
        auto* image = new QLabel;
        image->setAlignment(Qt::AlignCenter);
        image->setFixedHeight(sizes.image_side);
        const QPixmap pixmap(resource_path(file));
        if (pixmap.isNull()) {
            image->setText(Texts::tr("二维码暂不可用"));
        } else {
            // The picture is fitted into a square without distortion: one of 600 × 800 with side
            // 128 becomes 96 × 128.
            image->setPixmap(pixmap.scaled(sizes.image_side, sizes.image_side, Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
        }
        image->setToolTip(qtext(Texts::tr("使用手机扫码：%1"), caption));
        auto* text = new QLabel(caption);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(image);
        column->addWidget(text);
        images->addLayout(column, 1);
    }
    layout->addLayout(images);
}

} // namespace tessvane::ui
