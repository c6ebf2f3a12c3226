// Which installed family a requested font family comes out as.

#include "platform/qt_application.h"
#include "prepare/cjk_fonts.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace tessvane {
namespace {

TEST(CjkFonts, RequestedFamiliesResolveToInstalledOnes) {
    ensure_qt_application();
    struct Row {
        const char* requested;
        const char* resolved;
    };
    const Row rows[] = {
        // Installed: kept as written.
        {"DejaVu Sans", "DejaVu Sans"},
        {"dejavu SANS", "dejavu SANS"},
        {"Noto Sans CJK SC", "Noto Sans CJK SC"},
        // Windows CJK families that are not installed: the installed CJK family of their look.
        {"Microsoft YaHei", "Noto Sans CJK SC"},
        {"microsoft yahei", "Noto Sans CJK SC"},
        {"微软雅黑", "Noto Sans CJK SC"},
        {"SimHei", "Noto Sans CJK SC"},
        {"SimSun", "Noto Serif CJK SC"},
        {"宋体", "Noto Serif CJK SC"},
        {"KaiTi", "Noto Serif CJK SC"},
    };
    // Installed families, also by their names without the foundry the database adds where
    // several foundries offer one ("Nimbus Roman [urw]").
    QStringList installed = QFontDatabase().families();
    for (const QString& family : QFontDatabase().families()) {
        installed << family.section(QLatin1String(" ["), 0, 0);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.requested);
        const QString resolved = resolve_font_family(QString::fromUtf8(row.requested));
        EXPECT_EQ(resolved.toStdString(), row.resolved);
        EXPECT_TRUE(installed.contains(resolved, Qt::CaseInsensitive));
    }

    // Any other family that is not installed: an installed one, Latin families without CJK
    // glyphs staying so.
    for (const char* requested : {"Times New Roman", "Arial", "No Such Family 42"}) {
        SCOPED_TRACE(requested);
        const QString resolved = resolve_font_family(QString::fromUtf8(requested));
        EXPECT_TRUE(installed.contains(resolved)) << resolved.toStdString();
        EXPECT_FALSE(resolved.contains(QLatin1String("CJK"))) << resolved.toStdString();
        EXPECT_EQ(resolve_font_family(QString::fromUtf8(requested)), resolved);
    }
}

} // namespace
} // namespace tessvane
