// tessvane-office-bench: seconds per document for a batch of small DOCX files converted through
// LibreOffice by tessvane-batch, and how much of that is LibreOffice starting up. Run by hand;
// POSIX only; needs `soffice` on the search path.
//
//   tessvane-office-bench [--batch PATH] [--work DIR] [--count N] [--repeat N]
//
// 1. Documents: LibreOffice turns `count` (default 20) generated text files into DOCX in one
//    run (a title and six paragraphs of mixed Latin and Chinese text each; one page).
// 2. Batch: tessvane-batch converts them with office_engine "libreoffice" (PNG, defaults
//    otherwise), each document in a child process of its own that starts one soffice. A
//    document's time is the interval between consecutive result lines on the tool's standard
//    output (the first one counts from the start of the batch, so it includes the scan).
// 3. LibreOffice alone: the product's soffice command for one document with a fresh profile,
//    `repeat` times (default 5); and one such run converting all documents at once.
// 4. Start-up: one run's cost minus the cost of one more document in the run of all of them,
//    (all - one) / (count - 1). (soffice --terminate_after_init is no measure: it ends before
//    LibreOffice has loaded what a conversion needs.)
//
// Rows show medians. The start-up share is the start-up time over the batch's median.

#include "bench_support.h"
#include "platform/process.h"
#include "prepare/html_printing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tessvane;
using namespace tessvane::bench_support;

namespace {

// Runs a program with its (noisy) standard error sent to `log`.
ChildRun run_quietly(const std::vector<std::string>& args, const fs::path& log,
                     const LineHandler& on_line = {}) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "log=$1; shift; exec \"$@\" 2>\"$log\"", "sh",
                                     log.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_child(argv, on_line);
}

ChildRun run_soffice(const std::string& soffice, std::vector<std::string> args) {
    args.insert(args.begin(), soffice);
    return run_quietly(args, "/dev/null");
}

std::vector<std::string> convert_args(const fs::path& profile, const fs::path& outdir) {
    return {"-env:UserInstallation=" + file_uri(profile),
            "--headless",
            "--nologo",
            "--nodefault",
            "--nofirststartwizard",
            "--norestore",
            "--convert-to",
            "pdf",
            "--outdir",
            outdir.string()};
}

std::vector<fs::path> make_documents(const std::string& soffice, const fs::path& work, int count) {
    const fs::path text = work / "text";
    const fs::path docs = work / ("docx-" + std::to_string(count));
    fs::create_directories(text);
    fs::create_directories(docs);
    std::vector<fs::path> sources, made;
    for (int i = 1; i <= count; ++i) {
        const std::string name = "report" + std::to_string(i);
        made.push_back(docs / (name + ".docx"));
        if (fs::exists(made.back())) {
            continue;
        }
        sources.push_back(text / (name + ".txt"));
        std::ofstream out(sources.back());
        out << "季度报告 Quarterly report " << i << "\n\n";
        for (int p = 0; p < 6; ++p) {
            out << "第 " << p + 1 << " 段：本季度收入稳步增长，成本控制良好。 Revenue grew "
                << "steadily this quarter while costs stayed under control; the team shipped "
                << "two releases and closed " << (i * 7 + p) % 50 << " support tickets.\n\n";
        }
    }
    if (!sources.empty()) {
        std::vector<std::string> args = {"-env:UserInstallation=" + file_uri(work / "maker"),
                                         "--headless",
                                         "--convert-to",
                                         "docx",
                                         "--outdir",
                                         docs.string()};
        for (const auto& s : sources) {
            args.push_back(s.string());
        }
        run_soffice(soffice, args);
    }
    for (const auto& m : made) {
        if (!fs::exists(m)) {
            throw std::runtime_error("LibreOffice made no " + m.string());
        }
    }
    return made;
}

} // namespace

