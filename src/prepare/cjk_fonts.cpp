#include "prepare/cjk_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <QStringList>

namespace tessvane {

namespace {

enum class Look { Sans, Serif, Mono };

// Installed CJK families by preference. Simplified Chinese first; the others still give real
// Han glyphs when it is missing.
const char* const sans_families[] = {
    "Noto Sans CJK SC",    "Source Han Sans SC",  "Source Han Sans CN",
    "WenQuanYi Micro Hei", "WenQuanYi Zen Hei",   "Noto Sans CJK TC",
    "Noto Sans CJK JP",    "Droid Sans Fallback", "AR PL UMing CN",
};
const char* const serif_families[] = {
    "Noto Serif CJK SC",
    "Source Han Serif SC",
    "Source Han Serif CN",
    "AR PL UMing CN",
};
const char* const mono_families[] = {
    "Noto Sans Mono CJK SC",
    "WenQuanYi Micro Hei Mono",
    "WenQuanYi Zen Hei Mono",
};

// Family names that Windows documents and the default options use.
struct WindowsFamily {
    const char* name;
    Look look;
};
const WindowsFamily windows_families[] = {
    {"Microsoft YaHei", Look::Sans},
    {"Microsoft YaHei UI", Look::Sans},
    {"微软雅黑", Look::Sans},
    {"SimHei", Look::Sans},
    {"黑体", Look::Sans},
    {"DengXian", Look::Sans},
    {"等线", Look::Sans},
    {"SimSun", Look::Serif},
    {"宋体", Look::Serif},
    {"NSimSun", Look::Serif},
    {"新宋体", Look::Serif},
    {"FangSong", Look::Serif},
    {"仿宋", Look::Serif},
    {"KaiTi", Look::Serif},
    {"楷体", Look::Serif},
};

// The family name without the foundry that the font database adds in brackets when several
// foundries offer one family ("Nimbus Roman [urw]"): substitutions name families only.
QString without_foundry(QString family) {
    const int bracket = family.lastIndexOf(QLatin1String(" ["));
    if (bracket > 0 && family.endsWith(QLatin1Char(']'))) {
        family.truncate(bracket);
    }
    return family;
}

class Installed {
public:
    Installed() {
        for (const QString& family : database_.families()) {
            names_.insert(family.toCaseFolded());
            names_.insert(without_foundry(family).toCaseFolded());
        }
    }
    bool has(const QString& family) const { return names_.contains(family.toCaseFolded()); }
    bool has_chinese(const QString& family) const {
        return database_.writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
    }

    // The installed CJK families for a look, best first; the sans families close every list.
    QStringList cjk(Look look) const {
        QStringList list;
        const auto add = [&](const auto& families) {
            for (const char* name : families) {
                const QString family = QString::fromUtf8(name);
                if (has(family) && !list.contains(family)) {
                    list << family;
                }
            }
        };
        if (look == Look::Serif) {
            add(serif_families);
        } else if (look == Look::Mono) {
            add(mono_families);
        }
        add(sans_families);
        return list;
    }

    // The first installed family, in the database's order, that covers Simplified Chinese.
    QString any_chinese() const {
        const QStringList families = database_.families(QFontDatabase::SimplifiedChinese);
        return families.isEmpty() ? QString() : without_foundry(families.first());
    }

private:
    QFontDatabase database_;
    QSet<QString> names_;
};

void substitute_windows_families(const Installed& installed) {
    for (const WindowsFamily& windows : windows_families) {
        const QString name = QString::fromUtf8(windows.name);
        const QStringList cjk = installed.cjk(windows.look);
        if (!cjk.isEmpty() && !installed.has(name) && QFont::substitutes(name).isEmpty()) {
            QFont::insertSubstitutions(name, cjk);
        }
    }
}

} // namespace

QString resolve_font_family(const QString& family) {
    const Installed installed;
    if (installed.has(family)) {
        return family;
    }
    for (const WindowsFamily& windows : windows_families) {
        if (family.compare(QString::fromUtf8(windows.name), Qt::CaseInsensitive) == 0) {
            const QStringList cjk = installed.cjk(windows.look);
            const QString chosen = cjk.isEmpty() ? installed.any_chinese() : cjk.first();
            if (!chosen.isEmpty()) {
                return chosen;
            }
            break;
        }
    }
    return without_foundry(QFontInfo(QFont(family)).family());
}

void prepare_cjk_fonts(const QString& family) {
    const Installed installed;
    static const bool windows_done = (substitute_windows_families(installed), true);
    (void)windows_done;

    if (family.isEmpty() || !QFont::substitutes(family).isEmpty()) {
        return; // a family with substitutes has been arranged already
    }
    const QFontInfo resolved{QFont(family)};
    if (installed.has_chinese(resolved.family())) {
        return;
    }
    const QStringList cjk = installed.cjk(resolved.fixedPitch() ? Look::Mono : Look::Sans);
    if (cjk.isEmpty()) {
        return;
    }
    // Substitutes of a family that is installed only serve as fallbacks for missing glyphs. A
    // family that is not installed takes its first substitute as the main font, so the font it
    // resolved to goes first to keep Latin text as it was.
    QStringList substitutes;
    const QString latin = without_foundry(resolved.family());
    if (latin.compare(family, Qt::CaseInsensitive) != 0) {
        substitutes << latin;
    }
    substitutes << cjk;
    QFont::insertSubstitutions(family, substitutes);
}

} // namespace tessvane
