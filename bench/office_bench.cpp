// tessvane-office-bench: a batch of small Office documents converted by tessvane-batch through
// the batch's one shared LibreOffice, against LibreOffice converting the same files in one run of
// its own; the shared instance's resident memory over the batch; and what the browser's start
// costs each document of the HTML route. Run by hand; Linux only (reads /proc); needs `soffice`
// on the search path and LibreOffice's Python bridge (python3-uno) for the shared instance.
//
//   tessvane-office-bench [--batch PATH] [--work DIR] [--count N] [--repeat N]
//
// 1. Documents: LibreOffice makes 20 kinds once into WORK (default: tessvane-office-bench in the
//    system temp folder) and keeps them: 7 DOCX from text, 7 XLSX from CSV, 6 PPTX from flat
//    ODF presentations, a page or two each. The batch takes `count` of them (default 20; more
//    are further copies of the 20 kinds under names of their own), the kinds interleaved.
// 2. Anchor: one `soffice --headless --convert-to pdf --outdir D` run over all of them with a
//    fresh profile. A second run, shown beside it without a target, gets a fresh profile
//    prepared as the product prepares its own: without LibreOffice's graphics self-test, which
//    a fresh profile otherwise runs at every start (about 3 s here).
// 3. Batch: tessvane-batch with {"office_engine":"libreoffice","report":false} over the same
//    files. A document's time is the interval between consecutive result lines on the tool's
//    standard output (the first counts from the start of the batch, so it holds the scan and
//    LibreOffice's start). Targets: batch wall at most 1.5 x the anchor's, median per document
//    after the first at most 1 s.
// 4. Memory: while the batch runs, every 50 ms, the VmRSS of each process that leads its own
//    session and whose command line holds "--accept=pipe,name=tessvane-office-" and the batch's
//    workspace (the batch runs with TMPDIR in WORK, so no other LibreOffice on the machine
//    counts). Per document: the newest sample when its result line arrived; per round: the
//    lowest and highest of those, the highest sample, and the distinct instance processes seen
//    (a new one every 40 documents by design, or after a document that ended it).
// 5. Rounds: anchor, batch and the HTML route's runs --repeat times (default 3), interleaved;
//    per-round figures, then medians. The per-document table is the last round's.
// 6. HTML route: tessvane-batch over 10 generated one-page HTML pages, and the product's own
//    browser command (find_browser, browser_arguments, a fresh profile) printing one of them
//    alone. The bare run is a browser start plus one small page's printing, so its share of a
//    document is an upper bound of what a browser kept running for the batch would save.
//    Skipped when no browser is found.
//
// Exit status: 0, 2 when a target was missed, 1 on an error.

#include "bench_support.h"
#include "instance_memory.h"
#include "model/options.h"
#include "office_inputs.h"
#include "platform/process.h"
#include "prepare/browser.h"
#include "prepare/html_printing.h"
#include "prepare/office_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tessvane;
using namespace tessvane::bench_support;

