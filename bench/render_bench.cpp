// tessvane-render-bench: times tessvane-batch on text-heavy and graphics-heavy PDFs and compares
// it with the engine's drawing alone and with its image writers alone on the same rows. Run by
// hand; see README.md for the options and the meaning of each column.

#include "bench_support.h"
#include "child_launcher.h"
#include "generated_pdf.h"
#include "outside_tools.h"
#include "render_passes.h"
#include "render_report.h"

#include "model/limits.h"
#include "model/options.h"
#include "platform/qt_application.h"
#include "platform/temp_dir.h"
#include "platform/utf8_path.h"
#include "render/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Parses the options, prepares the list of PDFs and collects rows that are printed as a table,
// checked against targets and optionally written as CSV. For each document, the engine's drawing
// and its image writers are first timed inside this process, pinned to one core after another. The
// batch program is then launched as a child on the same PDF. The in-process passes must come first
// in a round, because they supply the image size that the child's result is checked against and
// the seconds its wall time is divided by. Every failure travels as an exception to main, which
// turns it into a message and an exit status.
extern char** environ;

namespace fs = std::filesystem;
using namespace tessvane;
using namespace tessvane::render_bench;
using bench_support::ChildOutcome;
using bench_support::Launcher;
using bench_support::median;
using bench_support::pdf_kind_name;
using bench_support::PdfKind;

