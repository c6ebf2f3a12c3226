/*
 * Sweeps up folders whose batch ended without cleaning up. Both sweeps first collect candidates by
 * name prefix, then try to take each one's owner lock, and act only when they get it, except that
 * a staging folder without a lock file is judged by age. Either way a staging folder goes through
 * finish_abandoned_stage(), which settles its recorded publication before deleting the record with
 * the folder. Errors never leave the three public functions; they show up as a lower count, a
 * false result or a log message.
 */
#include "batch/leftovers.h"

#include "base/texts.h"
#include "platform/office_sockets.h"
#include "platform/owner_lock.h"
#include "platform/utf8_path.h"
#include "prepare/html_printing.h"
#include "render/publication_record.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace tessvane {

namespace {

// is_directory follows links, so the second test is needed to keep the sweep from working through
// a link on a folder elsewhere.
bool is_plain_folder(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    return entry.is_directory(ec) && !entry.is_symlink(ec);
}

// Seconds since the folder last changed; 0 when that cannot be told.
double age_seconds(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto changed = std::filesystem::last_write_time(folder, ec);
    if (ec) {
        // Zero reads as just changed, so a folder of unknown age is kept.
        return 0.0;
    }
    return std::chrono::duration<double>(std::filesystem::file_time_type::clock::now() - changed)
        .count();
}

std::string first_target(const StageRecovery& recovery) {
    std::string names =
        recovery.targets.empty() ? std::string() : path_utf8(recovery.targets.front());
    // The number is the total, including the file named: three targets give "a.png 等 3 个文件".
    if (recovery.targets.size() > 1) {
        names += text(Texts::tr(" 等 %1 个文件"), static_cast<long long>(recovery.targets.size()));
    }
    return names;
}

// A missing or unreadable file gives an empty string, which the caller takes as no staging folder
// named.
std::string read_note(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

bool finish_abandoned_stage(const std::filesystem::path& stage, const LeftoverLog& log) noexcept {
    try {
        // Has to come before the removal, since the record it works from lies in the folder.
        // Outcomes other than the two below are removed without a message.
        const StageRecovery recovery = recover_stage(stage);
        if (recovery.outcome == StageOutcome::Kept) {
            log(text(Texts::tr("上次中断的转换已完整发布，图片保留：%1"), first_target(recovery)),
                "WARN");
        } else if (recovery.outcome == StageOutcome::Undone) {
            log(text(Texts::tr("上次中断的转换未完成发布，已撤回其图片：%1"),
                     first_target(recovery)),
                "WARN");
        }
    } catch (const std::exception& e) {
        // What cannot be undone stays, and so does the folder with its record for a later try.
        try {
            // The log callback may throw as well, and an exception leaving a noexcept function
            // would end the program.
            log(text(Texts::tr("无法收尾上次中断的转换 %1：%2"), path_utf8(stage), e.what()),
                "WARN");
        } catch (...) {
        }
        return false;
    }
    std::error_code ec;
    std::filesystem::remove_all(stage, ec);
    return !ec;
}

int remove_abandoned_stages(const std::filesystem::path& output, const LeftoverLog& log,
                            double lockless_age) noexcept {
    int removed = 0;
    try {
        // Collected first, because whether a directory iterator notices entries removed during the
        // walk is unspecified.
        std::vector<std::filesystem::path> stages;
        std::error_code ec;
        // If the folder cannot be opened, ec is set and the loop does not run, so nothing is
        // removed.
        for (auto it = std::filesystem::directory_iterator(output, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (it->path().filename().string().starts_with(".tessvane-") && is_plain_folder(*it)) {
                stages.push_back(it->path());
            }
        }
        for (const auto& stage : stages) {
            std::error_code exists_ec;
            if (std::filesystem::exists(stage / OwnerLock::file_name, exists_ec)) {
                // A null lock means the folder is not ours to touch. Otherwise the lock is held
                // until this pass ends, and so through the whole recovery.
                const std::unique_ptr<OwnerLock> lock = OwnerLock::take_abandoned(stage);
                if (lock && finish_abandoned_stage(stage, log)) {
                    ++removed;
                }
            } else if (!exists_ec && age_seconds(stage) > lockless_age &&
                       finish_abandoned_stage(stage, log)) {
                // Reached only when the lock file is known to be absent: a failed lookup sets
                // exists_ec and leaves the folder alone. At the default of 600 seconds, a folder
                // changed five minutes ago stays and one changed eleven minutes ago may go.
                ++removed;
            }
        }
    } catch (...) {
    }
    return removed;
}

int remove_abandoned_workspaces(const std::filesystem::path& temp,
                                const LeftoverLog& log) noexcept {
    int removed = 0;
    try {
        std::vector<std::filesystem::path> workspaces;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(temp, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (it->path().filename().string().starts_with("tessvane-batch-") &&
                is_plain_folder(*it)) {
                workspaces.push_back(it->path());
            }
        }
        for (const auto& workspace : workspaces) {
            const std::unique_ptr<OwnerLock> lock = OwnerLock::take_abandoned(workspace);
            // Without the lock the batch may still be running, so its jobs are not even looked at.
            if (!lock) {
                continue;
            }
            std::error_code jobs_ec;
            for (auto job = std::filesystem::directory_iterator(workspace, jobs_ec);
                 !jobs_ec && job != std::filesystem::directory_iterator(); job.increment(jobs_ec)) {
                const std::string name = job->path().filename().string();
                // The folder name doubles as the pipe name: OfficeInstance listens on "tessvane-"
                // plus this name, so "office-x" belongs to "tessvane-office-x".
                if (name.starts_with("office-")) {
                    // The batch's LibreOffice died with it and left its sockets.
                    remove_office_sockets(file_uri(job->path() / "profile"), "tessvane-" + name);
                    continue;
                }
                if (!name.starts_with("tessvane-job-")) {
                    continue;
                }
                // The staging folder lies outside the workspace, and this note is what leads to it
                // from here, so it must be read before the workspace is deleted.
                const std::string stage = read_note(job->path() / stage_note_name);
                if (stage.empty()) {
                    continue;
                }
                const auto stage_path = utf8_path(stage);
                // The staging folder has a lock of its own, needed besides the workspace's. The
                // result is not used: a stage that could not be finished keeps its record, and the
                // workspace goes regardless.
                if (const auto stage_lock = OwnerLock::take_abandoned(stage_path)) {
                    finish_abandoned_stage(stage_path, log);
                }
            }
            std::error_code remove_ec;
            std::filesystem::remove_all(workspace, remove_ec);
            // A workspace that was only partly deleted is not counted.
            removed += remove_ec ? 0 : 1;
        }
    } catch (...) {
    }
    return removed;
}

} // namespace tessvane
