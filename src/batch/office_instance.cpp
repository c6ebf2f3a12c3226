#include "batch/office_instance.h"

#include "base/texts.h"
#include "model/document_types.h"
#include "model/job_context.h"
#include "platform/office_sockets.h"
#include "platform/utf8_path.h"
#include "prepare/html_printing.h"
#include "prepare/office_bridge.h"
#include "prepare/office_engine.h"
#include "prepare/office_profile.h"

namespace tessvane {

namespace {

// LibreOffice ends with this status after it created a fresh profile, asking to be started
// again (its own launcher does that); twice is plenty.
constexpr int restart_status = 81;
constexpr int restarts_allowed = 2;
// Seconds a starting LibreOffice has to answer, and a Python check to finish.
constexpr int start_patience = 60;
constexpr double python_check_patience = 20.0;
constexpr double poll_pause = 0.05;

// The program to start. On POSIX systems "soffice" is a launcher script or a splash program that
// starts soffice.bin beside it as its own child; started directly, soffice.bin is the process
// that ends with the batch (a child of a killed launcher would run on).
std::string office_binary(const std::string& program) {
#ifndef _WIN32
    std::error_code ec;
    const auto real = std::filesystem::canonical(utf8_path(program), ec);
    if (!ec && real.filename() == "soffice") {
        const auto binary = real.parent_path() / "soffice.bin";
        if (std::filesystem::is_regular_file(binary, ec)) {
            return path_utf8(binary);
        }
    }
#endif
    return program;
}

// Runs `launch` to its end (at most `patience` seconds, `check` between polls); its exit status,
// or nullopt when it could not start or took too long.
std::optional<int> run_briefly(const ProcessOptions& launch, double patience,
                               const std::function<void()>& check) {
    Process process;
    try {
        process = Process::start(launch);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const double started = monotonic_seconds();
    while (!process.wait_for(poll_pause)) {
        check();
        if (monotonic_seconds() - started > patience) {
            return std::nullopt;
        }
    }
    return process.exit_code();
}

} // namespace

OfficeInstance::OfficeInstance(std::filesystem::path workspace, std::uint64_t memory_limit,
                               std::function<void(const std::string&, const std::string&)> log)
    : workspace_(std::move(workspace)), memory_limit_(memory_limit), log_(std::move(log)) {}

OfficeInstance::~OfficeInstance() {
    end();
}

const std::string& OfficeInstance::python(const std::string& program,
                                          const std::function<void()>& check) {
    if (!python_) {
        python_.emplace();
        for (const std::string& candidate : office_python_candidates(program)) {
            ProcessOptions launch;
            launch.args = office_python_check(candidate);
            launch.end_with_parent = true;
            if (run_briefly(launch, python_check_patience, check) == 0) {
                *python_ = candidate;
                break;
            }
        }
        if (python_->empty()) {
            log_(text(Texts::tr("未找到 LibreOffice 的 Python 接口（python3-uno），每个 Office "
                                "文档将单独启动 LibreOffice。")),
                 "WARN");
        }
    }
    return *python_;
}

OfficeConnection OfficeInstance::connection_for(const std::string& source, const Options& options,
                                                const std::function<void()>& check,
                                                const std::function<void()>& starting) {
    if (unusable_ || document_class(source) != DocumentClass::Office) {
        return {};
    }
    const auto [route, program] = choose_office_engine(extension_of(source), options);
    if (route != OfficeRoute::LibreOffice || python(program, check).empty()) {
        return {};
    }
    if (program != program_ || served_ >= documents_per_start || !running()) {
        end();
        if (starting) {
            starting();
        }
        try {
            if (!start(program, check)) {
                end();
                unusable_ = true;
                log_(
                    text(Texts::tr("LibreOffice 未能以常驻方式启动，本批次的 Office 文档将各自启动 "
                                   "LibreOffice。")),
                    "WARN");
                return {};
            }
        } catch (...) {
            end();
            throw;
        }
    }
    ++served_;
    return {*python_, address_};
}

bool OfficeInstance::start(const std::string& program, const std::function<void()>& check) {
    folder_.emplace(workspace_, "office-");
    program_ = program;
    served_ = 0;
    address_ = "pipe,name=tessvane-" + folder_->path().filename().string();
    ProcessOptions launch;
    launch.args = {office_binary(program),
                   "-env:UserInstallation=" + file_uri(folder_->path() / "profile"),
                   "--headless",
                   "--invisible",
                   "--nologo",
                   "--nodefault",
                   "--nofirststartwizard",
                   "--norestore",
                   "--nolockcheck"};
    launch.output = folder_->path() / "office.log";
    launch.detached = true;
    launch.end_with_parent = true; // a killed batch never leaves its LibreOffice running
    // Like the engines a document job starts, LibreOffice is not bound by the job's address
    // space ceiling (POSIX); on Windows it shares the job object's memory limit, as they do.
    launch.address_space_limit = 0;
    launch.temp_folder = folder_->path() / "tmp";
    std::filesystem::create_directories(launch.temp_folder);

    prepare_office_profile(folder_->path() / "profile");
    // A fresh profile makes LibreOffice end with the restart status soon after it started, also
    // after it accepted a connection. Creating the profile in a run of its own first avoids that.
    {
        ProcessOptions prepare = launch;
        prepare.args.push_back("--terminate_after_init");
        prepare.output = folder_->path() / "profile.log";
        if (run_briefly(prepare, start_patience, check) != 0) {
            return false;
        }
    }
    launch.args.push_back("--accept=" + address_ + ";urp;StarOffice.ComponentContext");

    const auto launch_now = [&] {
        process_ = Process::start(launch);
        job_.emplace(process_.pid(), memory_limit_);
    };
    try {
        launch_now();
    } catch (const std::exception&) {
        return false;
    }

    ProcessOptions probe_launch;
    probe_launch.args = office_probe_command({*python_, address_}, start_patience);
    probe_launch.end_with_parent = true;
    Process probe;
    try {
        probe = Process::start(probe_launch);
    } catch (const std::exception&) {
        return false;
    }
    int restarts = 0;
    for (;;) {
        check();
        if (probe.wait_for(poll_pause)) {
            return probe.exit_code() == 0 && running();
        }
        if (process_.poll()) {
            if (process_.exit_code() != restart_status || restarts == restarts_allowed) {
                return false;
            }
            ++restarts;
            try {
                launch_now();
            } catch (const std::exception&) {
                return false;
            }
        }
    }
}

bool OfficeInstance::running() {
    return process_.valid() && !process_.poll();
}

void OfficeInstance::end() noexcept {
    if (job_) {
        job_->close();
        job_.reset();
    }
    if (process_.valid()) {
        process_.close();
    }
    process_ = Process();
    if (folder_) {
        remove_office_sockets(file_uri(folder_->path() / "profile"),
                              address_.substr(address_.find('=') + 1));
        folder_->remove();
        folder_.reset();
    }
    address_.clear();
}

} // namespace tessvane