namespace {

// Splits on commas and drops empty items, so "25,,400" gives 25 and 400, while "" or "," gives an
// empty list. Spaces are kept as part of an item. Callers have to deal with an empty result;
// parse_arguments does so once all options are read.
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

// ---- tessvane-batch as a child process ------------------------------------------------------

struct BatchRun {
    // Wall time, CPU time and peak memory come from the launcher's measurement of the child;
    // width, height and the image count below come from the JSON record the child prints.
    double wall = 0;
    double cpu = 0;
    double peak_rss_mb = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t images = 0;
};

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened yields an empty
// string rather than an exception, which run_batch then treats as output without a valid record.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts bytes, not characters, so the cut may fall inside a multi-byte UTF-8 character. Text of
// exactly `chars` bytes is returned whole, without the leading dots.
std::string tail(const std::string& text, std::size_t chars) {
    return text.size() <= chars ? text : "..." + text.substr(text.size() - chars);
}

// Runs `batch` on one PDF into a fresh output folder with the image format set and every other
// option at its default, and takes its wall time, CPU time and peak RSS. Those cover the
// document-job process that tessvane-batch starts for the PDF as well: wait4 counts the
// children a process has reaped, and ru_maxrss is the largest single process among them (not
// their sum). The output is deleted afterwards. Throws when the run does not report success.
BatchRun run_batch(Launcher& launcher, const fs::path& batch, const fs::path& pdf,
                   const std::string& format, bool sequential, const fs::path& work) {
    const fs::path output = work / "output";
    const std::string out_log = path_utf8(work / "batch-stdout.txt");
    const std::string err_log = path_utf8(work / "batch-stderr.txt");
    // A run that throws further down leaves its folder behind. Without this removal its images
    // would be counted together with those of the next run and the count check would fail.
    fs::remove_all(output);

    // Only the format is passed as an option. The sequential switch is not an argument: it reaches
    // the child through the environment built below.
    const std::vector<std::string> args = {
        path_utf8(batch), "--options",       nlohmann::json{{"image_format", format}}.dump(),
        "--output",       path_utf8(output), path_utf8(pdf)};
    // The child gets a copy of this process's environment with two variables taken out and set
    // again under control. A TESSVANE_SEQUENTIAL inherited from the caller's shell would otherwise
    // reach the threaded runs too, and their figures would be filed under the wrong mode.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The trailing "=" makes the match cover the whole variable name, so a longer name that
        // merely starts the same way is kept. rfind with position 0 tests the start of the entry
        // only.
        if (entry.rfind("TESSVANE_SEQUENTIAL=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    if (sequential) {
        env.emplace_back("TESSVANE_SEQUENTIAL=1");
    }
    const ChildOutcome child = launcher.run(args, env, out_log, err_log);
    BatchRun run;
    run.wall = child.wall;
    // The launcher reports KiB, so 524288 becomes 512.0.
    run.peak_rss_mb = static_cast<double>(child.peak_rss_kib) / 1024.0;
    run.cpu = child.cpu;

    const std::string out = read_text(out_log);
    // Only the first line of stdout is parsed; with no newline, find returns npos and substr takes
    // the whole text. The final `false` turns parse exceptions off: bad JSON gives a discarded
    // value, which fails is_object() below and so ends in the error that quotes the child's
    // output.
    const auto record = nlohmann::json::parse(out.substr(0, out.find('\n')), nullptr, false);
    // WIFEXITED has to be tested first, since WEXITSTATUS means something only for a normal exit.
    // The && order likewise keeps value() from being called on a record that is not an object,
    // where it would throw a less helpful error.
    const bool success = WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0 &&
                         record.is_object() && record.value("status", "") == "success";
    if (!success) {
        throw std::runtime_error("tessvane-batch did not succeed on " + path_utf8(pdf) +
                                 "\nstdout: " + tail(out, 800) +
                                 "\nstderr: " + tail(read_text(err_log), 800));
    }
    // A missing number becomes 0. That does not pass unnoticed: measure_document compares the size
    // with its own plan, and the count is compared with the files found below.
    run.width = record.value("width", std::int64_t{0});
    run.height = record.value("height", std::int64_t{0});
    run.images = record.value("count", std::int64_t{0});
    // The folder also receives the batch's CSV report; only the images are counted.
    const std::string extension = format == "PNG" ? ".png" : ".jpg";
    std::int64_t files = 0;
    for (const auto& entry : fs::directory_iterator(output)) {
        files += entry.is_regular_file() && entry.path().extension() == extension ? 1 : 0;
    }
    fs::remove_all(output);
    // Guards the timing: if the reported count and the files on disk differ, the run did not do
    // the work it claims, so the whole benchmark stops instead of recording a misleading figure.
    if (files != run.images) {
        throw std::runtime_error("tessvane-batch reported " + std::to_string(run.images) +
                                 " images but left " + std::to_string(files));
    }
    return run;
}

// ---- command line, measurement and report ---------------------------------------------------

struct Settings {
    fs::path batch;
    fs::path work;
    std::vector<int> pages = {25, 100, 400};
    std::vector<PdfKind> kinds = {PdfKind::Text, PdfKind::Vector};
    std::vector<std::string> formats = {"PNG", "JPEG"};
    std::vector<bool> modes = {false}; // sequential?
    std::vector<fs::path> documents;   // given PDFs
    // Computed after all options are read: true when no --doc was given, or when --pages or
    // --kinds was given as well.
    bool generated = true;
    int repeat = 1;
    bool tools = true; // pdftoppm + vips arrayjoin for PNG
    fs::path csv;
};

struct Document {
    std::string name;
    std::string group; // kind of a generated document, empty for a given one
    fs::path path;
};

int usage(const char* problem) {
    std::fprintf(
        stderr,
        "%s%s"
        "usage: tessvane-render-bench [options]\n"
        "  --batch PATH     tessvane-batch to measure (default: the one next to this program)\n"
        "  --work DIR       cached PDFs and scratch output (default: "
        "<temp>/tessvane-render-bench)\n"
        "  --pages LIST     page counts of the generated PDFs (default 25,100,400)\n"
        "  --kinds LIST     text,vector (default both)\n"
        "  --formats LIST   PNG,JPEG (default both)\n"
        "  --mode LIST      threaded,sequential (default threaded; sequential runs the child\n"
        "                   with TESSVANE_SEQUENTIAL=1)\n"
        "  --doc PDF        also measure this PDF (repeatable); with --doc and no --pages or\n"
        "                   --kinds only the given PDFs are measured\n"
        "  --repeat N       rounds of every measurement: medians, highest RSS (default 1)\n"
        "  --csv FILE       also write the rows as CSV\n"
        "  --tools yes|no   also time pdftoppm + vips arrayjoin for PNG (default yes)\n",
        problem != nullptr ? problem : "", problem != nullptr ? "\n" : "");
    // main returns this value directly, so a request for help and a bad argument both end with
    // exit status 2, while a failure during measuring ends with 1.
    return 2;
}

// Looks for the batch program beside the running executable, whatever the current folder is. If
// the link cannot be read, the bare name is returned, which run() later checks relative to the
// current folder, not along PATH.
fs::path default_batch_path() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("tessvane-batch") : self.parent_path() / "tessvane-batch";
}

// Accepts a value only if stoi consumed the whole text: for "12x" it stops after 2 of 3
// characters, so the text is rejected. An overflowing number throws in stoi and is rejected
// through used = 0. An empty text has matching lengths (0 and 0) but is still refused because
// value stays 0.
int positive_number(const std::string& text) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 1) {
        throw std::invalid_argument("not a positive number: " + text);
    }
    return value;
}

