// tessvane-resources: draws the program's resource files at build time.
//
//   tessvane-resources --resources DIR --icon-theme DIR --tip URL --ticket URL
//
// Writes into the resources folder "icon.ico" (the product icon at 16 to 256 pixels) and the
// QR codes "dashang.jpg" (the tip page) and "haoyou.jpg" (the ticket page), 512 x 512 pixels
// each; into the icon theme folder (a "hicolor" tree) "<n>x<n>/apps/tessvane.png" from the same
// drawing. Exit status: 0 when everything was written, 1 on a failure, 2 on a usage error.

#include "render/jpeg_encoder.h"
#include "tools/ico_file.h"
#include "tools/product_icon.h"
#include "tools/qr_image.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tessvane;

const std::vector<int> ICON_SIZES{16, 24, 32, 48, 64, 128, 256};
constexpr int QR_SIZE = 512;
constexpr int QR_QUALITY = 95;
constexpr int QR_DPI = 96;

void make_folder(const QString& path) {
    if (!QDir().mkpath(path)) {
        throw std::runtime_error("cannot create " + path.toStdString());
    }
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
}

void write_icons(const QString& resources, const QString& theme) {
    std::vector<QImage> images;
    for (const int size : ICON_SIZES) {
        images.push_back(tools::draw_product_icon(size));
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        make_folder(folder);
        const QString png = folder + QStringLiteral("/tessvane.png");
        if (!images.back().save(png, "PNG")) {
            throw std::runtime_error("cannot write " + png.toStdString());
        }
    }
    write_file(resources + QStringLiteral("/icon.ico"), tools::ico_file(images));
}

void write_qr(const QString& path, const std::string& url) {
    const RgbImage image = tools::qr_image(url, QR_SIZE);
    encode_jpeg(image.view(), path.toStdString(), QR_QUALITY, QR_DPI);
}

int usage() {
    std::fprintf(stderr, "usage: tessvane-resources --resources DIR --icon-theme DIR "
                         "--tip URL --ticket URL\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) {
        args[argv[i]] = argv[i + 1];
    }
    for (const char* name : {"--resources", "--icon-theme", "--tip", "--ticket"}) {
        if (args.count(name) == 0 || args[name].empty()) {
            return usage();
        }
    }
    if (args.size() != 4 || argc != 9) {
        return usage();
    }
    try {
        const QString resources = QString::fromStdString(args["--resources"]);
        make_folder(resources);
        write_icons(resources, QString::fromStdString(args["--icon-theme"]));
        write_qr(resources + QStringLiteral("/dashang.jpg"), args["--tip"]);
        write_qr(resources + QStringLiteral("/haoyou.jpg"), args["--ticket"]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-resources: %s\n", e.what());
        return 1;
    }
    return 0;
}