namespace {

constexpr int html_pages = 10;
constexpr double sample_period = 0.05;
constexpr double batch_target_ratio = 1.5;
constexpr double per_document_target = 1.0;
constexpr int documents_per_instance = 40; // the batch's instance is started afresh after these
const char* const retry_text = "常驻进程在转换该文档时退出";
const char* const office_options = R"({"office_engine":"libreoffice","report":false})";

double mib(long kib) {
    return kib / 1024.0;
}

std::vector<double> after_first(const std::vector<double>& values) {
    return values.size() > 1 ? std::vector<double>(values.begin() + 1, values.end())
                             : std::vector<double>{};
}

// The value of the JSON text field `key` in `line`, or empty text (file names here are plain).
std::string json_text(const std::string& line, const std::string& key) {
    const std::string start = "\"" + key + "\":\"";
    const std::size_t at = line.find(start);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + start.size();
    return line.substr(from, line.find('"', from) - from);
}

// The file names of the documents whose log line `text` follows (the log names a document in a
// line "[k/N] path" before its own lines).
std::vector<std::string> documents_logging(const fs::path& log, const std::string& text) {
    std::ifstream in(log);
    std::string line, current;
    std::vector<std::string> found;
    while (std::getline(in, line)) {
        const std::size_t open = line.find(" INFO [");
        const std::size_t close = line.find("] ", open);
        if (open != std::string::npos && close != std::string::npos) {
            current = fs::path(line.substr(close + 2)).filename().string();
        } else if (line.find(text) != std::string::npos) {
            found.push_back(current);
        }
    }
    return found;
}

struct Document {
    std::string name;
    double seconds = 0;
    MemorySample memory; // the newest sample when its result line arrived
};

struct BatchRun {
    double wall = 0;
    std::vector<Document> documents;
    std::vector<double> seconds;
    std::vector<std::string> retried; // documents the shared instance failed, converted alone
    // Shared instance only: the lowest and highest RSS after a document, the highest sample,
    // the instance processes in order of their first sample.
    long rss_min = 0, rss_max = 0, rss_peak = 0;
    struct Instance {
        std::int64_t pid = 0, ppid = 0;
        double first = 0, last = 0; // seconds of its first and last sample
        int samples = 0;
        long min_kib = 0, max_kib = 0;
    };
    std::vector<Instance> instances;
    double longest_gap = 0;

