#pragma once
// Moves finished parts from the staging directory to their final names as one set, journalled
// in the job database so that a half-finished publication can be undone, even by another
// process after this one was killed.

#include "model/job_context.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessvane {

class Database;

struct Publication {
    std::vector<std::filesystem::path> outputs; // final paths of the first 20 parts
    std::int64_t count = 0;                     // number of parts
    int next_serial = 0;                        // serial used + 1
};

// Final file name of `part` (1-based) of a document with `count` parts under `serial`:
// "a.png", "a_2.png", "a_001.png", "a_2_003.png".
std::string final_name(const std::string& base, const std::string& extension, int serial,
                       std::int64_t part, std::int64_t count);

// Publishes the parts listed in `outputs` under the first free serial from `starting_serial`.
// Never replaces an existing file. Fails with Cancelled on a stop, or with the error that
// stopped a move; in both cases the moves made are undone first.
Publication publish_images(Database& database, const std::filesystem::path& output,
                           const std::string& base, const std::string& extension,
                           std::int64_t count, JobContext& context, int starting_serial = 1);

// Undoes every journalled move whose target still is the file that was moved, then empties the
// journal. Files of others under the final names are never touched.
void rollback_publication(Database& database);

// Runs rollback_publication on work/"pages.sqlite" when it has a journal.
void recover_publication(const std::filesystem::path& work);

} // namespace tessvane
