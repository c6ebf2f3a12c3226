#include "model/job_context.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/limits.h"
#include "model/unicode_text.h"
#include "platform/process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string_view>
#include <system_error>

namespace tessvane {

namespace {

// The last `bytes` bytes of the file (all of it when shorter); empty when unreadable.
std::string read_tail(const std::filesystem::path& path, std::size_t bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    const std::streamoff size = in.tellg();
    if (size <= 0) {
        return {};
    }
    const std::streamoff start =
        std::max<std::streamoff>(0, size - static_cast<std::streamoff>(bytes));
    in.seekg(start);
    std::string data(static_cast<std::size_t>(size - start), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return data;
}

// Whether `line` is the complaint of the shell that runs `program` as a script about one of the
// script's own lines ("/usr/bin/chromium: 9: [: 25275936768: unexpected operator", or with
// "line 9" from bash): a launcher script's noise, not the engine's words.
bool launcher_line(std::string_view line, std::string_view program) {
    if (program.empty() || !line.starts_with(program) ||
        !line.substr(program.size()).starts_with(": ")) {
        return false;
    }
    line.remove_prefix(program.size() + 2);
    if (line.starts_with("line ")) {
        line.remove_prefix(5);
    }
    const std::size_t digits = line.find_first_not_of("0123456789");
    return digits != 0 && digits != std::string_view::npos && line.substr(digits).starts_with(": ");
}

std::string without_launcher_lines(const std::string& text, std::string_view program) {
    std::string kept;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t newline = text.find('\n', begin);
        const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
        const std::string_view line(text.data() + begin, end - begin);
        if (!launcher_line(line, program)) {
            kept += line;
        }
        begin = end;
    }
    return kept;
}

// Output trimmed of white space and cut to its last characters; valid UTF-8.
std::string output_detail(const std::string& output) {
    const std::u32string decoded = decode_utf8_lossy(output);
    std::u32string_view detail = trim_unicode_space(decoded);
    if (detail.size() > limits::engine_message_chars) {
        detail = detail.substr(detail.size() - limits::engine_message_chars);
    }
    return encode_utf8(detail);
}

// The failure message with the end of the engine's output, if it said anything. What the shell
// said about the lines of `program`, a launcher script, is left out unless it is all there is.
std::string engine_failure(const std::filesystem::path& log_path, std::string_view program) {
    const std::string tail = read_tail(log_path, limits::engine_log_tail_bytes);
    std::string detail = output_detail(without_launcher_lines(tail, program));
    if (detail.empty()) {
        detail = output_detail(tail);
    }
    std::string message = text(Texts::tr("转换引擎未生成有效文档。"));
    if (!detail.empty()) {
        message += ' ';
        message += detail;
    }
    return message;
}

// Ends an engine that is still running: SIGTERM to its group, terminate, then kill; one that
// survives even that is given up with a warning.
void end_engine(Process& engine, JobContext& context) noexcept {
    try {
        if (!engine.running()) {
            return;
        }
        engine.terminate_group();
        engine.terminate();
        if (!engine.wait_for(limits::engine_term_wait)) {
            engine.kill();
            engine.wait_for(limits::engine_term_wait);
        }
    } catch (...) {
        // Whatever is left is killed and reaped below.
    }
    if (!engine.close()) {
        context.log(text(Texts::tr("转换引擎进程强制结束后 %1 秒仍未退出，已不再等待。"),
                         static_cast<int>(Process::reap_wait)),
                    "WARN");
    }
}

} // namespace

JobContext::JobContext(Options job_options, const CancelSignal& cancel, EventChannel& events,
                       std::filesystem::path work_dir)
    : options(std::move(job_options)), work(std::move(work_dir)), cancel_(cancel), events_(events) {
}

void JobContext::check() const {
    if (cancel_.is_set()) {
        throw Cancelled();
    }
}

void JobContext::send(const Event& event) noexcept {
    events_.try_send(event);
}

void JobContext::log(const std::string& text, const std::string& level) noexcept {
    try {
        Event event;
        event.kind = EventKind::Log;
        event.level = level;
        event.text = text;
        send(event);
    } catch (...) {
        // Logging is best effort.
    }
}

void JobContext::progress(double fraction, const std::string& text, bool force) noexcept {
    const double now = monotonic_seconds();
    if (!force && now - last_progress < limits::progress_interval) {
        return;
    }
    last_progress = now;
    try {
        Event event;
        event.kind = EventKind::Progress;
        event.fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 0.99);
        event.text = text;
        send(event);
    } catch (...) {
        // Progress is best effort.
    }
}

std::filesystem::path JobContext::engine_temp_folder() const {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(work / "tmp", ec);
    return ec ? work / "tmp" : folder;
}

void JobContext::command(const std::vector<std::string>& args,
                         const std::filesystem::path& expected, bool own_temp_folder) {
    check();
    const std::filesystem::path log_path = work / "engine.log";
    ProcessOptions launch;
    launch.args = args;
    launch.output = log_path;
    launch.end_with_parent = true; // the engine ends with the document child, however it ends
    if (own_temp_folder) {
        launch.temp_folder = engine_temp_folder();
        std::filesystem::create_directories(launch.temp_folder);
    }
    Process engine = Process::start(launch);

    Event started;
    started.kind = EventKind::Pid;
    started.pid = engine.pid();
    send(started);

    try {
        // Stop checks between waits; a wait ends as soon as the engine exits.
        while (!engine.wait_for(limits::engine_poll)) {
            check();
        }
    } catch (...) {
        end_engine(engine, *this);
        throw;
    }

    std::error_code ec;
    const bool produced = expected.empty() || std::filesystem::is_regular_file(expected, ec);
    if (engine.exit_code() != 0 || !produced) {
        const std::string& program = args.front();
        throw Error(engine_failure(log_path, program.find('/') != std::string::npos
                                                 ? program
                                                 : find_program_on_path(program)));
    }
}

double monotonic_seconds() noexcept {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace tessvane