// Returns nullopt when help is asked for and throws invalid_argument for anything it cannot
// accept; main answers both with the usage text. Giving a list option again replaces the earlier
// list, while --doc adds to it.
std::optional<Settings> parse_arguments(int argc, char** argv) {
    Settings s;
    s.batch = default_batch_path();
    s.work = system_temp_folder() / "tessvane-render-bench";
    bool chose_generated = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option except help takes a value, so this is tested before the name is looked at.
        // An unknown option in last position is therefore reported as missing its value, not as
        // unknown.
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            return std::nullopt;
        }
        if (!has_value) {
            throw std::invalid_argument("missing value after " + arg);
        }
        // Advances i past the value, whatever it looks like: a value starting with dashes is not
        // taken for the next option.
        const std::string value = argv[++i];
        if (arg == "--batch") {
            s.batch = fs::absolute(utf8_path(value));
        } else if (arg == "--work") {
            s.work = utf8_path(value);
        } else if (arg == "--pages") {
            // Cleared first so that the given list replaces the defaults instead of extending
            // them.
            s.pages.clear();
            for (const auto& item : split_list(value)) {
                s.pages.push_back(positive_number(item));
            }
            chose_generated = true;
        } else if (arg == "--kinds") {
            s.kinds.clear();
            for (const auto& item : split_list(value)) {
                if (item != "text" && item != "vector") {
                    throw std::invalid_argument("unknown kind " + item);
                }
                s.kinds.push_back(item == "text" ? PdfKind::Text : PdfKind::Vector);
            }
            chose_generated = true;
        } else if (arg == "--formats") {
            s.formats.clear();
            for (const auto& item : split_list(value)) {
                if (item != "PNG" && item != "JPEG") {
                    throw std::invalid_argument("unknown format " + item);
                }
                s.formats.push_back(item);
            }
        } else if (arg == "--mode") {
            s.modes.clear();
            for (const auto& item : split_list(value)) {
                if (item != "threaded" && item != "sequential") {
                    throw std::invalid_argument("unknown mode " + item);
                }
                s.modes.push_back(item == "sequential");
            }
        } else if (arg == "--doc") {
            s.documents.push_back(fs::absolute(utf8_path(value)));
        } else if (arg == "--repeat") {
            s.repeat = positive_number(value);
        } else if (arg == "--csv") {
            s.csv = utf8_path(value);
        } else if (arg == "--tools") {
            if (value != "yes" && value != "no") {
                throw std::invalid_argument("--tools takes yes or no");
            }
            s.tools = value == "yes";
        } else {
            throw std::invalid_argument("unknown argument " + arg);
        }
    }
    // With only --doc, the generated PDFs are left out; `--doc a.pdf --pages 25` measures a.pdf
    // and also the 25-page PDF of both default kinds.
    s.generated = s.documents.empty() || chose_generated;
    // Catches values such as `--formats ,` that split into nothing. Pages and kinds matter only
    // when PDFs are to be generated. The check also ensures that run() has at least one document
    // and one row to report.
    if (s.formats.empty() || s.modes.empty() ||
        (s.generated && (s.pages.empty() || s.kinds.empty()))) {
        throw std::invalid_argument("an empty list leaves nothing to measure");
    }
    return s;
}

