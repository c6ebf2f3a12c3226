// tessvane-overhead-bench: what one document costs beyond its own rendering.
//
//   tessvane-overhead-bench [--batch PATH] [--work DIR] [--count N]
//
// Makes N one-page A4 text PDFs (default 200), converts them as one batch with the real
// tessvane-batch (one child process per document) and reports the median seconds per document
// from the batch's CSV report, split into:
//   process start   a child of the same program started and reaped without doing any work
//   Qt start        creating the child's Qt application object (offscreen)
//   job             the document job itself, measured in this process (render, publish, record)
//   supervision     the rest: folders, options pipe, event pump, recovery check, clean-up

#include "batch/child_entry.h"
#include "bench_support.h"
#include "model/local_events.h"
#include "platform/process.h"
#include "platform/qt_application.h"
#include "platform/temp_dir.h"
#include "render/document_job.h"
#include "render/job_result.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessvane;

using tessvane::bench_support::median;

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void make_page(const std::filesystem::path& path, int seed) {
    QPdfWriter writer(QString::fromStdString(path.string()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(36);
    painter.setFont(font);
    for (int line = 0; line < 60; ++line) {
        painter.drawText(QPoint(150, 200 + line * 55),
                         QStringLiteral("Document %1, line %2: a page of ordinary text to convert.")
                             .arg(seed)
                             .arg(line));
    }
}

// Seconds of each document from the report's "耗时秒" column.
std::vector<double> report_seconds(const std::filesystem::path& folder) {
    std::vector<double> seconds;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() != ".csv") {
            continue;
        }
        std::ifstream in(e.path());
        std::string line;
        std::getline(in, line); // header
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::stringstream row(line);
            for (std::string f; std::getline(row, f, ',');) {
                fields.push_back(f);
            }
            if (fields.size() >= 7) {
                seconds.push_back(std::atof(fields[6].c_str()));
            }
        }
    }
    return seconds;
}

double spawn_seconds(const std::vector<std::string>& args) {
    const double t = now();
    Process p = Process::start({args, {}, {}, true});
    p.wait_for(-1);
    return now() - t;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--qt-start") == 0) {
        ensure_qt_application();
        return 0;
    }
    std::string batch = (std::filesystem::path(argv[0]).parent_path() / "tessvane-batch").string();
    std::filesystem::path work = system_temp_folder() / "tessvane-overhead-bench";
    int count = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--batch") {
            batch = argv[i + 1];
        } else if (arg == "--work") {
            work = argv[i + 1];
        } else if (arg == "--count") {
            count = std::atoi(argv[i + 1]);
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ensure_qt_application();

    const auto docs = work / ("docs-" + std::to_string(count));
    std::filesystem::create_directories(docs);
    for (int i = 1; i <= count; ++i) {
        const auto path = docs / ("doc" + std::to_string(i) + ".pdf");
        if (!std::filesystem::exists(path)) {
            make_page(path, i);
        }
    }

    // Process start: a child of the same program that fails its argument check at once.
    std::vector<double> start, qt;
    for (int i = 0; i < 30; ++i) {
        start.push_back(spawn_seconds({batch, document_job_marker}));
        qt.push_back(spawn_seconds({argv[0], "--qt-start"}));
    }
    const double bare = median(start);
    const double qt_start = std::max(0.0, median(qt) - bare);

    // The job alone, in this process.
    std::vector<double> job;
    const auto scratch = work / "in-process";
    for (int i = 1; i <= std::min(count, 50); ++i) {
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "out" / ".stage");
        std::filesystem::create_directories(scratch / "work");
        LocalCancel cancel;
        LocalEventQueue events;
        const double t = now();
        const JobResult r =
            document_job(docs / ("doc" + std::to_string(i) + ".pdf"), scratch / "out",
                         scratch / "out" / ".stage", scratch / "work", Options{}, cancel, events);
        job.push_back(now() - t);
        if (r.status != JobStatus::Success) {
            std::fprintf(stderr, "in-process job failed: %s\n", r.error.c_str());
            return 1;
        }
    }

    // The whole batch, one child per document.
    const auto out = work / "out";
    std::filesystem::remove_all(out);
    const double t = now();
    Process run = Process::start(
        {{batch, "--output", out.string(), docs.string()}, work / "batch.log", {}, true});
    run.wait_for(-1);
    const double wall = now() - t;
    const auto per_doc = report_seconds(out);
    if (per_doc.size() != static_cast<std::size_t>(count)) {
        std::fprintf(stderr, "expected %d report rows, got %zu (see %s)\n", count, per_doc.size(),
                     (work / "batch.log").c_str());
        return 1;
    }
    const double median_doc = median(per_doc);
    const double job_median = median(job);
    std::printf("documents                 %d one-page A4 text PDFs, PNG at defaults\n", count);
    std::printf("batch wall                %.2f s (%.1f ms per document)\n", wall,
                wall * 1000 / count);
    std::printf("median per document       %.1f ms (from the report)\n", median_doc * 1000);
    std::printf("  process start           %.1f ms\n", bare * 1000);
    std::printf("  Qt start                %.1f ms\n", qt_start * 1000);
    std::printf("  job (render, publish)   %.1f ms\n", job_median * 1000);
    std::printf("  supervision, clean-up   %.1f ms\n",
                std::max(0.0, median_doc - bare - qt_start - job_median) * 1000);
    std::printf("target < 150 ms: %s\n", median_doc < 0.150 ? "PASS" : "FAIL");
    std::filesystem::remove_all(out);
    std::filesystem::remove_all(scratch);
    return 0;
}