int main(int argc, char** argv) {
    std::string batch = (fs::path(argv[0]).parent_path() / "tessvane-batch").string();
    fs::path work = fs::temp_directory_path() / "tessvane-office-bench";
    int count = 20;
    int repeat = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--batch") {
            batch = argv[i + 1];
        } else if (arg == "--work") {
            work = argv[i + 1];
        } else if (arg == "--count") {
            count = std::max(1, std::atoi(argv[i + 1]));
        } else if (arg == "--repeat") {
            repeat = std::max(1, std::atoi(argv[i + 1]));
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    const std::string soffice = find_program_on_path("soffice");
    if (soffice.empty()) {
        std::fprintf(stderr, "tessvane-office-bench: soffice is not on the search path\n");
        return 1;
    }
    try {
        fs::create_directories(work);
        const std::vector<fs::path> docs = make_documents(soffice, work, count);

        // 2. The batch, timed per result line.
        const fs::path out = work / "out";
        fs::remove_all(out);
        std::vector<double> per_document;
        double previous = 0;
        std::vector<std::string> args = {batch, "--options",
                                         R"({"office_engine":"libreoffice","report":false})",
                                         "--output", out.string()};
        for (const auto& d : docs) {
            args.push_back(d.string());
        }
        int failures = 0;
        const fs::path log = work / "batch.log";
        const ChildRun run = run_quietly(args, log, [&](const std::string& line, double seconds) {
            if (line.rfind("{\"status\"", 0) == 0) {
                per_document.push_back(seconds - previous);
                previous = seconds;
                failures += line.find("\"status\":\"success\"") == std::string::npos;
            }
        });
        if (failures != 0 || static_cast<int>(per_document.size()) != count) {
            throw std::runtime_error("the batch did not convert every document; see " +
                                     log.string());
        }

        // 3. Start-up alone and 4. LibreOffice alone, fresh profiles each time.
        std::vector<double> startup, alone;
        for (int r = 0; r < repeat; ++r) {
            const fs::path round = work / ("round" + std::to_string(r));
            fs::remove_all(round);
            startup.push_back(
                run_soffice(soffice,
                            {"-env:UserInstallation=" + file_uri(round / "start"), "--headless",
                             "--nologo", "--nodefault", "--nofirststartwizard", "--norestore",
                             "--terminate_after_init"})
                    .wall);
            auto one = convert_args(round / "profile", round / "pdf");
            one.push_back(docs[static_cast<std::size_t>(r) % docs.size()].string());
            alone.push_back(run_soffice(soffice, one).wall);
            fs::remove_all(round);
        }
        const fs::path all_round = work / "all";
        fs::remove_all(all_round);
        auto all = convert_args(all_round / "profile", all_round / "pdf");
        for (const auto& d : docs) {
            all.push_back(d.string());
        }
        const double all_at_once = run_soffice(soffice, all).wall;
        fs::remove_all(all_round);

        // 4. Start-up: what one more document costs inside a running LibreOffice is the rest.
        const double per_doc = median(per_document);
        const double one = median(alone);
        const double extra = count > 1 ? std::max(0.0, (all_at_once - one) / (count - 1)) : 0.0;
        const double start = std::max(0.0, one - extra);
        std::printf("documents                         %d small DOCX (one page each)\n", count);
        std::printf("batch wall                        %.2f s\n", run.wall);
        std::printf("per document (median)             %.2f s  (min %.2f, max %.2f)\n", per_doc,
                    *std::min_element(per_document.begin(), per_document.end()),
                    *std::max_element(per_document.begin(), per_document.end()));
        std::printf("LibreOffice, one document         %.2f s (median of %d)\n", one, repeat);
        std::printf("LibreOffice, all %d in one run     %.2f s\n", count, all_at_once);
        std::printf("  one more document in a run      %.2f s\n", extra);
        std::printf("LibreOffice start-up              %.2f s = %.0f %% of a document\n", start,
                    per_doc > 0 ? 100 * start / per_doc : 0.0);
        std::printf("rest per document                 %.2f s (render, publish, supervision)\n",
                    std::max(0.0, per_doc - one));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-office-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
