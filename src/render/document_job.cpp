/*
 * Runs one conversion from source document to result record. Rendering fills a job database with
 * finished image parts, publication turns that database into output files, and the outcome goes as
 * JSON into the work directory. Whatever is thrown inside the try block becomes a cancelled or
 * failed record, so success and failure share one tail: close the database, write the record,
 * close the event channel.
 */
#include "render/document_job.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/clean_name.h"
#include "model/image_format.h"
#include "model/job_context.h"
#include "model/limits.h"
#include "platform/crash_point.h"
#include "platform/qt_application.h"
#include "platform/utf8_path.h"
#include "render/job_result.h"
#include "render/publication.h"
#include "render/renderer.h"

#include <new>
#include <optional>

namespace tessvane {

std::string memory_limit_message() {
    return text(Texts::tr("文档需要的内存超过允许的上限（%1 GB），可能是文档损坏或内容过于复杂。"),
                limits::job_memory_limit_gib);
}

std::string output_base_name(const std::filesystem::path& source, const std::string& suffix) {
    // The suffix is joined before cleaning, so it is cleaned as well and counts toward the length
    // limit.
    return fit_name_length(clean_name(path_utf8(source.stem()) + suffix), output_name_reserve);
}

std::string output_extension(const Options& options) {
    return std::string(image_format_of(options).extension);
}

JobResult document_job(const std::filesystem::path& source, const std::filesystem::path& output,
                       const std::filesystem::path& stage, const std::filesystem::path& work,
                       const Options& options, const CancelSignal& cancel, EventChannel& events,
                       int starting_serial, const OfficeConnection& office) {
    ensure_qt_application();
    JobContext context(options, cancel, events, work);
    context.office = office;

    JobResult result;
    // Declared outside the try block so that the tail can close the database even when publication
    // throws after a finished render.
    std::optional<RenderResult> rendered;
    try {
        // An empty file is no document of any type; some engines would make a blank page of it.
        std::error_code size_ec;
        // A size that could not be read does not count as zero. A missing file or a directory
        // passes this test and is left to render_document().
        if (std::filesystem::is_regular_file(source, size_ec) &&
            std::filesystem::file_size(source, size_ec) == 0 && !size_ec) {
            throw Error(text(Texts::tr("文件为空（0 字节），没有可转换的内容。")));
        }
        rendered = render_document(source, stage, context);
        context.check();
        // ImageSink::write reports at most 0.25 + 0.7 = 0.95, so this step lies above the row
        // progress.
        context.progress(0.97, text(Texts::tr("保存并校验输出")), true);
        const Publication published = publish_images(
            rendered->database, output, output_base_name(source, options.suffix),
            output_extension(options), rendered->total_parts, context, starting_serial);
        std::vector<std::string> paths;
        for (const auto& p : published.outputs) {
            paths.push_back(path_utf8(p));
        }
        result = success_result(std::move(paths), published.count, rendered->selected_count,
                                rendered->canvas_width, rendered->total_height, context.method,
                                published.next_serial);
    } catch (const Cancelled&) {
        result = cancelled_result();
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, which also matches
        // bad_alloc and would report its bare what() text.
        result = failed_result(memory_limit_message(), context.method);
    } catch (const std::exception& e) {
        std::string message = e.what();
        if (message.empty()) {
            message = error_kind_name(e);
        }
        result = failed_result(message, context.method);
    } catch (...) {
        result = failed_result(text(Texts::tr("未知错误")), context.method);
    }
    if (rendered) {
        rendered->database.close();
    }
    crash_point("result");
    write_result_file(work / "result.json", result);
    events.close();
    return result;
}

} // namespace tessvane
