#pragma once
// The batch's one LibreOffice. It starts on the first document that LibreOffice converts, with
// a profile of its own in the batch's workspace, listens on a private UNO pipe and serves the
// batch's next Office documents, each loaded and exported by its document job through the UNO
// bridge. A document that ended abnormally (stopped, over its time limit, its job killed) takes
// the instance with it; the next Office document starts a new one. Without LibreOffice's Python
// bridge every document starts LibreOffice itself, as it always could.

#include "model/office_connection.h"
#include "model/options.h"
#include "platform/job_object.h"
#include "platform/process.h"
#include "platform/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tessvane {

class OfficeInstance {
public:
    // Documents one instance serves before it is started afresh, so that what LibreOffice keeps
    // from earlier documents does not pile up over a long batch.
    static constexpr int documents_per_start = 40;

    // `workspace`: the batch's folder for its own files; `memory_limit`: a document job's memory
    // ceiling in bytes (0: none), which on Windows binds LibreOffice as it binds the engines a
    // job starts; `log`: the batch's log.
    OfficeInstance(std::filesystem::path workspace, std::uint64_t memory_limit,
                   std::function<void(const std::string&, const std::string&)> log);
    ~OfficeInstance();
    OfficeInstance(const OfficeInstance&) = delete;
    OfficeInstance& operator=(const OfficeInstance&) = delete;

    // The connection the document job of `source` uses: the running instance, started now when
    // the document goes to LibreOffice and none runs. Empty for documents that do not go to
    // LibreOffice, and when the instance cannot be used (no Python bridge, it did not start):
    // the job then starts LibreOffice itself. `check` is called while waiting and may throw
    // (a stop); the instance is then ended. `starting` is called before LibreOffice starts.
    OfficeConnection connection_for(const std::string& source, const Options& options,
                                    const std::function<void()>& check,
                                    const std::function<void()>& starting = {});

    // Ends the instance (its whole process group) and removes its profile. Harmless to repeat.
    void end() noexcept;

    bool running();
    // The instance's process id while it runs, else 0.
    std::int64_t pid() const { return process_.valid() ? process_.pid() : 0; }

private:
    // Starts LibreOffice `program` and waits until it answers; false when it does not.
    bool start(const std::string& program, const std::function<void()>& check);
    // The interpreter with LibreOffice's UNO module, looked for once; empty when there is none.
    // `check` is called while a candidate is tried.
    const std::string& python(const std::string& program, const std::function<void()>& check);

    std::filesystem::path workspace_;
    std::uint64_t memory_limit_;
    std::function<void(const std::string&, const std::string&)> log_;
    std::optional<std::string> python_; // looked for once per batch
    bool unusable_ = false;             // it failed to start once: not tried again
    std::string program_;
    std::string address_;
    int served_ = 0;
    std::optional<TempDir> folder_; // the profile, LibreOffice's temporary files and its log
    Process process_;
    std::optional<WindowsJob> job_;
};

} // namespace tessvane
