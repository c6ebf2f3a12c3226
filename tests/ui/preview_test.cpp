// The preview of converted images: its size rule and bounded decode on a tall image, and from the
// window after a real batch: the last document's images scaled to the dialog's width, another
// document chosen in the log, parts of a split document, and the links of the log and the double
// click going to the recorded desktop.

#include "run_fixture.h"
#include "support/fixtures.h"
#include "ui/image_preview.h"
#include "ui/run_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImageReader>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using test::make_pdf;
using test::qs;
using ui::preview_pixel_budget;

TEST(PreviewSize, KeepsTheAspectWithinWidthAndPixelBudget) {
    for (const QSize source :
         {QSize(1240, 1754), QSize(1240, 60000), QSize(4000, 3000), QSize(1600, 1),
          QSize(30, 30000000), QSize(1, 1), QSize(2480, 200000)}) {
        SCOPED_TRACE(source.width());
        SCOPED_TRACE(source.height());
        const QSize size = ui::preview_size(source);
        ASSERT_TRUE(size.isValid());
        EXPECT_LE(size.width(), std::min(source.width(), ui::preview_max_width));
        EXPECT_LE(size.height(), source.height());
        EXPECT_LE(std::int64_t{size.width()} * size.height(), preview_pixel_budget);
        // Never smaller than the rules need: one more column would break one of them.
        const int wider = size.width() + 1;
        const auto taller =
            std::int64_t(std::floor(double(wider) * source.height() / source.width()));
        EXPECT_TRUE(wider > source.width() || wider > ui::preview_max_width ||
                    wider * taller > preview_pixel_budget);
        // The aspect ratio within a row, unless a one-column preview has to be cut.
        if (std::int64_t{source.height()} <= preview_pixel_budget) {
            EXPECT_NEAR(double(size.height()),
                        double(size.width()) * source.height() / source.width(), 1.0);
        }
    }
    EXPECT_FALSE(ui::preview_size(QSize(0, 100)).isValid());
    EXPECT_FALSE(ui::preview_size(QSize(100, 0)).isValid());
}

// A 30,000-row image of 1,000-row stripes (120 MB as 32-bit pixels) is decoded into no more than
// the budget, with each stripe where it belongs: a PNG scaled while it is read, a JPEG in bands.
TEST(PreviewRead, ATallImageIsDecodedAtTheBoundedSize) {
    test::TestDir dir;
    constexpr int width = 1000;
    constexpr int height = 30000;
    QImage tall(width, height, QImage::Format_Indexed8);
    tall.setColorTable({qRgb(200, 30, 30), qRgb(30, 30, 200)});
    for (int y = 0; y < height; ++y) {
        std::memset(tall.scanLine(y), (y / 1000) % 2, width);
    }
    for (const char* format : {"png", "jpg"}) {
        SCOPED_TRACE(format);
        const QString path = qs(dir.path() / (std::string("tall.") + format));
        ASSERT_TRUE(tall.save(path));
        const QImage preview = ui::read_preview(path);
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(preview.size(), ui::preview_size(QSize(width, height)));
        EXPECT_LT(preview.width(), width);
        EXPECT_LE(preview.sizeInBytes(), preview_pixel_budget * 4);
        for (int stripe = 0; stripe < height / 1000; ++stripe) {
            SCOPED_TRACE(stripe);
            for (const int offset : {40, 500, 960}) { // near both edges of a stripe and inside
                const int y = int((stripe * 1000 + offset) * double(preview.height()) / height);
                const QColor colour = preview.pixelColor(preview.width() / 2, y);
                EXPECT_NEAR(colour.red(), stripe % 2 == 0 ? 200 : 30, 16);
                EXPECT_NEAR(colour.blue(), stripe % 2 == 0 ? 30 : 200, 16);
            }
        }
    }
    EXPECT_TRUE(ui::read_preview(qs(dir.path() / "missing.png")).isNull());
}

class PreviewWindow : public test::RunFixture {
protected:
    // Runs a batch of the folder `sources` into root/out and waits for its end.
    void run(const fs::path& sources) {
        window->source_edit->setText(qs(sources));
        window->output_edit->setText(qs(root / "out"));
        window->start_button->click();
        ASSERT_TRUE(wait_for([&] { return window->worker == nullptr; }));
    }
    ui::PreviewDialog* ready_dialog() {
        ui::PreviewDialog* dialog = window->preview_dialog;
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(wait_for([&] { return dialog->ready(); }, 60));
            QCoreApplication::processEvents();
        }
        return dialog;
    }
    // Clicks, with the mouse, the `nth` link of the log whose address satisfies `wanted`; false
    // when there is none.
    bool click_link(const std::function<bool(const QString&)>& wanted, int nth = 0) {
        QTextDocument* document = window->log_edit->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isAnchor() || !wanted(format.anchorHref()) || nth-- > 0) {
                    continue;
                }
                QTextCursor cursor(document);
                cursor.setPosition(fragment.position() + fragment.length() / 2);
                window->log_edit->setTextCursor(cursor);
                window->log_edit->ensureCursorVisible();
                const QPoint at = window->log_edit->cursorRect(cursor).center();
                QTest::mouseClick(window->log_edit->viewport(), Qt::LeftButton, {}, at);
                return true;
            }
        }
        return false;
    }
    // The image paths the log names after "保存：", in order.
    QStringList saved_paths() const {
        QStringList paths;
        for (const QString& line : window->log_edit->toPlainText().split(QLatin1Char('\n'))) {
            const qsizetype at = line.indexOf(QStringLiteral("保存："));
            if (at >= 0 && !line.contains(QStringLiteral("报告已保存："))) {
                paths << line.mid(at + 3).section(QLatin1Char(' '), 0, 0);
            }
        }
        return paths;
    }
};

