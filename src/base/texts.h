#pragma once
// The program's texts in the interface language. The Chinese text stays the source in the code
// and is what a Chinese interface shows; English comes from the translation catalogue.
//
//   throw Error(text(Texts::tr("第 %1 页尺寸无效。"), index + 1));
//
// Texts of a table are marked with QT_TRANSLATE_NOOP("Texts", "…") and looked up with
// Texts::tr when shown.

#include <QString>

#include <string>
#include <string_view>
#include <type_traits>

namespace tessvane {

class Texts {
#if 0 // read by lupdate alone: `Texts::tr("…")` is a text of the context "Texts"
    Q_DECLARE_TR_FUNCTIONS(Texts)
#endif
public:
    static constexpr const char* context = "Texts";
    // The translation of `source` (UTF-8) in the interface language; `source` itself when the
    // language is Chinese or the catalogue has none.
    static QString tr(const char* source, const char* disambiguation = nullptr, int n = -1);
};

namespace text_detail {

inline QString argument(const QString& value) {
    return value;
}
inline QString argument(const std::string& value) {
    return QString::fromStdString(value);
}
inline QString argument(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<int>(value.size()));
}
inline QString argument(const char* value) {
    return QString::fromUtf8(value);
}
template <typename Number>
requires std::is_arithmetic_v<Number> QString argument(Number value) {
    if constexpr (std::is_floating_point_v<Number>) {
        return QString::number(static_cast<double>(value), 'g', 15);
    } else {
        return QString::number(value);
    }
}

} // namespace text_detail

// `translated` with %1, %2, … replaced by the arguments in one pass (a value holding "%2" stays
// as it is), as UTF-8.
template <typename... Arguments>
std::string text(const QString& translated, const Arguments&... arguments) {
    if constexpr (sizeof...(arguments) == 0) {
        return translated.toStdString();
    } else {
        return translated.arg(text_detail::argument(arguments)...).toStdString();
    }
}

// The same as a QString, for the window.
template <typename... Arguments>
QString qtext(const QString& translated, const Arguments&... arguments) {
    if constexpr (sizeof...(arguments) == 0) {
        return translated;
    } else {
        return translated.arg(text_detail::argument(arguments)...);
    }
}

} // namespace tessvane
