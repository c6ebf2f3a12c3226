/*
 * Gives each phase its source text and applies partial updates to a batch's state record.
 */
#include "batch/batch_state.h"

#include "base/plain_text.h"

#include <utility>

namespace tessvane {

const char* phase_text(Phase phase) {
    switch (phase) {
    case Phase::Preparing:
        return QT_TRANSLATE_NOOP("Texts", "准备");
    case Phase::Scanning:
        return QT_TRANSLATE_NOOP("Texts", "扫描中");
    case Phase::Processing:
        return QT_TRANSLATE_NOOP("Texts", "处理中");
    case Phase::Stopping:
        return QT_TRANSLATE_NOOP("Texts", "停止中");
    case Phase::NoDocuments:
        return QT_TRANSLATE_NOOP("Texts", "无文档");
    case Phase::Finished:
        return QT_TRANSLATE_NOOP("Texts", "已完成");
    case Phase::Stopped:
        return QT_TRANSLATE_NOOP("Texts", "已停止");
    case Phase::Failed:
        return QT_TRANSLATE_NOOP("Texts", "任务异常");
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// Takes no lock itself; BatchWorker::update calls it with the lock held. A new field of the record
// needs its own line here.
void merge(BatchState& state, StateUpdate update) {
    // Tests whether a value was given, not what it is: 0 or an empty string still overwrites.
    const auto take = [](auto& field, auto& value) {
        if (value) {
            field = std::move(*value);
        }
    };
    take(state.phase, update.phase);
    take(state.total, update.total);
    take(state.done, update.done);
    take(state.success, update.success);
    take(state.failed, update.failed);
    take(state.images, update.images);
    take(state.fraction, update.fraction);
    take(state.current, update.current);
    take(state.report, update.report);
    take(state.elapsed, update.elapsed);
}

} // namespace tessvane