double load_average() {
    double load[1] = {0};
    // getloadavg returns how many samples it filled in; -1 stands for an unknown load in the
    // report.
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The cores the passes are measured on: the first `count` the process may run on. The cores of a
// shared machine need not be equally fast (one may share its physical core with another guest),
// and tessvane-batch uses all of them, so each pass is measured on every one.
std::vector<int> pass_cores(int count) {
    // With cores 2, 3, 6 and 7 allowed and a count of 3, the result is 2, 3, 6. It is shorter than
    // `count` when fewer cores are allowed, and empty when the affinity cannot be read;
    // measure_document treats both cases as cores unknown.
    std::vector<int> cores;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int c = 0; c < CPU_SETSIZE && static_cast<int>(cores.size()) < count; ++c) {
            if (CPU_ISSET(c, &allowed)) {
                cores.push_back(c);
            }
        }
    }
    return cores;
}

// Runs `work` on the calling thread pinned to `core` (no pinning for -1), then restores the
// thread's cores: the tessvane-batch runs started afterwards inherit them.
template <typename Work> void on_core(int core, Work&& work) {
    cpu_set_t before;
    CPU_ZERO(&before);
    // Doubles as the condition for restoring: the affinity is changed only after the old mask was
    // read, so there is something to go back to.
    const bool pinned = core >= 0 && sched_getaffinity(0, sizeof before, &before) == 0;
    if (pinned) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    // Plain code after work() would be skipped by an exception, leaving the thread on a single
    // core; hence the restore in the handler as well as after it, with the exception passed on
    // unchanged.
    try {
        work();
    } catch (...) {
        if (pinned) {
            sched_setaffinity(0, sizeof before, &before);
        }
        throw;
    }
    if (pinned) {
        sched_setaffinity(0, sizeof before, &before);
    }
}

