/*
 * Runs a whole batch on the worker's thread. The sources are scanned into a temporary SQLite
 * queue, whose documents are then converted one after another, with counters, report rows and
 * callbacks kept up after each. Exceptions from this work are caught in run_batch and turned into
 * one end value. The clean-up follows in a fixed order, and only then is the end phase published,
 * so a failed clean-up can still change it.
 */
#include "batch/batch_loop.h"

#include "base/errors.h"
#include "base/texts.h"
#include "batch/batch_worker.h"
#include "batch/csv_report.h"
#include "batch/leftovers.h"
#include "batch/office_instance.h"
#include "batch/queue_database.h"
#include "batch/resume.h"
#include "batch/shard.h"
#include "batch/source_collection.h"
#include "batch/supervisor.h"
#include "model/clean_name.h"
#include "model/digits.h"
#include "model/job_context.h"
#include "model/options_json.h"
#include "model/paths.h"
#include "platform/owner_lock.h"
#include "platform/path_rules.h"
#include "platform/temp_dir.h"
#include "platform/utf8_path.h"
#include "render/document_job.h"
#include "store/database.h"

#include <charconv>
#include <map>
#include <optional>

namespace tessvane {

namespace {

// std::to_chars ignores the locale, so 3.14 gives "3.1" with a point in every language.
std::string one_decimal(double seconds) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return std::string(text, end.ptr);
}

// Path case folding of the identity key of the output folder joined with the base name.
std::string name_key(const std::filesystem::path& folder, const std::string& source,
                     const std::string& suffix) {
    // Sources that come out with the same base name in the same folder share a key, and through it
    // one run of serials.
    const std::string base = output_base_name(utf8_path(source), suffix);
    return fold_path_case(normalize(path_utf8(folder / utf8_path(base))));
}

// Refused sources raise `failed` but not `done`: two converted documents and one refused source
// give done 2, success 2, failed 1.
struct Counters {
    std::int64_t done = 0, success = 0, failed = 0, images = 0;
};

// Handles the queued documents of this worker's shard until none is left. A failing document is
// recorded and the loop goes on, while a stop leaves as Cancelled. The table `names` holds the
// next serial for each name key.
void process_queue(BatchWorker& worker, Database& queue, const std::filesystem::path& workspace,
                   std::int64_t total, std::optional<CsvReport>& report, Counters& counts,
                   double started, OfficeInstance& office,
                   const std::map<std::string, FinishedDocument>& finished) {
    const std::filesystem::path destination = utf8_path(worker.output);
    auto lookup = queue.prepare("SELECT next FROM names WHERE key=?");
    auto store = queue.prepare("INSERT OR REPLACE INTO names VALUES (?, ?)");
    // The first query asks for id > 0, so the ids in the queue have to be positive.
    std::int64_t last_id = 0;
    for (;;) {
        // One row at a time by rising id: the queue never sits in memory as a whole.
        std::string source, relative;
        {
            // The statement ends with this block, before the conversion starts; only the copied
            // values go on.
            auto next = queue.prepare(
                "SELECT id, source, relative FROM files WHERE id > ? AND shard = ? ORDER BY id "
                "LIMIT 1");
            // Ids of other shards leave gaps that do no harm: if this shard holds ids 2 and 5,
            // last_id 2 leads straight to 5.
            next.bind(1, last_id).bind(2, std::int64_t{worker.shard.index});
            if (!next.step()) {
                break;
            }
            // Moved on before the document is handled, so a failed one is not fetched again.
            last_id = next.column_int(0);
            source = next.column_text(1);
            relative = next.column_text(2);
        }
        // A stop requested between two documents takes effect here, before the next one is
        // announced.
        worker.check();
        const std::string file_name = path_utf8(utf8_path(source).filename());
        worker.update({.fraction = 0.0, .current = file_name});
        worker.log("[" + std::to_string(counts.done + 1) + "/" + std::to_string(total) + "] " +
                   source);
        if (const auto it = finished.find(source); it != finished.end()) {
            // Converted by an earlier run of this batch, and all its images are still there.
            worker.log(text(Texts::tr("跳过：%1 已在上次转换成功，图片都在"), file_name));
            // Copied because the map is const; the status in column 1 changes and the other cells
            // repeat the earlier report.
            if (report) {
                std::vector<std::string> row = it->second.row;
                row[1] = skipped_status_word;
                report->write_row(row);
            }
            if (worker.on_skip) {
                worker.on_skip(source);
            }
            ++counts.done;
            // A skipped document counts as a success with its earlier images, so the totals
            // describe the whole batch and not just this run's work.
            ++counts.success;
            counts.images += it->second.images;
            worker.update({.done = counts.done,
                           .success = counts.success,
                           .images = counts.images,
                           .fraction = 0.0,
                           .elapsed = monotonic_seconds() - started});
            continue;
        }
        const double document_started = monotonic_seconds();
        // Joining an empty path would add a trailing separator to the destination, so that case is
        // kept apart.
        const std::filesystem::path folder =
            relative.empty() ? destination : destination / utf8_path(relative);
        const std::string key = name_key(folder, source, worker.options.suffix);
        // A key without a row in `names` starts at 1.
        std::int64_t serial = 1;
        // SQLite wants a statement reset before it is bound again; the second reset below ends the
        // read before the long conversion.
        lookup.reset();
        lookup.bind(1, key);
        if (lookup.step()) {
            serial = lookup.column_int(0);
        }
        lookup.reset();

        JobResult result;
        try {
            result = run_one(worker, source, path_utf8(folder), path_utf8(workspace),
                             static_cast<int>(serial), &office);
        } catch (const Cancelled&) {
            throw; // a stop ends the batch, never fails the document
        } catch (const std::exception& e) {
            // Any other exception becomes a failed record, so one bad document does not end the
            // batch.
            result = failed_result(e.what(), "");
            result.with_method = false;
        }
        const double seconds = monotonic_seconds() - document_started;
        if (result.status == JobStatus::Success) {
            // Only a success moves the serial on. A next_serial of 4 makes the next document with
            // this key start at 4; a result that gives none (0 or less) stores 2.
            store.run({key, result.next_serial > 0 ? result.next_serial : std::int64_t{2}});
            ++counts.success;
            counts.images += result.count;
            worker.log(text(Texts::tr("完成：%1 → %2 张，%3 页，%4 秒"), file_name, result.count,
                            result.pages, one_decimal(seconds)));
            if (!result.outputs.empty()) {
                worker.log(text(Texts::tr("保存：%1"), result.outputs.front()));
            }
        } else if (result.status == JobStatus::Cancelled) {
            worker.log(text(Texts::tr("已停止：%1"), file_name), "WARN");
        } else {
            // A failure without an error text is logged as an unknown error, so the line is never
            // left without a reason.
            ++counts.failed;
            worker.log(text(Texts::tr("失败：%1 · %2"), file_name,
                            result.error.empty() ? text(Texts::tr("未知错误")) : result.error),
                       "ERROR");
        }
        if (report) {
            // Outside the try above: an exception from writing the report ends the batch instead
            // of failing the document.
            report->write(source, path_utf8(folder), result, seconds);
        }
        if (worker.on_outcome) {
            worker.on_outcome(source, result);
        }
        // Thrown only now, so that the stopped document still gets its report row and its
        // callback. It raises neither `done` nor `failed`.
        if (result.status == JobStatus::Cancelled) {
            throw Cancelled("");
        }
        ++counts.done;
        worker.update({.done = counts.done,
                       .success = counts.success,
                       .failed = counts.failed,
                       .images = counts.images,
                       .fraction = 0.0,
                       .elapsed = monotonic_seconds() - started});
    }
}

// The chosen sources the scan could not take: failed rows of the report and of the counts.
void report_refused_sources(BatchWorker& worker, std::optional<CsvReport>& report,
                            Counters& counts) {
    // These sources never reached the queue, so they have no subfolder and no duration: the row
    // names the destination itself and 0.0 seconds.
    for (const auto& [source, reason] : worker.refused_sources) {
        JobResult result = failed_result(reason, "");
        result.with_method = false;
        ++counts.failed;
        if (report) {
            report->write(source, worker.output, result, 0.0);
        }
        if (worker.on_outcome) {
            worker.on_outcome(source, result);
        }
    }
    worker.update({.failed = counts.failed});
}

} // namespace

