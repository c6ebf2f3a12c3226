/*
 * Converts a document to PDF by filling in a WordExport job and running it through
 * word_export_pdf, while an observer turns its callbacks into cancellation checks, a process id
 * event and progress for the JobContext. The result counts only once the target is found on disk.
 */
#include "base/errors.h"
#include "base/texts.h"
#include "platform/word_automation.h"
#include "prepare/preparation.h"

#include <filesystem>

#ifndef TESSVANE_WORD_PLACEHOLDER_PASSWORD
#error "TESSVANE_WORD_PLACEHOLDER_PASSWORD is set by the build (see CMakeLists.txt)"
#endif

namespace tessvane {

namespace {

// Passes Word's reports on to the job's supervisor.
class JobWordObserver : public WordObserver {
public:
    explicit JobWordObserver(JobContext& context) : context_(context) {}

    void check() override { context_.check(); }
    void word_process(std::int64_t pid) override {
        Event event;
        event.kind = EventKind::Pid;
        event.pid = pid;
        context_.send(event);
    }
    void opening() override {
        context_.progress(0.05, text(Texts::tr("Microsoft Word 正在排版")), true);
    }

private:
    JobContext& context_;
};

} // namespace

std::filesystem::path word_to_pdf(const std::filesystem::path& source,
                                  const std::filesystem::path& target, JobContext& context) {
    WordExport job;
    job.source = std::filesystem::absolute(source);
    job.target = std::filesystem::absolute(target);
    job.placeholder = TESSVANE_WORD_PLACEHOLDER_PASSWORD;
    // Without a password in the options, the placeholder is sent as the open password too, so
    // `placeholder` must be set first.
    job.open_password =
        context.options.password.empty() ? job.placeholder : context.options.password;
    JobWordObserver observer(context);
    word_export_pdf(job, observer);

    std::error_code ec;
    // With `ec`, a failed lookup yields false instead of throwing, so it ends in the same error as
    // an absent file.
    if (!std::filesystem::is_regular_file(target, ec)) {
        throw Error(text(Texts::tr("Word 没有生成 PDF，请检查文件是否损坏或受密码保护。")));
    }
    context.method = "Microsoft Word";
    return target;
}

} // namespace tessvane