    int instance_number(std::int64_t pid) const {
        for (std::size_t i = 0; i < instances.size(); ++i) {
            if (instances[i].pid == pid) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }
};

// Runs tessvane-batch over `sources` with `options`, its workspace below `temp`. With `sample`,
// the batch's shared LibreOffice is sampled while it runs.
BatchRun run_batch(const std::string& batch, const std::vector<fs::path>& sources,
                   const std::string& options, const fs::path& temp, const fs::path& out,
                   const fs::path& log, bool sample) {
    fs::remove_all(out);
    fs::remove_all(temp);
    fs::create_directories(temp);
    std::vector<std::string> args = {"env",
                                     "TMPDIR=" + temp.string(),
                                     "QT_QPA_PLATFORM=offscreen",
                                     batch,
                                     "--options",
                                     options,
                                     "--output",
                                     out.string()};
    for (const auto& source : sources) {
        args.push_back(source.string());
    }
    BatchRun run;
    std::optional<InstanceSampler> sampler;
    if (sample) {
        sampler.emplace(std::vector<std::string>{"--accept=pipe,name=tessvane-office-",
                                                 "-env:UserInstallation=" + file_uri(temp) + "/"},
                        sample_period);
    }
    double previous = 0;
    int failures = 0;
    try {
        run.wall = run_child_logged(args, log, [&](const std::string& line, double seconds) {
                       if (line.rfind("{\"status\"", 0) != 0) {
                           return;
                       }
                       Document document;
                       document.name = fs::path(json_text(line, "source")).filename().string();
                       document.seconds = seconds - previous;
                       previous = seconds;
                       if (sampler) {
                           document.memory = sampler->latest();
                       }
                       failures += line.find("\"status\":\"success\"") == std::string::npos;
                       run.documents.push_back(document);
                       run.seconds.push_back(document.seconds);
                   }).wall;
    } catch (const std::exception&) {
        failures = std::max(failures, 1);
    }
    if (failures != 0 || run.documents.size() != sources.size()) {
        throw std::runtime_error("the batch did not convert every document; see " + log.string());
    }
    run.retried = documents_logging(log, retry_text);
    if (sampler) {
        sampler->stop();
        run.longest_gap = sampler->longest_gap();
        for (const MemorySample& s : sampler->samples()) {
            if (run.instance_number(s.pid) == 0) {
                run.instances.push_back({s.pid, s.ppid, s.seconds, s.seconds, 0, s.rss_kib, 0});
            }
            auto& instance =
                run.instances[static_cast<std::size_t>(run.instance_number(s.pid) - 1)];
            instance.last = s.seconds;
            ++instance.samples;
            instance.min_kib = std::min(instance.min_kib, s.rss_kib);
            instance.max_kib = std::max(instance.max_kib, s.rss_kib);
            run.rss_peak = std::max(run.rss_peak, s.rss_kib);
        }
        for (const Document& d : run.documents) {
            if (d.memory.pid != 0) {
                run.rss_min =
                    run.rss_min == 0 ? d.memory.rss_kib : std::min(run.rss_min, d.memory.rss_kib);
                run.rss_max = std::max(run.rss_max, d.memory.rss_kib);
            }
        }
    }
    fs::remove_all(temp);
    return run;
}

// One soffice run converting all of `sources` to PDF with a fresh profile; its wall seconds.
// `prepared`: the profile is prepared as the product prepares its own (no graphics self-test at
// the start), which shows LibreOffice's own pace beside the batch's.
double run_anchor(const std::string& soffice, const std::vector<fs::path>& sources,
                  const fs::path& folder, bool prepared) {
    fs::remove_all(folder);
    if (prepared && !prepare_office_profile(folder / "profile")) {
        throw std::runtime_error("cannot prepare a profile in " + folder.string());
    }
    std::vector<std::string> args = {soffice,
                                     "-env:UserInstallation=" + file_uri(folder / "profile"),
                                     "--headless",
                                     "--convert-to",
                                     "pdf",
                                     "--outdir",
                                     (folder / "pdf").string()};
    for (const auto& source : sources) {
        args.push_back(source.string());
    }
    const double wall = run_child_logged(args, folder.string() + ".log").wall;
    for (const auto& source : sources) {
        if (!fs::is_regular_file(folder / "pdf" / (source.stem().string() + ".pdf"))) {
            throw std::runtime_error("soffice made no PDF of " + source.string());
        }
    }
    fs::remove_all(folder);
    return wall;
}

// The product's browser command printing `page` with a fresh profile; its wall seconds.
double run_browser(const std::string& browser, const fs::path& page, const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "page.pdf";
    const auto args = browser_arguments(browser, folder / "profile", target, file_uri(page),
                                        Options{}, running_as_root());
    const double wall = run_child_logged(args, folder.string() + ".log").wall;
    if (!fs::is_regular_file(target) || fs::file_size(target) == 0) {
        throw std::runtime_error("the browser printed no " + target.string());
    }
    fs::remove_all(folder);
    return wall;
}

std::string kinds_text(const std::vector<fs::path>& docs) {
    std::map<std::string, int> by_kind;
    for (const auto& d : docs) {
        ++by_kind[d.extension().string().substr(1)];
    }
    std::string text;
    for (const char* kind : {"docx", "xlsx", "pptx"}) {
        std::string upper = kind;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        text += (text.empty() ? "" : ", ") + std::to_string(by_kind[kind]) + " " + upper;
    }
    return text;
}

const char* verdict(bool pass) {
    return pass ? "PASS" : "FAIL";
}

// Per round: the anchor, the batch, its documents after the first, the shared instance's RSS
// after a document (lowest, highest) and over all samples, the instances, the documents retried
// alone, the longest interval between two passes of the sampler.
void print_rounds(const std::vector<double>& anchor, const std::vector<BatchRun>& office) {
    const char* const format = "%-5s %8s %8s %7s %8s %9s %9s %8s %8s %8s %9s %7s %6s\n";
    std::printf(format, "round", "anchor", "batch", "batch/", "first", "per doc", "max doc",
                "RSS min", "RSS max", "RSS peak", "instances", "retried", "gap");
    std::printf(format, "", "s", "s", "anchor", "doc s", "s, after", "s, after", "MiB", "MiB",
                "MiB", "", "alone", "ms");
    for (std::size_t r = 0; r < office.size(); ++r) {
        const BatchRun& b = office[r];
        const auto rest = after_first(b.seconds);
        std::printf("%-5zu %8.2f %8.2f %7.2f %8.2f %9.2f %9.2f %8.1f %8.1f %8.1f %9zu %7zu %6.0f\n",
                    r + 1, anchor[r], b.wall, b.wall / anchor[r], b.seconds.front(), median(rest),
                    rest.empty() ? 0.0 : *std::max_element(rest.begin(), rest.end()),
                    mib(b.rss_min), mib(b.rss_max), mib(b.rss_peak), b.instances.size(),
                    b.retried.size(), 1000 * b.longest_gap);
    }
    for (std::size_t r = 0; r < office.size(); ++r) {
        for (const auto& name : office[r].retried) {
            std::printf("round %zu: the shared LibreOffice failed %s; converted alone\n", r + 1,
                        name.c_str());
        }
    }
}

void print_documents(const BatchRun& run) {
    std::printf("%4s  %-22s %8s %9s %9s\n", "#", "document", "seconds", "RSS MiB", "instance");
    for (std::size_t i = 0; i < run.documents.size(); ++i) {
        const Document& d = run.documents[i];
        const int instance = run.instance_number(d.memory.pid);
        std::printf("%4zu  %-22s %8.2f %9.1f %9s\n", i + 1, d.name.c_str(), d.seconds,
                    mib(d.memory.rss_kib), instance == 0 ? "-" : std::to_string(instance).c_str());
    }
    std::printf("\n%8s %8s %8s %9s %9s %8s %9s %9s\n", "instance", "pid", "ppid", "first s",
                "last s", "samples", "min MiB", "max MiB");
    for (std::size_t i = 0; i < run.instances.size(); ++i) {
        const auto& p = run.instances[i];
        std::printf("%8zu %8lld %8lld %9.2f %9.2f %8d %9.1f %9.1f\n", i + 1,
                    static_cast<long long>(p.pid), static_cast<long long>(p.ppid), p.first, p.last,
                    p.samples, mib(p.min_kib), mib(p.max_kib));
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string batch = (fs::path(argv[0]).parent_path() / "tessvane-batch").string();
    fs::path work = fs::temp_directory_path() / "tessvane-office-bench";
    int count = office_kinds;
    int repeat = 3;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "option %s needs a value\n", arg.c_str());
            return 1;
        }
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
            return 1;
        }
    }
    const std::string soffice = find_program_on_path("soffice");
    if (soffice.empty()) {
        std::fprintf(stderr, "tessvane-office-bench: soffice is not on the search path\n");
        return 1;
    }
    try {
        fs::create_directories(work);
        work = fs::canonical(work);
        double load[3] = {-1, -1, -1};
        getloadavg(load, 3);

        const auto kinds = make_office_kinds(soffice, work);
        const auto docs = office_set(kinds, work / ("set-" + std::to_string(count)), count);
        const auto pages = make_html_pages(work / "html", html_pages);
        const std::string browser = find_browser("");

        std::vector<double> anchor, prepared_anchor, browser_start, html_wall, html_first,
            html_rest;
        std::vector<BatchRun> office;
        for (int r = 1; r <= repeat; ++r) {
            std::fprintf(stderr, "round %d of %d: anchor\n", r, repeat);
            anchor.push_back(run_anchor(soffice, docs, work / "anchor", false));
            prepared_anchor.push_back(run_anchor(soffice, docs, work / "anchor", true));
            std::fprintf(stderr, "round %d of %d: batch of %d Office documents\n", r, repeat,
                         count);
            office.push_back(run_batch(batch, docs, office_options, work / "t", work / "out",
                                       work / "batch.log", true));
            if (!browser.empty()) {
                std::fprintf(stderr, "round %d of %d: HTML route\n", r, repeat);
                const BatchRun html = run_batch(batch, pages, R"({"report":false})", work / "t",
                                                work / "out", work / "html-batch.log", false);
                html_wall.push_back(html.wall);
                html_first.push_back(html.seconds.front());
                html_rest.push_back(median(after_first(html.seconds)));
                browser_start.push_back(run_browser(browser, pages.front(), work / "browser"));
            }
        }

        // Medians over the rounds.
        std::vector<double> wall, ratio, prepared_ratio, first, rest, rss_min, rss_max, rss_peak;
        for (std::size_t r = 0; r < office.size(); ++r) {
            wall.push_back(office[r].wall);
            ratio.push_back(office[r].wall / anchor[r]);
            prepared_ratio.push_back(office[r].wall / prepared_anchor[r]);
            first.push_back(office[r].seconds.front());
            rest.push_back(median(after_first(office[r].seconds)));
            rss_min.push_back(mib(office[r].rss_min));
            rss_max.push_back(mib(office[r].rss_max));
            rss_peak.push_back(mib(office[r].rss_peak));
        }
        const int expected = (count + documents_per_instance - 1) / documents_per_instance;
        const bool ratio_pass = median(ratio) <= batch_target_ratio;
        const bool rest_pass = count < 2 || median(rest) <= per_document_target;

        std::printf("\ntessvane-office-bench: %d Office documents (%s), %d round(s), load "
                    "average at start %.2f %.2f %.2f\n\n",
                    count, kinds_text(docs).c_str(), repeat, load[0], load[1], load[2]);
        print_rounds(anchor, office);

        std::printf("\n%-52s %12s   %s\n", "figure (median of rounds)", "value", "target");
        std::printf(
            "%-52s %10.2f s\n",
            ("anchor: soffice --convert-to pdf, all " + std::to_string(count) + " in one run")
                .c_str(),
            median(anchor));
        std::printf("%-52s %10.2f s\n", "anchor, profile prepared as the product's",
                    median(prepared_anchor));
        std::printf("%-52s %10.2f s\n", "tessvane-batch, wall", median(wall));
        std::printf("%-52s %12.2f   <= %.2f  %s\n", "batch / anchor", median(ratio),
                    batch_target_ratio, verdict(ratio_pass));
        std::printf("%-52s %12.2f\n", "batch / anchor with the prepared profile",
                    median(prepared_ratio));
        std::printf("%-52s %10.2f s\n", "first document (scan and LibreOffice start included)",
                    median(first));
        std::printf("%-52s %10.2f s   <= %.2f s  %s\n", "per document after the first",
                    median(rest), per_document_target, verdict(rest_pass));
        std::printf("%-52s %8.1f MiB\n", "shared LibreOffice RSS after a document, lowest",
                    median(rss_min));
        std::printf("%-52s %8.1f MiB\n", "shared LibreOffice RSS after a document, highest",
                    median(rss_max));
        std::printf("%-52s %8.1f MiB\n", "shared LibreOffice RSS, highest sample",
                    median(rss_peak));
        std::printf("%-52s %12zu   expected %d\n", "instance processes seen (last round)",
                    office.back().instances.size(), expected);

        std::printf("\nper document, round %d (RSS: newest sample when its result arrived)\n",
                    repeat);
        print_documents(office.back());

        if (browser.empty()) {
            std::printf("\nHTML route: no Chromium-family browser found; skipped\n");
        } else {
            const double per_page = median(html_rest);
            const double start = median(browser_start);
            std::printf("\nHTML route: %d one-page HTML pages, browser %s\n\n", html_pages,
                        browser.c_str());
            std::printf("%-6s %8s %9s %11s %13s\n", "round", "batch s", "first s", "per page s",
                        "bare browser");
            std::printf("%-6s %8s %9s %11s %13s\n", "", "", "", "after 1st", "print s");
            for (std::size_t r = 0; r < html_wall.size(); ++r) {
                std::printf("%-6zu %8.2f %9.2f %11.2f %13.2f\n", r + 1, html_wall[r], html_first[r],
                            html_rest[r], browser_start[r]);
            }
            std::printf("\n%-52s %10.2f s\n", "per page after the first (median)", per_page);
            std::printf("%-52s %10.2f s\n", "bare browser: start and print one page (median)",
                        start);
            std::printf("%-52s %10.0f %%\n", "bare browser run / per page",
                        per_page > 0 ? 100 * start / per_page : 0.0);
            std::printf("%-52s %12s\n", "a browser kept per batch could save over half",
                        start > per_page / 2 ? "yes" : "no");
        }
        return ratio_pass && rest_pass ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-office-bench: %s\n", e.what());
        return 1;
    }
}
