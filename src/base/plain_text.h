#pragma once
// The program's texts for sources that do without Qt's headers, such as the Windows-only files
// (checked with a cross compiler that has no Qt): Texts::tr and text() behind standard strings.
//
//   throw Error(plain_text(QT_TRANSLATE_NOOP("Texts", "无法创建临时目录 %1"), {path}));

#include <string>
#include <vector>

// Marks a text for the catalogue; the same definition as Qt's, so either may come first.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace tessvane {

// `source` (UTF-8, marked with QT_TRANSLATE_NOOP("Texts", …)) in the interface language, with
// %1, %2, … replaced by `arguments` in one pass.
std::string plain_text(const char* source, const std::vector<std::string>& arguments = {});

} // namespace tessvane
