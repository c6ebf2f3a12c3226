/*
 * Turns the user's raw sources, destination and options into a StartPlan, or into the message of
 * the first thing that prevents a start. check_start() runs the checks from cheap to intrusive:
 * the texts and options come first, then lookups on disk, and last check_writable(), the one step
 * that changes the disk. The helpers report failure as a non-empty string, so an empty one means
 * that the check passed.
 */
#include "batch/input_checks.h"

#include "base/errors.h"
#include "base/system_error_text.h"
#include "base/texts.h"
#include "model/clean_name.h"
#include "model/image_format.h"
#include "model/options_json.h"
#include "model/page_range.h"
#include "model/paths.h"
#include "model/unicode_text.h"
#include "platform/utf8_path.h"
#include "render/webp_encoder.h"

#include <QString>
#include <QTemporaryFile>

#include <filesystem>
#include <set>
#include <system_error>

namespace tessvane {

namespace {

// With an error_code, a path that cannot be examined counts as no file instead of throwing.
bool is_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(utf8_path(path), ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(utf8_path(path), ec);
}

// Creates the folder and a temporary file in it; the system's error text when either fails.
std::string check_writable(const std::string& folder) {
    std::error_code ec;
    // symlink_status looks at the link itself and status at what it points to; only a link without
    // a target passes the first test and fails the second. Caught here, it gets a message that
    // names the real cause.
    const auto status = std::filesystem::symlink_status(utf8_path(folder), ec);
    if (std::filesystem::is_symlink(status) &&
        !std::filesystem::exists(std::filesystem::status(utf8_path(folder), ec))) {
        return text(Texts::tr("目标文件夹是指向不存在位置的链接：%1"), folder);
    }
    // A folder that already exists is no error here.
    std::filesystem::create_directories(utf8_path(folder), ec);
    if (ec) {
        return text(Texts::tr("%1：%2"), system_error_text(ec), folder);
    }
    // Actually creating a file shows what permission bits alone may not, such as a read-only
    // volume. Qt replaces the XXXXXX with a unique part and deletes the file when probe goes out
    // of scope.
    QTemporaryFile probe(QString::fromStdString(folder) +
                         QStringLiteral("/.tessvane-probe-XXXXXX"));
    if (!probe.open()) {
        return text(Texts::tr("%1：%2"), common_system_message(probe.errorString().toStdString()),
                    folder);
    }
    return {};
}

// The message of the first option that cannot start a batch, or empty.
std::string check_options(const Options& options) {
    // These report by throwing, so the first one to object decides the message.
    try {
        validate_range(options.page_range);
        validate_options(options);
        parse_colour(options.background);
    } catch (const Error& e) {
        return e.what();
    }
    if (has_forbidden_name_character(options.suffix)) {
        return text(Texts::tr("名称后缀不能包含路径分隔符或文件名禁用字符。"));
    }
    // QT_TRANSLATE_NOOP only marks the texts for the translators; the lookup happens at
    // tr(missing) below.
    const std::pair<const std::string*, const char*> engines[] = {
        {&options.office_path,
         QT_TRANSLATE_NOOP("Texts", "LibreOffice程序路径不存在，请重新选择或清空以自动查找。")},
        {&options.browser_path,
         QT_TRANSLATE_NOOP("Texts", "浏览器程序路径不存在，请重新选择或清空以自动查找。")},
    };
    for (const auto& [path, missing] : engines) {
        // An empty path means automatic search and is accepted.
        if (!path->empty() && !is_file(expand_path(*path))) {
            return text(Texts::tr(missing));
        }
    }
    if (image_format_of(options).format == ImageFormat::webp && !webp_available()) {
        return text(Texts::tr("当前图片库未启用 WebP 编码，请选择 PNG 或 JPEG。"));
    }
    return {};
}

} // namespace

std::variant<std::string, StartPlan> check_start(const std::vector<std::string>& sources,
                                                 const std::string& destination,
                                                 const Options& options) {
    StartPlan plan;
    std::set<std::string> keys;
    for (const std::string& source : sources) {
        const std::string path = expand_path(source);
        // The normalized form serves only as the key for comparison. The plan keeps the expanded
        // path of the first spelling, in the order given.
        if (keys.insert(normalize(path)).second) {
            plan.paths.push_back(path);
        }
    }
    if (plan.paths.empty()) {
        return text(Texts::tr("请先输入、选择或拖入待处理的文档 / 文件夹。"));
    }
    if (trim_unicode_space(decode_utf8_lossy(destination)).empty()) {
        return text(Texts::tr("请选择保存目录。"));
    }
    plan.output = expand_path(destination);
    if (std::string failure = check_options(options); !failure.empty()) {
        return failure;
    }
    bool any = false;
    for (const std::string& path : plan.paths) {
        // One existing source is enough, and once it is found the short circuit spares the
        // remaining disk lookups.
        any = any || exists(path);
    }
    if (!any) {
        return text(Texts::tr("所有输入路径均不存在，请检查后重试。"));
    }
    // Kept last so that a start refused for another reason leaves no new folder behind.
    if (std::string failure = check_writable(plan.output); !failure.empty()) {
        return failure;
    }
    return plan;
}

} // namespace tessvane
