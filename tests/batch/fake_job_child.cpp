// A stand-in for the document-job child that follows the same start-up protocol (arguments,
// options pipe, shared-memory channel) but misbehaves on purpose, so that the supervisor's
// handling of awkward children can be tested with real processes.
//
//   fake_job_child MODE [MODE_ARG] --tessvane-document-job SOURCE OUTPUT STAGE WORK SERIAL O C
//
// Modes:
//   ignore-cancel        never looks at the cancel event and ignores SIGTERM
//   engine PIDFILE       runs a long engine through the job context (stops when cancelled)
//   stubborn-engine PIDFILE  starts a long engine, reports it, then hangs ignoring everything
//   flood N              sends N log events at once, waits, then writes a failed record
//   publish-then-die     renders and publishes the source, then kills itself before its record
//   crash                exits with status 7 without a record
//   end-at-once          exits with status 5 before it reads its options
//   last-words N         sends N warnings, writes a failed record and exits at once
//   limits FILE          writes its own address-space limit and its engine's to FILE

#include "batch/job_channel.h"
#include "model/job_context.h"
#include "model/options_json.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/utf8_path.h"
#include "render/document_job.h"
#include "render/job_result.h"
#include "render/publication.h"
#include "render/renderer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace tessvane;

int main(int argc, char** argv) {
    int marker = 1;
    while (marker < argc && std::strcmp(argv[marker], "--tessvane-document-job") != 0) {
        ++marker;
    }
    if (marker + 8 != argc) {
        std::fprintf(stderr, "fake_job_child: bad arguments\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string mode_arg = marker > 2 ? argv[2] : "";
    if (mode == "end-at-once") {
        return 5;
    }
    const auto source = utf8_path(argv[marker + 1]);
    const auto output = utf8_path(argv[marker + 2]);
    const auto stage = utf8_path(argv[marker + 3]);
    const auto work = utf8_path(argv[marker + 4]);
    JobChannel channel = JobChannel::attach(parse_handle(argv[marker + 7]));
    const auto options_json =
        nlohmann::ordered_json::parse(read_all_and_close(parse_handle(argv[marker + 6])));
    const Options options = options_from_json(options_json);
    JobContext context(options, channel, channel, work);
    const auto sleep_for = [](double s) {
        std::this_thread::sleep_for(std::chrono::duration<double>(s));
    };

    if (mode == "ignore-cancel") {
        std::signal(SIGTERM, SIG_IGN);
        for (;;) {
            sleep_for(1);
        }
    }
    if (mode == "engine") {
        try {
            context.command({"/bin/sh", "-c", "echo $$ > '" + mode_arg + "'; exec sleep 100"});
        } catch (const std::exception&) {
        }
        write_result_file(work / "result.json", cancelled_result());
        return 0;
    }
    if (mode == "stubborn-engine") {
        std::signal(SIGTERM, SIG_IGN);
        ProcessOptions launch;
        launch.args = {"/bin/sh", "-c",
                       "trap '' TERM; echo $$ > '" + mode_arg + "'; while :; do sleep 1; done"};
        static Process engine = Process::start(launch);
        context.send(Event{EventKind::Pid, "", "", 0, engine.pid()});
        for (;;) {
            sleep_for(1);
        }
    }
    if (mode == "flood") {
        const int n = std::stoi(mode_arg);
        int sent = 0;
        for (int i = 0; i < n; ++i) {
            sent +=
                channel.try_send(Event{EventKind::Log, "INFO", std::to_string(i), 0, 0}) ? 1 : 0;
        }
        sleep_for(0.5);
        context.log("sent " + std::to_string(sent));
        sleep_for(0.5);
        write_result_file(work / "result.json", failed_result("flooded", ""));
        return 0;
    }
    if (mode == "publish-then-die") {
        RenderResult rendered = render_document(source, stage, context);
        publish_images(rendered.database, output, output_base_name(source, options.suffix),
                       output_extension(options), rendered.total_parts, context, 1);
        rendered.database.close();
        ::raise(SIGKILL);
    }
    if (mode == "last-words") {
        const int n = std::stoi(mode_arg);
        for (int i = 0; i < n; ++i) {
            context.log("last " + std::to_string(i), "WARN");
        }
        write_result_file(work / "result.json", failed_result("ended", ""));
        return 0;
    }
    if (mode == "limits") {
        rlimit own{};
        getrlimit(RLIMIT_AS, &own);
        const std::string soft =
            own.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(own.rlim_cur / 1024);
        context.command(
            {"/bin/sh", "-c",
             "echo " + soft + " > '" + mode_arg + "'; ulimit -v >> '" + mode_arg + "'"});
        write_result_file(work / "result.json", failed_result("measured", ""));
        return 0;
    }
    if (mode == "crash") {
        return 7;
    }
    std::fprintf(stderr, "fake_job_child: unknown mode %s\n", mode.c_str());
    return 2;
}
