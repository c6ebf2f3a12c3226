#pragma once
// Chinese text in typeset documents gets real CJK glyphs whatever family the options name.

#include <QString>

namespace tessvane {

// Maps the common Windows CJK family names ("Microsoft YaHei", "SimSun", "SimHei", "宋体",
// "微软雅黑", ...) that are not installed to installed CJK families (Noto Sans CJK SC, Noto
// Serif CJK SC, WenQuanYi Micro Hei, ...), once per process. Then, when the font that `family`
// resolves to has no Chinese glyphs, gives `family` an installed CJK family as its fallback for
// the characters it lacks, keeping the resolved font for the rest. Only changes Qt's
// process-wide substitution table; does nothing where no CJK family is installed. Needs the Qt
// application object and runs on its thread.
void prepare_cjk_fonts(const QString& family);

} // namespace tessvane