// The worker's inputs have to be set before this runs. Ordinary errors do not leave the work below
// as exceptions: they end in the phase Failed with their text.
void run_batch(BatchWorker& worker) {
    const double started = monotonic_seconds();
    std::optional<CsvReport> report;
    // Optional so that the clean-up works however far the run got: if validate_options throws,
    // there is no workspace to remove.
    std::optional<TempDir> workspace;
    std::optional<OwnerLock> workspace_lock; // marks the workspace as this live batch's
    std::optional<OfficeInstance> office;    // the batch's LibreOffice, started when needed
    Database queue;
    enum class End { Finished, Empty, Stopped, Failed } end = End::Finished;
    std::string failure;
    Counters counts;

    worker.update({.phase = Phase::Scanning});
    worker.log(text(Texts::tr("开始扫描；目录链接不递归跟随，重复选择的文件只处理一次。")));
    try {
        validate_options(worker.options); // before anything is scanned or started
        // Done before this batch makes its own workspace, so the sweep cannot meet that folder
        // between its creation and its lock.
        remove_abandoned_workspaces(system_temp_folder(),
                                    [&](const std::string& message, const std::string& level) {
                                        worker.log(message, level);
                                    });
        workspace.emplace(system_temp_folder(), "tessvane-batch-");
        workspace_lock.emplace(workspace->path());
        queue = open_queue_database(workspace->path() / "queue.sqlite");
        const ScanCount found = collect(queue, worker);
        const std::int64_t total = found.shard;
        // Tests the count of all shards, so a shard that gets none of the documents still logs the
        // scan before it ends as Empty.
        if (!worker.shard.whole() && found.all != 0) {
            worker.log(text(Texts::tr("扫描完成，共 %1 个文档，其中分片 %2/%3 有 %4 个。"),
                            group_digits(found.all), worker.shard.index, worker.shard.count,
                            group_digits(total)));
        } else if (total != 0) {
            worker.log(text(Texts::tr("扫描完成，共 %1 个文档。"), group_digits(total)));
        }
        // Read before this run's own report joins the earlier ones in the destination.
        const auto finished = worker.resume && total != 0
                                  ? finished_documents(utf8_path(worker.output), worker.shard)
                                  : std::map<std::string, FinishedDocument>{};
        // With neither documents nor refused sources, no report is created. Refused sources alone
        // are enough for one.
        if (total == 0 && worker.refused_sources.empty()) {
            end = End::Empty;
        } else {
            worker.check();
            if (worker.options.report) {
                std::filesystem::create_directories(utf8_path(worker.output));
                report.emplace(CsvReport::create(utf8_path(worker.output), report_stamp(),
                                                 worker.shard.whole() ? std::string()
                                                                      : shard_tag(worker.shard)));
                worker.update({.report = path_utf8(report->path())});
            }
            report_refused_sources(worker, report, counts);
        }
        // Total 0 gets here when only refused sources exist: their rows are written, but nothing
        // is left to process and the batch ends as Empty.
        if (end == End::Finished && total == 0) {
            end = End::Empty;
        } else if (end == End::Finished) {
            worker.update({.phase = Phase::Processing});
            office.emplace(workspace->path(), worker.memory_limit,
                           [&worker](const std::string& text, const std::string& level) {
                               worker.log(text, level);
                           });
            process_queue(worker, queue, workspace->path(), total, report, counts, started, *office,
                          finished);
        }
    } catch (const Cancelled&) {
        end = End::Stopped;
    } catch (const std::exception& e) {
        end = End::Failed;
        failure = e.what();
    }

    // Clean-up: LibreOffice ends and the queue closes before the workspace goes, all before the
    // end phase is set.
    office.reset();
    queue.close();
    // Given up only after LibreOffice and the queue are done, so the workspace stays marked as in
    // use while they may still need it.
    workspace_lock.reset();
    if (workspace) {
        try {
            workspace->remove_checked();
        } catch (const std::exception& e) {
            // A workspace that cannot be removed turns even a finished or stopped batch into a
            // failed one, but an earlier error keeps its own text.
            if (end != End::Failed) {
                end = End::Failed;
                failure = e.what();
            }
        }
    }
    switch (end) {
    case End::Finished: {
        worker.update({.phase = Phase::Finished,
                       .fraction = 0.0,
                       .current = text(Texts::tr("成功 %1 个，失败 %2 个，输出 %3 张图片"),
                                       counts.success, counts.failed, counts.images)});
        // The hint at the CSV report is given only when there are failures and a report to look
        // them up in.
        const QString summary =
            counts.failed != 0 && report
                ? Texts::tr("批次结束：成功 %1，失败 %2，输出 %3 张。可通过 CSV 报告查看失败原因。")
                : Texts::tr("批次结束：成功 %1，失败 %2，输出 %3 张。");
        worker.log(text(summary, counts.success, counts.failed, counts.images));
        break;
    }
    case End::Empty:
        worker.update({.phase = Phase::NoDocuments,
                       .current = text(Texts::tr("未找到符合格式筛选条件的文档"))});
        worker.log(text(Texts::tr("未找到可处理文档，请检查路径、子目录和格式筛选。")), "WARN");
        break;
    case End::Stopped:
        worker.update({.phase = Phase::Stopped,
                       .fraction = 0.0,
                       .current = text(Texts::tr("已保留完成的图片，当前未完成的临时输出已清理"))});
        worker.log(text(Texts::tr("任务已停止；已完成的结果保留。")), "WARN");
        break;
    case End::Failed:
        worker.update({.phase = Phase::Failed, .fraction = 0.0, .current = failure});
        worker.log(text(Texts::tr("任务异常：%1"), failure), "ERROR");
        break;
    }
    // The report closes after the end phase is set, so code that needs the closed file should wait
    // for the thread to end, not for the phase.
    if (report) {
        report->close();
        // Deleted during the batch, with its folder or alone: the batch does not name it.
        std::error_code ec;
        // With the error code the check does not throw; a path that cannot be examined counts as
        // missing.
        if (!std::filesystem::is_regular_file(report->path(), ec)) {
            worker.log(text(Texts::tr("报告文件已不存在：%1"), path_utf8(report->path())), "WARN");
            // An empty string clears the path in the state record; leaving the field unset would
            // keep the old one.
            worker.update({.report = std::string()});
        }
    }
    // Set last, so the final time includes the clean-up.
    worker.update({.elapsed = monotonic_seconds() - started});
}

} // namespace tessvane
