/*
 * Turns a start with the job marker into one document conversion: it checks the arguments,
 * attaches to the inherited handles, reads the options and runs the job. Exit status 2 means a
 * malformed start, 1 an exception.
 */
#include "batch/child_entry.h"

#include "base/errors.h"
#include "base/interface_translation.h"
#include "batch/job_channel.h"
#include "model/options_json.h"
#include "platform/pipe.h"
#include "platform/utf8_path.h"
#include "render/document_job.h"
#include "render/job_result.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessvane {

std::optional<int> run_document_job_child(int argc, char** argv) {
    // An ordinary start leaves here before anything is touched.
    if (argc < 2 || std::strcmp(argv[1], document_job_marker) != 0) {
        return std::nullopt;
    }
    // The batch that started this child chose the language and passed it on in the environment.
    use_interface_language(language_from_environment());
    // Nine are the program, the marker and seven job arguments; eleven add the two for
    // LibreOffice.
    if (argc != 9 && argc != 11) {
        std::fprintf(stderr, "document job: wrong number of arguments\n");
        return 2;
    }
    try {
        const NativeHandle options_handle = parse_handle(argv[7]);
        const NativeHandle channel_handle = parse_handle(argv[8]);
        if (options_handle < 0 || channel_handle < 0) {
            std::fprintf(stderr, "document job: bad handles\n");
            return 2;
        }
        JobChannel channel = JobChannel::attach(channel_handle);
        const Options options =
            options_from_json(nlohmann::ordered_json::parse(read_all_and_close(options_handle)));
        // atoi gives 0 for text that is no number, so "0" and "abc" both become serial 1.
        const int serial = std::max(1, std::atoi(argv[6]));
        OfficeConnection office;
        if (argc == 11) {
            office = {argv[9], argv[10]};
        }
        // The one channel object fills two parameters of the job.
        document_job(utf8_path(argv[2]), utf8_path(argv[3]), utf8_path(argv[4]), utf8_path(argv[5]),
                     options, channel, channel, serial, office);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "document job: %s\n", e.what());
        return 1;
    }
}

} // namespace tessvane
