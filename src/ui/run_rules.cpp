#include "ui/run_rules.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/digits.h"
#include "model/paths.h"

#include <cmath>

namespace tessvane::ui {
namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

std::variant<QString, StartPlan> check_start(const QString& sources, const QString& destination,
                                             const Options& options) {
    std::vector<std::string> paths;
    try {
        paths = parse_paths(sources.toStdString());
    } catch (const Error& e) {
        return text(e.what());
    }
    auto checked = tessvane::check_start(paths, destination.toStdString(), options);
    if (auto* failure = std::get_if<std::string>(&checked)) {
        return text(*failure);
    }
    return std::get<StartPlan>(std::move(checked));
}

double progress_percent(const BatchState& state) {
    if (state.phase == Phase::Finished) {
        return 100.0;
    }
    if (state.total == 0 || state.phase == Phase::Scanning || state.phase == Phase::Preparing) {
        return 0.0;
    }
    const double percent = (static_cast<double>(state.done) + state.fraction) * 100.0 /
                           static_cast<double>(state.total);
    return std::min(percent, 100.0);
}

int progress_value(double percent) {
    return static_cast<int>(std::nearbyint(percent * 10.0)); // the default mode rounds ties to even
}

QString percent_text(double percent) {
    return QString::number(percent, 'f', 1) + QLatin1Char('%');
}

QString clock_text(double seconds) {
    const auto whole = static_cast<long long>(std::max(0.0, seconds));
    return QStringLiteral("%1:%2")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString detail_text(const BatchState& state, double elapsed) {
    return qtext(Texts::tr("%1/%2 个 · %3 · %4"), group_digits(state.done),
                 group_digits(state.total), clock_text(elapsed), state.current);
}

QString counts_text(const BatchState& state) {
    return qtext(Texts::tr("成功 %1 · 失败 %2 · 输出 %3 张"), group_digits(state.success),
                 group_digits(state.failed), group_digits(state.images));
}

QString log_line_html(const QString& message, const QString& level, const QString& timestamp) {
    QString colour = QStringLiteral("#dce5f2");
    if (level == QLatin1String("ERROR")) {
        colour = QStringLiteral("#ff9fa8");
    } else if (level == QLatin1String("WARN")) {
        colour = QStringLiteral("#ffd58a");
    }
    QString escaped;
    escaped.reserve(message.size());
    for (const QChar c : message) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        case '\'':
            escaped += QStringLiteral("&#x27;");
            break;
        case '\n':
            escaped += QLatin1Char(' ');
            break;
        default:
            escaped += c;
        }
    }
    return QStringLiteral(
               "<span style=\"color:#8497b1\">%1</span> <span style=\"color:%2\">%3</span>")
        .arg(timestamp.toHtmlEscaped(), colour, escaped);
}

} // namespace tessvane::ui
