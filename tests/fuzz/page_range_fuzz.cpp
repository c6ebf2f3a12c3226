// The page-range syntax: a valid text gives ascending, disjoint intervals inside the document.

#include "base/errors.h"
#include "fuzz_check.h"
#include "model/page_range.h"

using namespace tessvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text_of(data, size);
    try {
        validate_range(text);
    } catch (const Error&) {
        return 0;
    }
    // This runs outside the try block, so a text that passed validation must not throw for these
    // counts. With 0 pages no interval can meet the checks, so the list must be empty.
    for (const int count : {0, 1, 7, 1000}) {
        int previous_last = -1;
        for (const auto& [first, last] : page_intervals(text, count)) {
            fuzz::require(first <= last, "interval ends before it starts");
            // Both bounds are inclusive: after 0 to 2, a start of 3 passes and 2 aborts.
            fuzz::require(first > previous_last, "intervals overlap or go backwards");
            fuzz::require(first >= 0 && last < count, "interval outside the document");
            previous_last = last;
        }
    }
    return 0;
}
