#include "ui/run_rules.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/digits.h"
#include "model/paths.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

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

namespace {

QString escape_message(const QString& message) {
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
    return escaped;
}

QString link(const QUrl& url, const QString& text) {
    return QStringLiteral("<a href=\"%1\" style=\"color:#8fc7ff\">%2</a>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), escape_message(text));
}

} // namespace

LogPath log_line_path(const QString& message) {
    const std::pair<const char*, bool> templates[] = {
        {QT_TRANSLATE_NOOP("Texts", "保存：%1"), true},
        {QT_TRANSLATE_NOOP("Texts", "报告已保存：%1"), false},
    };
    for (const auto& [source, image] : templates) {
        const QString pattern = Texts::tr(source);
        const qsizetype at = pattern.indexOf(QStringLiteral("%1"));
        const QString prefix = pattern.left(at);
        const QString suffix = pattern.mid(at + 2);
        if (!message.startsWith(prefix) || !message.endsWith(suffix) ||
            message.size() <= prefix.size() + suffix.size()) {
            continue;
        }
        const QString path =
            message.mid(prefix.size(), message.size() - prefix.size() - suffix.size());
        if (!QDir::isAbsolutePath(path)) {
            continue;
        }
        return {.prefix = prefix, .path = path, .suffix = suffix, .image = image};
    }
    return {};
}

QUrl preview_url(const QString& path) {
    QUrl url = QUrl::fromLocalFile(path);
    url.setScheme(QStringLiteral("preview"));
    return url;
}

QString preview_path(const QUrl& url) {
    if (url.scheme() != QLatin1String("preview")) {
        return {};
    }
    QUrl file = url;
    file.setScheme(QStringLiteral("file"));
    return file.toLocalFile();
}

QString log_line_html(const QString& message, const QString& level, const QString& timestamp) {
    QString colour = QStringLiteral("#dce5f2");
    if (level == QLatin1String("ERROR")) {
        colour = QStringLiteral("#ff9fa8");
    } else if (level == QLatin1String("WARN")) {
        colour = QStringLiteral("#ffd58a");
    }
    QString body;
    const LogPath found = log_line_path(message);
    if (found.path.isEmpty()) {
        body = escape_message(message);
    } else {
        // The folder part opens the folder, the file name the file.
        const qsizetype cut = std::max(found.path.lastIndexOf(QLatin1Char('/')),
                                       found.path.lastIndexOf(QLatin1Char('\\')));
        const QString folder = found.path.left(cut + 1);
        const QString name = found.path.mid(cut + 1);
        body = escape_message(found.prefix) +
               link(QUrl::fromLocalFile(QDir::cleanPath(folder)), folder) +
               link(QUrl::fromLocalFile(found.path), name) + escape_message(found.suffix);
        if (found.image) {
            body += QLatin1Char(' ') + link(preview_url(found.path), Texts::tr("预览"));
        }
    }
    return QStringLiteral(
               "<span style=\"color:#8497b1\">%1</span> <span style=\"color:%2\">%3</span>")
        .arg(timestamp.toHtmlEscaped(), colour, body);
}

} // namespace tessvane::ui
