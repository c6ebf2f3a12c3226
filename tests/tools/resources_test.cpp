// The resource files drawn at build time: the icon file with its sizes, the hicolor icons from
// the same drawing, and the two QR codes.

#include "platform/qt_application.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

using namespace tessvane;

namespace {

const std::vector<int> ICON_SIZES{16, 24, 32, 48, 64, 128, 256};

QString resource(const char* name) {
    return QStringLiteral(TESSVANE_RESOURCE_DIR "/") + QLatin1String(name);
}

QString theme_icon(int size) {
    return QStringLiteral(TESSVANE_ICON_THEME_DIR "/%1x%1/apps/tessvane.png").arg(size);
}

int little_endian(const std::string& bytes, std::size_t at, int count) {
    int value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value =
            value * 256 + static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

bool near(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override { ensure_qt_application(); }
};

} // namespace

// The directory of the file lists the seven sizes (256 written as 0), and every image Qt's icon
// reader takes out of it is pixel for pixel the hicolor icon of that size: a swapped colour
// order, rows upside down or a lost alpha channel in the bitmaps would all differ.
TEST_F(Resources, IconFileHoldsEverySizeOfTheThemeIcons) {
    const std::string bytes = test::read_file(resource("icon.ico").toStdString());
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(little_endian(bytes, 0, 2), 0);
    EXPECT_EQ(little_endian(bytes, 2, 2), 1); // an icon, not a cursor
    ASSERT_EQ(little_endian(bytes, 4, 2), static_cast<int>(ICON_SIZES.size()));
    for (std::size_t i = 0; i < ICON_SIZES.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        const int declared = little_endian(bytes, entry, 1);
        EXPECT_EQ(declared == 0 ? 256 : declared, ICON_SIZES[i]);
        EXPECT_EQ(little_endian(bytes, entry + 1, 1), little_endian(bytes, entry, 1));
        EXPECT_LE(static_cast<std::size_t>(little_endian(bytes, entry + 12, 4)) +
                      static_cast<std::size_t>(little_endian(bytes, entry + 8, 4)),
                  bytes.size());
    }

    QImageReader reader(resource("icon.ico"), "ico");
    ASSERT_EQ(reader.imageCount(), static_cast<int>(ICON_SIZES.size()))
        << reader.errorString().toStdString();
    for (int i = 0; i < reader.imageCount(); ++i) {
        const int size = ICON_SIZES[static_cast<std::size_t>(i)];
        SCOPED_TRACE("size " + std::to_string(size));
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage stored = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(stored.size(), QSize(size, size)) << reader.errorString().toStdString();
        const QImage theme = QImage(theme_icon(size)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(theme.size(), QSize(size, size));
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                differing += stored.pixel(x, y) != theme.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// Each size is the product drawing: transparent outside the rounded tile, opaque inside it, and
// mostly the blue tile, then the light page strip and vane, with the dark pennant.
TEST_F(Resources, ThemeIconsShowTheDrawingOnATransparentGround) {
    const QColor blue(0x34, 0x7f, 0xe6);
    const QColor light(0xee, 0xf3, 0xf8);
    const QColor dark(0x24, 0x34, 0x49);
    for (const int size : ICON_SIZES) {
        SCOPED_TRACE("size " + std::to_string(size));
        const QImage icon = QImage(theme_icon(size)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(size, size));
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)}) {
            EXPECT_EQ(qAlpha(icon.pixel(corner)), 0);
        }
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        int blue_pixels = 0;
        int light_pixels = 0;
        int dark_pixels = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = icon.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    blue_pixels += near(pixel, blue, 24);
                    light_pixels += near(pixel, light, 8);
                    dark_pixels += near(pixel, dark, 40);
                }
            }
        }
        const int all = size * size;
        EXPECT_GT(blue_pixels, all / 4);
        EXPECT_GT(light_pixels, all / 10);
        EXPECT_GT(dark_pixels, 0);
    }
}

// The QR codes: square pictures of black modules on white, with a white quiet zone round the
// code, and two different codes.
TEST_F(Resources, QrCodesAreBlackOnWhiteWithAQuietZone) {
    std::vector<QImage> codes;
    for (const char* name : {"dashang.jpg", "haoyou.jpg"}) {
        SCOPED_TRACE(name);
        const QImage image = QImage(resource(name)).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.size(), QSize(512, 512));
        int dark = 0;
        int grey = 0;
        int light_border = 0;
        int border = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int value = qGray(image.pixel(x, y));
                dark += value < 64;
                grey += value >= 64 && value <= 192;
                if (x < 40 || y < 40 || x >= 472 || y >= 472) {
                    ++border;
                    light_border += value > 240;
                }
            }
        }
        EXPECT_EQ(light_border, border); // four modules of at least ten pixels
        EXPECT_GT(dark, 512 * 512 / 5);
        EXPECT_LT(grey, 512 * 512 / 50) << "edges blurred by the compression";
        codes.push_back(image);
    }
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_NE(codes[0], codes[1]);
}

// Read back with Debian's QR decoder (zbarimg, from zbar-tools) when it is installed.
TEST_F(Resources, QrCodesDecodeToTheConfiguredPages) {
    const QString decoder = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (decoder.isEmpty()) {
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    }
    const std::vector<std::pair<const char*, std::string>> cases{
        {"dashang.jpg", TESSVANE_TIP_PAGE},
        {"haoyou.jpg", TESSVANE_TICKET_PAGE},
    };
    for (const auto& [name, page] : cases) {
        SCOPED_TRACE(name);
        QProcess zbar;
        zbar.start(decoder,
                   {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                    QStringLiteral("-Sqrcode.enable"), resource(name)});
        ASSERT_TRUE(zbar.waitForFinished(30000));
        EXPECT_EQ(zbar.exitCode(), 0) << zbar.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().toStdString(), page);
    }
}