// The in-process passes and the tessvane-batch runs of one document, `repeat` rounds of each.
// A round makes the in-process passes and then every tessvane-batch run, so that each run is
// set against passes made minutes apart at most: the speed of a shared machine drifts over
// minutes. The rows get the medians (and the highest RSS); their ratios are the medians of the
// rounds' own ratios.
void measure_document(const Settings& s, Launcher& launcher, const Document& doc,
                      std::vector<Row>& rows, std::vector<int>& strip_heights) {
    const Options defaults;
    // Holds one entry per round, each already averaged over the cores. The medians for the rows
    // are taken from these lists at the end.
    std::vector<double> raster_times;
    std::map<std::string, std::vector<double>> encode_times;
    int pages = 0;
    int width = 0;
    std::int64_t height = 0;

    // Results of one format and mode, one list entry per round, except for rss, which keeps the
    // highest value seen.
    struct Runs {
        std::vector<double> walls;
        std::vector<double> cpus;
        double rss = 0;
        std::vector<double> ratio_max, ratio_sum, ratio_ideal;
    };
    std::map<std::pair<std::string, bool>, Runs> runs;
    // The number of workers the engine would use on this machine. It limits how many cores are
    // measured and is the divisor of the ideal time when the single cores' speeds are unknown.
    const int threads = machine_worker_threads();
    std::vector<int> cores = pass_cores(threads);
    if (static_cast<int>(cores.size()) < threads) {
        cores.assign(1, -1); // unknown: one pass wherever it runs
    }

    for (int k = 0; k < s.repeat; ++k) {
        // Per core: raster-only seconds, and encode-only seconds per format.
        std::vector<double> core_raster;
        std::vector<std::map<std::string, double>> core_encode;
        for (int core : cores) {
            std::fprintf(stderr, "%s: raster-only and encode-only passes, round %d of %d%s ...\n",
                         doc.name.c_str(), k + 1, s.repeat,
                         core >= 0 ? (", core " + std::to_string(core)).c_str() : "");
            // The lambda captures by reference, as its results go into the round's lists and into
            // pages, width and height. Those three are overwritten by each pass, and the last
            // values are used for the size check and the rows.
            on_core(core, [&] {
                LongImage raster(doc.path, defaults);
                // Running without sinks leaves drawing alone. This pass must come before the
                // encoders are built, since their constructor needs the width and total height it
                // yields.
                raster.run({});
                core_raster.push_back(raster.raster_seconds());
                strip_heights.push_back(raster.strip_height());
                pages = raster.pages();
                width = raster.canvas_width();
                height = raster.total_height();

                std::map<std::string, std::unique_ptr<EncodeOnly>> encoders;
                // The sinks are plain pointers into `encoders`, which owns the objects and has to
                // outlive the pass that feeds them.
                std::vector<EncodeOnly*> sinks;
                for (const auto& format : s.formats) {
                    Options o = defaults;
                    o.image_format = format;
                    encoders[format] =
                        std::make_unique<EncodeOnly>(o, width, height, s.work / "encode");
                    sinks.push_back(encoders[format].get());
                }
                // A second LongImage draws the document again to feed the encoders. Only the
                // encoders' own seconds are taken from this pass; the raster time comes from the
                // first one, where no encoder ran in between.
                LongImage encode_pass(doc.path, defaults);
                encode_pass.run(sinks);
                std::fprintf(stderr, "  raster-only %.2f s", raster.raster_seconds());
                // One map per core, added in the same order as core_raster, so that index c means
                // the same core in both lists when the ideal is computed.
                core_encode.emplace_back();
                for (const auto& [format, encoder] : encoders) {
                    core_encode.back()[format] = encoder->seconds();
                    std::fprintf(stderr, ", %s %.1f MB in %.2f s", format.c_str(),
                                 static_cast<double>(encoder->bytes()) / 1e6, encoder->seconds());
                }
                std::fprintf(stderr, "\n");
            });
        }
        // The row's passes: the mean over the cores.
        double raster_mean = 0;
        for (double r : core_raster) {
            // Dividing each term gives the mean directly: cores at 2 s and 3 s contribute 1.0 and
            // 1.5, which makes 2.5.
            raster_mean += r / static_cast<double>(core_raster.size());
        }
        raster_times.push_back(raster_mean);
        std::map<std::string, double> encode_mean;
        for (const auto& per_core : core_encode) {
            for (const auto& [format, seconds] : per_core) {
                encode_mean[format] += seconds / static_cast<double>(core_encode.size());
            }
        }
        for (const auto& [format, seconds] : encode_mean) {
            encode_times[format].push_back(seconds);
        }

        for (const auto& format : s.formats) {
            for (bool sequential : s.modes) {
                std::fprintf(stderr, "%s: tessvane-batch %s %s, run %d of %d ...\n",
                             doc.name.c_str(), format.c_str(),
                             sequential ? "sequential" : "threaded", k + 1, s.repeat);
                const BatchRun b =
                    run_batch(launcher, s.batch, doc.path, format, sequential, s.work);
                // The ratios only make sense if both sides produced the same image, so a different
                // size ends the benchmark instead of yielding a row.
                if (b.width != width || b.height != height) {
                    throw std::runtime_error(
                        "tessvane-batch made a " + std::to_string(b.width) + " x " +
                        std::to_string(b.height) + " image, the benchmark planned " +
                        std::to_string(width) + " x " + std::to_string(height));
                }
                // back() is this round's entry, pushed just above, so the child is set against
                // passes of its own round.
                const double r = raster_times.back();
                const double e = encode_times[format].back();
                // The work's time on all cores together: each core does its share at its own
                // speed (with equal cores, (r + e) / cores). Sequential: the mean core.
                double capacity = 0;
                // Adds up rates. With cores that need 4 s and 6 s for the whole job, 1/4 + 1/6 =
                // 5/12 of the job is done per second, so the ideal is 2.4 s; halving the mean of 5
                // s would give 2.5 s.
                for (std::size_t c = 0; c < core_raster.size(); ++c) {
                    capacity += 1 / (core_raster[c] + core_encode[c][format]);
                }
                // Three cases: sequential uses r + e undivided; threaded with fewer than two
                // measured cores divides r + e by the worker count; otherwise the summed rates
                // decide. With r = 3, e = 1 and 4 workers, the first gives 4 s and the second 1 s.
                const double ideal = sequential || cores.size() < 2
                                         ? (r + e) / (sequential ? 1 : threads)
                                         : 1 / capacity;
                std::fprintf(stderr, "  %.2f s, %.2f s CPU, %.1f MB, wall/ideal %.2f\n", b.wall,
                             b.cpu, b.peak_rss_mb, b.wall / ideal);
                Runs& run = runs[{format, sequential}];
                run.walls.push_back(b.wall);
                run.cpus.push_back(b.cpu);
                run.rss = std::max(run.rss, b.peak_rss_mb);
                // With r = 3, e = 1 and a wall time of 2 s, this ratio is 0.67 and the next one
                // 0.5. Below 1 here means the run beat the slower of the two stages running alone
                // on one core.
                run.ratio_max.push_back(b.wall / std::max(r, e));
                run.ratio_sum.push_back(b.wall / (r + e));
                run.ratio_ideal.push_back(b.wall / ideal);
            }
        }
    }

    std::vector<double> outside_times;
    const bool png = std::find(s.formats.begin(), s.formats.end(), "PNG") != s.formats.end();
    // The outside tools produce a PNG only, so they are skipped when that format is not measured.
    // They run after all rounds, once per repeat for the document, not once per format or mode.
    if (s.tools && png && bench_support::outside_tools_missing().empty()) {
        for (int k = 0; k < s.repeat; ++k) {
            std::fprintf(stderr, "%s: pdftoppm + vips arrayjoin, round %d of %d ...\n",
                         doc.name.c_str(), k + 1, s.repeat);
            const auto tools =
                bench_support::run_outside_tools(doc.path, defaults.width, s.work / "tools");
            std::fprintf(stderr, "  pdftoppm %.2f s, vips %.2f s\n", tools.pdftoppm, tools.vips);
            outside_times.push_back(tools.total());
        }
    }

    for (const auto& format : s.formats) {
        for (bool sequential : s.modes) {
            // The key was filled in the rounds above, as the same formats and modes are walked
            // again; repeat is at least 1, so the lists given to median are not empty.
            const Runs& run = runs[{format, sequential}];
            Row row;
            row.document = doc.name;
            row.group = doc.group;
            row.pages = pages;
            row.format = format;
            row.sequential = sequential;
            row.wall = median(run.walls);
            row.cpu = median(run.cpus);
            row.rss_mb = run.rss;
            row.raster = median(raster_times);
            row.encode = median(encode_times[format]);
            // The product is formed in 64 bits, because the height of a long image times its width
            // can exceed the range of int.
            row.pixels = std::int64_t{width} * height;
            row.cores = threads;
            row.round_ratio_max = median(run.ratio_max);
            row.round_ratio_sum = median(run.ratio_sum);
            row.round_ratio_ideal = median(run.ratio_ideal);
            // Other formats, and PNG when the tools did not run, keep the default of row.outside.
            if (format == "PNG" && !outside_times.empty()) {
                row.outside = median(outside_times);
            }
            rows.push_back(row);
        }
    }
}

