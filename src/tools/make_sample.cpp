// tessvane-sample: writes a small three-page PDF to try the converter on.
//
//   tessvane-sample OUTPUT.pdf

#include "platform/qt_application.h"
#include "render/document_job.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessvane-sample OUTPUT.pdf\n");
        return 2;
    }
    tessvane::ensure_qt_application();
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setTitle("Tessvane sample");
    QPainter painter;
    if (!painter.begin(&writer)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const int w = writer.width();
    const int h = writer.height();
    const QStringList titles = {QStringLiteral("第一页：文字"), QStringLiteral("第二页：表格"),
                                QStringLiteral("第三页：图形")};
    for (int page = 0; page < 3; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        QFont title(QStringLiteral("Noto Sans CJK SC"));
        title.setPixelSize(90);
        painter.setFont(title);
        painter.setPen(QColor(30, 60, 120));
        painter.drawText(QRect(0, 60, w, 160), Qt::AlignCenter, titles[page]);
        QFont body(QStringLiteral("Noto Sans CJK SC"));
        body.setPixelSize(42);
        painter.setFont(body);
        painter.setPen(Qt::black);
        if (page == 0) {
            for (int i = 0; i < 40; ++i) {
                painter.drawText(QPoint(100, 320 + i * 80),
                                 QStringLiteral("第 %1 行：长图把每一页按顺序拼接在一起。"
                                                " Line %1: pages are stacked top to bottom.")
                                     .arg(i + 1));
            }
        } else if (page == 1) {
            for (int r = 0; r < 20; ++r) {
                for (int c = 0; c < 4; ++c) {
                    const QRect cell(150 + c * 500, 300 + r * 120, 500, 120);
                    painter.fillRect(cell, r == 0 ? QColor(220, 230, 245)
                                                  : (r % 2 ? Qt::white : QColor(245, 245, 245)));
                    painter.drawRect(cell);
                    painter.drawText(cell, Qt::AlignCenter,
                                     r == 0 ? QStringLiteral("列 %1").arg(c + 1)
                                            : QString::number((r * 37 + c * 11) % 1000));
                }
            }
        } else {
            for (int i = 0; i < 30; ++i) {
                painter.setBrush(QColor::fromHsv((i * 47) % 360, 160, 230));
                painter.drawEllipse(
                    QPoint(200 + (i * 211) % (w - 400), 400 + (i * 331) % (h - 600)), 150, 100);
            }
        }
    }
    painter.end();
    std::printf("%s\n", argv[1]);
    return 0;
}
