#pragma once
// Rules of a run that need no widget: the checks before a start, the progress percentage, the
// detail and counts lines, and the HTML of one log line.

#include "batch/batch_state.h"
#include "batch/input_checks.h"
#include "model/options.h"

#include <QString>
#include <QUrl>

#include <string>
#include <variant>
#include <vector>

namespace tessvane::ui {

using tessvane::StartPlan;

// Reads the source field's path list and checks the inputs of a start in order (check_start of
// the engine, which tessvane-batch runs too); returns the message of the first failure, or the
// plan. The last check creates the destination folder (with its parents) and a temporary file
// in it, which it removes at once.
std::variant<QString, StartPlan> check_start(const QString& sources, const QString& destination,
                                             const Options& options);

// The overall percentage (0–100) a state stands for: 0 while preparing or scanning or when
// nothing is queued, 100 once finished, else (done + fraction) / total, at most 100.
double progress_percent(const BatchState& state);
// The progress bar's value for a percentage: tenths, rounded to the nearest (ties to even).
int progress_value(double percent);
// "12.5%".
QString percent_text(double percent);
// Elapsed whole seconds as "mm:ss"; the minutes take as many digits as they need.
QString clock_text(double seconds);
// "{done}/{total} 个 · mm:ss · {current}", numbers with grouped digits.
QString detail_text(const BatchState& state, double elapsed);
// "成功 {success} · 失败 {failed} · 输出 {images} 张", numbers with grouped digits.
QString counts_text(const BatchState& state);

// A log line that names a written file: "保存：{path}" (an image; the first of its document)
// or "报告已保存：{path}" (the report), in the interface language, with an absolute path. All
// fields empty for any other line.
struct LogPath {
    QString prefix;
    QString path;
    QString suffix;
    bool image = false;
};
LogPath log_line_path(const QString& message);

// The link that asks for a preview of the document whose first image is `path` ("preview:" and
// the path of a file address), and back: the path, empty for any other address.
QUrl preview_url(const QString& path);
QString preview_path(const QUrl& url);

// One log line as HTML: the time stamp in grey, the message in the level's colour (ERROR red,
// WARN yellow, anything else light), escaped, its line feeds as blanks. In a line that names a
// written file (log_line_path) the folder part links to the folder's file address and the file
// name to the file's; an image line ends with a link "预览" (preview_url).
QString log_line_html(const QString& message, const QString& level, const QString& timestamp);

} // namespace tessvane::ui