int run(const Settings& s, Launcher& launcher) {
    // Tested before any PDF is generated or pass is timed, so a wrong path fails at once and not
    // after minutes of measuring.
    if (access(s.batch.c_str(), X_OK) != 0) {
        throw std::runtime_error("tessvane-batch not found at " + path_utf8(s.batch) +
                                 " (use --batch PATH)");
    }
    // Also creates the work folder itself, into which the child's logs and output go later.
    fs::create_directories(s.work / "docs");
    const double load_before = load_average();

    std::vector<Document> documents;
    if (s.generated) {
        for (PdfKind kind : s.kinds) {
            for (int pages : s.pages) {
                documents.push_back({std::string(pdf_kind_name(kind)) + "-" + std::to_string(pages),
                                     pdf_kind_name(kind),
                                     bench_support::generated_pdf(s.work / "docs", kind, pages)});
            }
        }
    }
    for (const auto& path : s.documents) {
        documents.push_back({path_utf8(path.stem()), "", path});
    }

    const Options defaults;
    std::vector<Row> rows;
    std::vector<int> strip_heights;
    for (const Document& doc : documents) {
        measure_document(s, launcher, doc, rows, strip_heights);
    }

    // Every raster pass added its strip height, so the list is full of repeats. unique removes
    // only neighbouring equals and therefore needs the sort: 512, 256, 512 becomes "256/512" in
    // the report.
    std::sort(strip_heights.begin(), strip_heights.end());
    strip_heights.erase(std::unique(strip_heights.begin(), strip_heights.end()),
                        strip_heights.end());
    std::string strips;
    for (int h : strip_heights) {
        strips += (strips.empty() ? "" : "/") + std::to_string(h);
    }
    std::printf("tessvane-render-bench: %s, %u hardware threads, width %d, padding %d, gap %d, "
                "memory_mb %d\n",
                path_utf8(s.batch).c_str(), std::thread::hardware_concurrency(), defaults.width,
                defaults.padding, defaults.gap, defaults.memory_mb);
    // The second load value is read here, after all measuring, so the two figures enclose the
    // benchmark.
    std::printf("load average (1 min): %.2f before, %.2f after; other work on the machine "
                "distorts the ratios\n",
                load_before, load_average());
    std::printf("raster-only: MuPDF open + page bounds + per page display list and strips of %s "
                "rows (+2 rows overlap each side) into one reused RGB buffer, no encoding\n",
                strips.c_str());
    std::printf("encode-only: PNG = deflate level %d over filter-0 scanlines fed %d rows at a "
                "time, new stream per part; JPEG = libjpeg-turbo quality %d 4:4:4 "
                "fed block by block, one stream per part\n",
                limits::png_compression_level, static_cast<int>(limits::png_rows_per_feed),
                defaults.quality);
    if (s.tools && bench_support::outside_tools_missing() != "") {
        std::printf("pdftoppm+vips: %s\n", bench_support::outside_tools_missing().c_str());
    } else if (s.tools) {
        std::printf("pdftoppm+vips: pdftoppm -png -scale-to-x %d of every page, then vips "
                    "arrayjoin --across 1 into one PNG (no margins)\n",
                    defaults.width);
    }
    std::printf("raster-only, encode-only: measured on each of the %d cores the engine uses, "
                "pinned in turn; the columns show the mean\n",
                machine_worker_threads());
    std::printf("ideal: the passes' work shared by those cores, each at its own measured speed, "
                "1 / sum(1 / (raster + encode on core k)); with equal cores (raster-only + "
                "encode-only) / %d; the mean core when sequential\n\n",
                machine_worker_threads());
    print_table(rows);
    // Missed targets are only counted and printed. The return value stays 0, so a script cannot
    // tell a miss from the exit status.
    const int misses = print_targets(rows);
    std::printf("\n%d target%s missed\n", misses, misses == 1 ? "" : "s");
    if (!s.csv.empty()) {
        write_csv(s.csv, rows);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is created, so this has to be set
    // before ensure_qt_application(). With "offscreen" no display is needed; the 1 overrides a
    // value the user has set.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::optional<Settings> settings;
    // Argument errors are caught apart from measuring errors, because only they call for the usage
    // text.
    try {
        settings = parse_arguments(argc, argv);
    } catch (const std::exception& e) {
        return usage(e.what());
    }
    if (!settings) {
        return usage(nullptr);
    }
    try {
        Launcher launcher;
        ensure_qt_application();
        // The application object adopts the user's locale; numbers are printed the C way.
        std::setlocale(LC_NUMERIC, "C");
        return run(*settings, launcher);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-render-bench: %s\n", e.what());
        return 1;
    }
}
