#include "batch/leftovers.h"

#include "platform/owner_lock.h"
#include "render/publication.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace tessvane {

namespace {

// The folders directly in `parent` whose name starts with `prefix` and whose owner is gone.
std::vector<std::filesystem::path> abandoned(const std::filesystem::path& parent,
                                             const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(parent, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        const auto& path = it->path();
        if (path.filename().string().starts_with(prefix) && it->is_directory(type_ec) &&
            !it->is_symlink(type_ec) && OwnerLock::owner_gone(path)) {
            found.push_back(path);
        }
    }
    return found;
}

bool reported_success(const std::filesystem::path& work) {
    std::ifstream in(work / "result.json", std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto record = nlohmann::json::parse(text.str(), nullptr, false);
    return record.is_object() && record.value("status", "") == "success";
}

} // namespace

int remove_abandoned_workspaces(const std::filesystem::path& temp) noexcept {
    int removed = 0;
    try {
        for (const auto& workspace : abandoned(temp, "tessvane-batch-")) {
            std::error_code ec;
            for (auto it = std::filesystem::directory_iterator(workspace, ec);
                 !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
                const auto& work = it->path();
                if (work.filename().string().starts_with("tessvane-job-") &&
                    !reported_success(work)) {
                    try {
                        recover_publication(work);
                    } catch (...) {
                        // What cannot be undone stays; the workspace still goes.
                    }
                }
            }
            std::filesystem::remove_all(workspace, ec);
            removed += ec ? 0 : 1;
        }
    } catch (...) {
    }
    return removed;
}

int remove_abandoned_stages(const std::filesystem::path& output) noexcept {
    int removed = 0;
    try {
        for (const auto& stage : abandoned(output, ".tessvane-")) {
            std::error_code ec;
            std::filesystem::remove_all(stage, ec);
            removed += ec ? 0 : 1;
        }
    } catch (...) {
    }
    return removed;
}

} // namespace tessvane
