#include "ui/run_rules.h"

#include "base/errors.h"
#include "model/clean_name.h"
#include "model/digits.h"
#include "model/page_range.h"
#include "model/paths.h"
#include "platform/utf8_path.h"
#include "render/webp_encoder.h"

#include <QTemporaryFile>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace tessvane::ui {
namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

bool is_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(utf8_path(path), ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(utf8_path(path), ec);
}

// Creates the folder and a temporary file in it; the system's error text when either fails.
QString check_writable(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(utf8_path(folder), ec);
    if (ec) {
        return text(ec.message()) + QStringLiteral("：") + text(folder);
    }
    QTemporaryFile probe(text(folder) + QStringLiteral("/.tessvane-probe-XXXXXX"));
    if (!probe.open()) {
        return probe.errorString() + QStringLiteral("：") + text(folder);
    }
    return {};
}

} // namespace

std::variant<QString, StartPlan> check_start(const QString& sources, const QString& destination,
                                             const Options& options) {
    StartPlan plan;
    try {
        plan.paths = parse_paths(sources.toStdString());
    } catch (const Error& e) {
        return text(e.what());
    }
    if (plan.paths.empty()) {
        return QStringLiteral("请先输入、选择或拖入待处理的文档 / 文件夹。");
    }
    if (destination.trimmed().isEmpty()) {
        return QStringLiteral("请选择保存目录。");
    }
    plan.output = expand_path(destination.toStdString());
    try {
        validate_range(options.page_range);
    } catch (const Error& e) {
        return text(e.what());
    }
    if (has_forbidden_name_character(options.suffix)) {
        return QStringLiteral("名称后缀不能包含路径分隔符或文件名禁用字符。");
    }
    const std::pair<const std::string*, QString> engines[] = {
        {&options.office_path, QStringLiteral("LibreOffice")},
        {&options.browser_path, QStringLiteral("浏览器")},
    };
    for (const auto& [path, label] : engines) {
        if (!path->empty() && !is_file(expand_path(*path))) {
            return label + QStringLiteral("程序路径不存在，请重新选择或清空以自动查找。");
        }
    }
    if (options.image_format == "WebP" && !webp_available()) {
        return QStringLiteral("当前图片库未启用 WebP 编码，请选择 PNG 或 JPEG。");
    }
    bool any = false;
    for (const std::string& path : plan.paths) {
        any = any || exists(path);
    }
    if (!any) {
        return QStringLiteral("所有输入路径均不存在，请检查后重试。");
    }
    if (QString failure = check_writable(plan.output); !failure.isEmpty()) {
        return failure;
    }
    return plan;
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
    return QStringLiteral("%1/%2 个 · %3 · %4")
        .arg(text(group_digits(state.done)), text(group_digits(state.total)), clock_text(elapsed),
             text(state.current));
}

QString counts_text(const BatchState& state) {
    return QStringLiteral("成功 %1 · 失败 %2 · 输出 %3 张")
        .arg(text(group_digits(state.success)), text(group_digits(state.failed)),
             text(group_digits(state.images)));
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
