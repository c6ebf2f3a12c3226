// The result record a child leaves: a record or the reader's own failure, never the JSON
// library's exception; a record survives its own writing.

#include "base/errors.h"
#include "fuzz_check.h"
#include "render/job_result.h"

using namespace tessvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::ordered_json::parse(fuzz::text_of(data, size), nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    JobResult result;
    try {
        result = job_result_from_json(json);
    } catch (const Error&) {
        return 0;
    }
    const auto written = to_json(result);
    fuzz::require(to_json(job_result_from_json(written)) == written, "result record round trip");
    return 0;
}
