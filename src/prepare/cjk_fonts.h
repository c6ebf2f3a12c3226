#pragma once
// Chinese text in typeset documents gets real CJK glyphs whatever family the options name.

#include <QString>

namespace tessvane {

// The family that text asking for `family` is typeset in: `family` itself where it is installed
// (names compared case-insensitively); for a common Windows CJK family that is not installed
// ("Microsoft YaHei", "SimSun", "宋体", ...), the installed CJK family of the same look (Noto Sans
// CJK SC, Noto Serif CJK SC, WenQuanYi Micro Hei, ...), else any installed family that covers
// Simplified Chinese; for any other family, the installed family the font matching picks for
// it. The same answer for the same installed fonts; every front end resolves its option through
// it, so that the window shows the family that is really used. Needs the Qt application object.
QString resolve_font_family(const QString& family);

// Maps the common Windows CJK family names ("Microsoft YaHei", "SimSun", "SimHei", "宋体",
// "微软雅黑", ...) that are not installed to installed CJK families (Noto Sans CJK SC, Noto
// Serif CJK SC, WenQuanYi Micro Hei, ...), once per process. Then, when the font that `family`
// resolves to has no Chinese glyphs, gives `family` an installed CJK family as its fallback for
// the characters it lacks, keeping the resolved font for the rest. Only changes Qt's
// process-wide substitution table; does nothing where no CJK family is installed. Needs the Qt
// application object and runs on its thread.
void prepare_cjk_fonts(const QString& family);

} // namespace tessvane
