#pragma once
// The state record of one batch, as the window shows it: the phase, the counters and texts.

#include <cstdint>
#include <optional>
#include <string>

namespace tessvane {

// Where a batch stands. The last four end a batch.
enum class Phase {
    Preparing,   // the worker exists; its thread has not begun the scan
    Scanning,    // the sources are being scanned into the queue
    Processing,  // the queued documents are being processed
    Stopping,    // a stop was requested and the thread has not ended yet
    NoDocuments, // the scan found no document to process
    Finished,    // every queued document was processed
    Stopped,     // the batch ended because of a stop
    Failed,      // the batch ended because of an unexpected error
};

// The text of a phase ("准备", "扫描中", ...). The one place these texts live. The Chinese text,
// marked for translation: shown through Texts::tr(phase_text(phase)).
const char* phase_text(Phase phase);

struct BatchState {
    Phase phase = Phase::Preparing;
    std::int64_t total = 0;   // documents queued; grows while the scan runs. A batch of one
                              // shard counts those of its shard only.
    std::int64_t done = 0;    // documents finished with success or failure
    std::int64_t success = 0; // documents finished with success
    std::int64_t failed = 0;  // documents finished with failure
    std::int64_t images = 0;  // image files written by the successes
    double fraction = 0.0;    // progress of the current document, 0..1
    std::string current;      // one line on what happens now
    std::string report;       // path of the CSV report once created
    double elapsed = 0.0;     // seconds since the thread body started

    bool operator==(const BatchState&) const = default;
};

// Fields of the state record to change together; unset ones keep their values. Written with
// designated initializers, in the order of the fields: {.fraction = 0.0, .current = name}.
struct StateUpdate {
    std::optional<Phase> phase{};
    std::optional<std::int64_t> total{};
    std::optional<std::int64_t> done{};
    std::optional<std::int64_t> success{};
    std::optional<std::int64_t> failed{};
    std::optional<std::int64_t> images{};
    std::optional<double> fraction{};
    std::optional<std::string> current{};
    std::optional<std::string> report{};
    std::optional<double> elapsed{};
};

// Sets the fields `update` gives.
void merge(BatchState& state, StateUpdate update);

} // namespace tessvane
