#pragma once
// Whether a text holds Chinese (or other CJK) characters: what an English interface must not show.

#include <QRegularExpression>
#include <QString>

#include <string>

namespace tessvane::test {

// CJK ideographs and punctuation, kana, Hangul, and the full-width forms.
inline bool contains_cjk(const QString& text) {
    static const QRegularExpression cjk(QStringLiteral(
        "[\\x{2e80}-\\x{9fff}\\x{ac00}-\\x{d7af}\\x{f900}-\\x{faff}\\x{fe30}-\\x{fe4f}"
        "\\x{ff00}-\\x{ffef}]"));
    return cjk.match(text).hasMatch();
}

inline bool contains_cjk(const std::string& text) {
    return contains_cjk(QString::fromStdString(text));
}

} // namespace tessvane::test