TEST_F(PreviewWindow, TheLastDocumentIsShownScaledToTheWidthAndOpensOnDoubleClick) {
    fs::create_directories(root / "docs");
    make_pdf(root / "docs" / "a.pdf", {test::PageSpec{}});
    make_pdf(root / "docs" / "b.pdf", std::vector<test::PageSpec>(3, test::PageSpec{}));
    EXPECT_FALSE(window->preview_button->isEnabled());
    window->show();
    run(root / "docs");
    ASSERT_TRUE(window->preview_button->isEnabled());
    const QStringList saved = saved_paths();
    ASSERT_EQ(saved.size(), 2);

    window->preview_button->click();
    ui::PreviewDialog* dialog = ready_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->current_path(), saved.last());
    EXPECT_EQ(window->last_images().front(), saved.last());

    // Scaled to the width of the view, the height following the image's aspect.
    const QImage file(dialog->current_path());
    ASSERT_FALSE(file.isNull());
    ui::PreviewCanvas* canvas = dialog->canvas();
    EXPECT_EQ(canvas->full_size(), file.size());
    EXPECT_EQ(canvas->width(), dialog->scroll_area()->viewport()->width());
    EXPECT_NEAR(canvas->height(), double(canvas->width()) * file.height() / file.width(), 1.0);
    EXPECT_GT(canvas->height(), dialog->scroll_area()->viewport()->height());
    // The pixels are the file's, scaled.
    const QImage expected =
        file.scaled(canvas->image().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    const QImage shown = canvas->image().convertToFormat(QImage::Format_RGB32);
    long long difference = 0;
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7) {
            difference += std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y)));
        }
    }
    EXPECT_LT(double(difference) / (double(shown.width()) * shown.height() / 49), 8.0);
    // A resize follows the new width.
    dialog->resize(dialog->width() - 200, dialog->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->width(), dialog->scroll_area()->viewport()->width());
    EXPECT_NEAR(canvas->height(), double(canvas->width()) * file.height() / file.width(), 1.0);

    // The scroll bar reaches the end of the image.
    QScrollBar* bar = dialog->scroll_area()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->maximum(), canvas->height() - dialog->scroll_area()->viewport()->height());

    const std::size_t opened = fixture.desktop.opened.size();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    ASSERT_EQ(fixture.desktop.opened.size(), opened + 1);
    EXPECT_EQ(fixture.desktop.opened.back(), QUrl::fromLocalFile(saved.last()));
}

TEST_F(PreviewWindow, LogLinksOpenFilesFoldersAndThePreviewOfTheirDocument) {
    fs::create_directories(root / "docs");
    make_pdf(root / "docs" / "a.pdf", {test::PageSpec{}});
    make_pdf(root / "docs" / "b.pdf", std::vector<test::PageSpec>(3, test::PageSpec{}));
    window->report_check->setChecked(true);
    window->max_height->setValue(2000);
    window->resize(1600, 1000);
    window->show();
    run(root / "docs");
    const QStringList saved = saved_paths();
    ASSERT_EQ(saved.size(), 2);
    const std::size_t before = fixture.desktop.opened.size();
    const auto is_file = [](const QString& href) { return href.startsWith("file:"); };

    // The first image line: its folder, then its file.
    ASSERT_TRUE(click_link(is_file, 0));
    ASSERT_TRUE(click_link(is_file, 1));
    ASSERT_EQ(fixture.desktop.opened.size(), before + 2);
    EXPECT_EQ(fixture.desktop.opened[before],
              QUrl::fromLocalFile(QFileInfo(saved.first()).absolutePath()));
    EXPECT_EQ(fixture.desktop.opened[before + 1], QUrl::fromLocalFile(saved.first()));
    // The report line's file is the CSV report.
    ASSERT_TRUE(click_link(is_file, 5));
    ASSERT_EQ(fixture.desktop.opened.size(), before + 3);
    EXPECT_EQ(fixture.desktop.opened.back().toLocalFile(),
              window->log_edit->toPlainText().section(QStringLiteral("报告已保存："), 1).trimmed());
    EXPECT_TRUE(fixture.desktop.opened.back().toLocalFile().endsWith(".csv"));
    EXPECT_TRUE(fs::is_regular_file(fixture.desktop.opened.back().toLocalFile().toStdString()));

    // "预览" of the first document, then of the second, split into parts.
    const auto is_preview = [](const QString& href) { return href.startsWith("preview:"); };
    ASSERT_TRUE(click_link(is_preview, 0));
    ui::PreviewDialog* dialog = ready_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->current_path(), saved.first());
    auto* parts = dialog->findChild<QComboBox*>(QStringLiteral("previewParts"));
    ASSERT_NE(parts, nullptr);
    EXPECT_FALSE(parts->isVisible());

    ASSERT_TRUE(click_link(is_preview, 1));
    ASSERT_NE(ready_dialog(), nullptr);
    EXPECT_EQ(dialog->current_path(), saved.last());
    EXPECT_TRUE(parts->isVisible());
    const QStringList images = window->images_of(saved.last());
    ASSERT_GE(images.size(), 2);
    ASSERT_EQ(parts->count(), images.size());
    parts->setCurrentIndex(1);
    emit parts->activated(1);
    ASSERT_NE(ready_dialog(), nullptr);
    EXPECT_EQ(dialog->current_path(), images[1]);
    EXPECT_EQ(dialog->canvas()->full_size(), QImageReader(images[1]).size());
    EXPECT_LE(dialog->canvas()->full_size().height(), 2000);
    EXPECT_EQ(fixture.desktop.opened.size(), before + 3); // previews open nothing outside
}

} // namespace
} // namespace tessvane
