// One field of the CSV report: read back by the usual CSV rules it is the text it was made from.

#include "batch/csv_report.h"
#include "fuzz_check.h"

using namespace tessvane;

namespace {

// The text of one CSV field as a reader sees it.
std::string read_field(const std::string& field) {
    if (field.empty() || field.front() != '"') {
        return field;
    }
    fuzz::require(field.size() >= 2 && field.back() == '"', "quoted field not closed");
    std::string text;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        if (field[i] == '"') {
            fuzz::require(field[i + 1] == '"', "lone quote inside a quoted field");
            ++i;
        }
        text += field[i];
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text_of(data, size);
    const std::string field = csv_field(text);
    if (field.find_first_of(",\r\n") != std::string::npos) {
        fuzz::require(field.front() == '"', "separator outside quotes");
    }
    fuzz::require(read_field(field) == text, "csv field round trip");
    return 0;
}
