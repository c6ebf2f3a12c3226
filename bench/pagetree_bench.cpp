// tessvane-pagetree-bench: whether tessvane-batch spends the same time and memory per page on a
// PDF of a thousand pages as on one of many thousands, whatever the shape of its page tree. Run
// by hand; POSIX only.
//
//   tessvane-pagetree-bench [--batch PATH] [--work DIR] [--pages LIST] [--shapes LIST]
//                           [--options JSON] [--log-mb N] [--repeat N]
//
// Documents, written by the benchmark as PDF text into WORK (default: tessvane-pagetree-bench in
// the system temp folder) the first time they are needed and reused after that: LIST pages
// (default 1000,2000,4000,8000) of 300 x 200 pt, each one short line of Helvetica, with one of
// two page trees (--shapes, default both):
//   flat      every page a kid of the root /Pages node, the way Qt's PDF writer lays them out;
//   balanced  nodes of at most 8 kids, so a page is found in log8(pages) steps.
// Each is converted by tessvane-batch with the options JSON (default {"image_format": "JPEG",
// "width": 320}) as a child process, QT_QPA_PLATFORM=offscreen; wall time runs from starting it
// to reaping it, and peak RSS is wait4's ru_maxrss (the largest single process among
// tessvane-batch and the document job it started). The run must report success with as many
// pages as written and leave as many images as it reports; the output is deleted afterwards.
//
// Then an ASCII server log of --log-mb MiB (default 20; 0 leaves it out; the text benchmark's
// log generator) is converted at the default options, every option at its default, which
// includes the time limit of 600 s per file. Its row gives the wall time, the pages typeset,
// and the parts published.
//
// Targets, printed as PASS or FAIL for each shape: seconds per page at the largest page count
// within 1.3 times that at the smallest, and peak RSS within 10 %.

#include "bench_support.h"
#include "platform/utf8_path.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tessvane;
using namespace tessvane::bench_support;

namespace {

constexpr int fanout = 8;

// Writes numbered objects and remembers where each starts, for the cross-reference table.
class PdfText {
public:
    explicit PdfText(const fs::path& path, int objects)
        : out_(path, std::ios::binary | std::ios::trunc), offsets_(objects + 1, 0) {
        if (!out_) {
            throw std::runtime_error("cannot create " + path.string());
        }
        put("%PDF-1.4\n");
    }
    void object(int number, const std::string& body) {
        offsets_.at(number) = written_;
        put(std::to_string(number) + " 0 obj\n" + body + "\nendobj\n");
    }
    void finish(int root) {
        const std::int64_t xref = written_;
        put("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
        char entry[32];
        for (std::size_t n = 1; n < offsets_.size(); ++n) {
            if (offsets_[n] == 0) {
                throw std::runtime_error("object " + std::to_string(n) + " was not written");
            }
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                          static_cast<long long>(offsets_[n]));
            put(entry);
        }
        put("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " +
            std::to_string(root) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
        out_.close();
        if (!out_) {
            throw std::runtime_error("cannot write a generated PDF");
        }
    }

private:
    void put(const std::string& text) {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        written_ += static_cast<std::int64_t>(text.size());
    }
    std::ofstream out_;
    std::vector<std::int64_t> offsets_;
    std::int64_t written_ = 0;
};

std::string refs(int first, int count, int step) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i ? " " : "") + std::to_string(first + i * step) + " 0 R";
    }
    return text;
}

// Objects: 1 catalog, 2 root /Pages, 3 font, then page i as 4 + 2i with its contents at
// 5 + 2i, then the inner /Pages nodes of a balanced tree level by level from the pages up.
void write_pdf(const fs::path& path, int pages, bool balanced) {
    // levels[k] = number of nodes on level k; level 0 are the pages, the last level has at most
    // `fanout` nodes, which become the root's kids.
    std::vector<int> levels{pages};
    while (balanced && levels.back() > fanout) {
        levels.push_back((levels.back() + fanout - 1) / fanout);
    }
    std::vector<int> first_number{4}; // object number of node 0 on each level
    int objects = 3 + 2 * pages;
    for (std::size_t k = 1; k < levels.size(); ++k) {
        first_number.push_back(objects + 1);
        objects += levels[k];
    }
    const auto node_number = [&](std::size_t level, int i) {
        return level == 0 ? 4 + 2 * i : first_number[level] + i;
    };
    const auto parent_of = [&](std::size_t level, int i) {
        return level + 1 < levels.size() ? node_number(level + 1, i / fanout) : 2;
    };
    // Pages under node i of `level`.
    const auto leaves = [&](std::size_t level, int i) {
        std::int64_t span = 1;
        for (std::size_t k = 0; k < level; ++k) {
            span *= fanout;
        }
        return static_cast<int>(std::min<std::int64_t>(pages, (i + 1) * span) - i * span);
    };

    PdfText pdf(path, objects);
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const std::size_t top = levels.size() - 1;
    pdf.object(2, "<< /Type /Pages /Kids [" +
                      refs(node_number(top, 0), levels[top], top == 0 ? 2 : 1) + "] /Count " +
                      std::to_string(pages) + " >>");
    pdf.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pages; ++i) {
        const std::string text =
            "BT /F1 14 Tf 24 96 Td (Page " + std::to_string(i + 1) + " of a long document) Tj ET";
        pdf.object(4 + 2 * i, "<< /Type /Page /Parent " + std::to_string(parent_of(0, i)) +
                                  " 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 "
                                  "0 R >> >> /Contents " +
                                  std::to_string(5 + 2 * i) + " 0 R >>");
        pdf.object(5 + 2 * i, "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
                                  "\nendstream");
    }
    for (std::size_t k = 1; k < levels.size(); ++k) {
        for (int i = 0; i < levels[k]; ++i) {
            const int first_kid = i * fanout;
            const int kids = std::min(fanout, levels[k - 1] - first_kid);
            pdf.object(node_number(k, i),
                       "<< /Type /Pages /Parent " + std::to_string(parent_of(k, i)) +
                           " 0 R /Kids [" +
                           refs(node_number(k - 1, first_kid), kids, k == 1 ? 2 : 1) + "] /Count " +
                           std::to_string(leaves(k, i)) + " >>");
        }
    }
    pdf.finish(1);
}

fs::path generated_pdf(const fs::path& folder, int pages, bool balanced) {
    const fs::path path =
        folder / ((balanced ? "balanced-" : "flat-") + std::to_string(pages) + ".v1.pdf");
    if (!fs::exists(path)) {
        const fs::path partial = path.string() + ".partial";
        write_pdf(partial, pages, balanced);
        fs::rename(partial, path);
    }
    return path;
}

fs::path generated_log(const fs::path& folder, int megabytes) {
    const fs::path path = folder / ("server-" + std::to_string(megabytes) + "MB.v1.log");
    if (!fs::exists(path)) {
        const fs::path partial = path.string() + ".partial";
        make_log(partial, std::int64_t{megabytes} << 20);
        fs::rename(partial, path);
    }
    return path;
}

struct Row {
    std::string document;
    std::string shape; // "flat", "balanced" or "log"
    std::int64_t pages = 0;
    std::int64_t parts = 0;
    double wall = 0;
    long peak_kib = 0;
    std::string error; // why the run failed; empty on success
};

// One tessvane-batch run into a fresh output folder; throws unless it reports success with
// `expected_pages` (when positive) and left as many images as it reports.
Row convert(const fs::path& batch, const fs::path& source, const std::string& options,
            const fs::path& work, std::int64_t expected_pages) {
    const fs::path output = work / "output";
    fs::remove_all(output);
    std::vector<std::string> argv = {path_utf8(batch)};
    if (!options.empty()) {
        argv.insert(argv.end(), {"--options", options});
    }
    argv.insert(argv.end(), {"--output", path_utf8(output), path_utf8(source)});
    const ChildRun run = run_child(argv);
    const std::string first = run.output.substr(0, run.output.find('\n'));
    const auto record = nlohmann::json::parse(first, nullptr, false);
    if (!record.is_object() || record.value("status", "") != "success") {
        throw std::runtime_error("tessvane-batch did not succeed on " + path_utf8(source) + ": " +
                                 first);
    }
    Row row;
    row.wall = run.wall;
    row.peak_kib = run.maxrss_kib;
    row.pages = record.value("pages", std::int64_t{0});
    row.parts = record.value("count", std::int64_t{0});
    std::int64_t images = 0;
    for (const auto& entry : fs::directory_iterator(output)) {
        const std::string ext = entry.path().extension().string();
        images += entry.is_regular_file() && ext != ".csv" ? 1 : 0;
    }
    fs::remove_all(output);
    if (expected_pages > 0 && row.pages != expected_pages) {
        throw std::runtime_error(path_utf8(source) + ": " + std::to_string(row.pages) +
                                 " pages converted, " + std::to_string(expected_pages) +
                                 " written");
    }
    if (images != row.parts) {
        throw std::runtime_error("tessvane-batch reported " + std::to_string(row.parts) +
                                 " images but left " + std::to_string(images));
    }
    return row;
}

Row measure(const fs::path& batch, const fs::path& source, const std::string& options,
            const fs::path& work, std::int64_t expected_pages, int repeat) {
    std::vector<double> walls;
    Row row;
    row.document = source.filename().string();
    row.pages = expected_pages;
    for (int r = 0; r < repeat; ++r) {
        const Clock::time_point start = Clock::now();
        Row run;
        try {
            run = convert(batch, source, options, work, expected_pages);
        } catch (const std::exception& e) {
            // A failed run (the time limit, say) is reported, not measured again.
            row.error = e.what();
            std::replace(row.error.begin(), row.error.end(), '\n', ' ');
            if (row.error.size() > 300) {
                row.error = row.error.substr(0, 300) + "...";
            }
            row.wall = seconds_since(start);
            std::fprintf(stderr, "  %s: failed after %.2f s: %s\n", row.document.c_str(), row.wall,
                         e.what());
            return row;
        }
        std::fprintf(stderr, "  %s: %.2f s, %lld pages, %lld parts, %.1f MiB\n",
                     source.filename().c_str(), run.wall, static_cast<long long>(run.pages),
                     static_cast<long long>(run.parts), run.peak_kib / 1024.0);
        walls.push_back(run.wall);
        const long peak = std::max(row.peak_kib, run.peak_kib);
        row = run;
        row.peak_kib = peak;
    }
    row.wall = median(walls);
    row.document = source.filename().string();
    return row;
}

const char* verdict(bool ok) {
    return ok ? "PASS" : "FAIL";
}

int print_report(const std::vector<Row>& rows, const std::string& options, int repeat) {
    double load[1] = {-1};
    getloadavg(load, 1);
    std::printf("\ntessvane-batch, options %s (log: defaults), %d round(s), load average %.2f\n\n",
                options.c_str(), repeat, load[0]);
    std::printf("| %-22s | %-8s | %6s | %5s | %8s | %8s | %11s |\n", "document", "shape", "pages",
                "parts", "wall s", "ms/page", "peak RSS MB");
    std::printf("|------------------------|----------|--------|-------|----------|----------|"
                "-------------|\n");
    for (const Row& r : rows) {
        if (!r.error.empty()) {
            std::printf("| %-22s | %-8s | failed after %.1f s: %s\n", r.document.c_str(),
                        r.shape.c_str(), r.wall, r.error.c_str());
            continue;
        }
        std::printf("| %-22s | %-8s | %6lld | %5lld | %8.2f | %8.3f | %11.1f |\n",
                    r.document.c_str(), r.shape.c_str(), static_cast<long long>(r.pages),
                    static_cast<long long>(r.parts), r.wall,
                    r.pages > 0 ? 1000.0 * r.wall / static_cast<double>(r.pages) : 0.0,
                    r.peak_kib / 1024.0);
    }
    std::printf("\n");
    int failures = 0;
    for (const char* shape : {"flat", "balanced"}) {
        const Row* small = nullptr;
        const Row* large = nullptr;
        for (const Row& r : rows) {
            if (r.shape != shape) {
                continue;
            }
            small = small == nullptr || r.pages < small->pages ? &r : small;
            large = large == nullptr || r.pages > large->pages ? &r : large;
        }
        if (small == nullptr || small == large) {
            continue;
        }
        if (!small->error.empty() || !large->error.empty()) {
            ++failures;
            std::printf("%s: a run failed: FAIL\n", shape);
            continue;
        }
        const double per_small = small->wall / static_cast<double>(small->pages);
        const double per_large = large->wall / static_cast<double>(large->pages);
        const bool linear = per_large <= 1.3 * per_small;
        const bool flat = static_cast<double>(large->peak_kib) <= 1.1 * small->peak_kib;
        failures += linear ? 0 : 1;
        failures += flat ? 0 : 1;
        std::printf("%s linear: %.3f ms/page at %lld pages against %.3f at %lld (x%.2f, at most "
                    "1.3): %s\n",
                    shape, 1000 * per_large, static_cast<long long>(large->pages), 1000 * per_small,
                    static_cast<long long>(small->pages), per_large / per_small, verdict(linear));
        std::printf("%s RSS flat: %.1f MiB at %lld pages against %.1f at %lld (%+.1f %%, at most "
                    "+10 %%): %s\n",
                    shape, large->peak_kib / 1024.0, static_cast<long long>(large->pages),
                    small->peak_kib / 1024.0, static_cast<long long>(small->pages),
                    100.0 * (static_cast<double>(large->peak_kib) / small->peak_kib - 1),
                    verdict(flat));
    }
    for (const Row& r : rows) {
        if (r.shape == "log") {
            const bool in_time = r.error.empty() && r.wall < 600;
            failures += in_time ? 0 : 1;
            std::printf("log within the default time limit: %.1f s for %lld pages in %lld "
                        "parts (under 600 s): %s\n",
                        r.wall, static_cast<long long>(r.pages), static_cast<long long>(r.parts),
                        verdict(in_time));
        }
    }
    return failures == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: tessvane-pagetree-bench [--batch PATH] [--work DIR] [--pages "
                         "LIST] [--shapes flat,balanced] [--options JSON] [--log-mb N] "
                         "[--repeat N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        fs::path batch = fs::canonical("/proc/self/exe").parent_path() / "tessvane-batch";
        fs::path work = fs::temp_directory_path() / "tessvane-pagetree-bench";
        std::vector<std::int64_t> counts = {1000, 2000, 4000, 8000};
        std::vector<std::string> shapes = {"flat", "balanced"};
        std::string options = R"({"image_format":"JPEG","width":320})";
        int log_mb = 20;
        int repeat = 1;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (i + 1 >= argc) {
                return usage();
            }
            const std::string value = argv[++i];
            if (arg == "--batch") {
                batch = value;
            } else if (arg == "--work") {
                work = value;
            } else if (arg == "--pages") {
                counts = parse_numbers(value);
            } else if (arg == "--shapes") {
                shapes.clear();
                std::stringstream in(value);
                for (std::string item; std::getline(in, item, ',');) {
                    if (item != "flat" && item != "balanced") {
                        return usage();
                    }
                    shapes.push_back(item);
                }
            } else if (arg == "--options") {
                options = value;
            } else if (arg == "--log-mb") {
                log_mb = std::max(0, std::atoi(value.c_str()));
            } else if (arg == "--repeat") {
                repeat = std::max(1, std::atoi(value.c_str()));
            } else {
                return usage();
            }
        }
        if (!fs::exists(batch)) {
            throw std::runtime_error("no tessvane-batch at " + batch.string());
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const fs::path docs = work / "docs";
        fs::create_directories(docs);

        std::vector<Row> rows;
        for (const std::string& shape : shapes) {
            for (const std::int64_t pages : counts) {
                if (pages < 1 || pages > 1000000) {
                    return usage();
                }
                const fs::path pdf =
                    generated_pdf(docs, static_cast<int>(pages), shape == "balanced");
                Row row = measure(batch, pdf, options, work, pages, repeat);
                row.shape = shape;
                rows.push_back(row);
            }
        }
        if (log_mb > 0) {
            std::fprintf(stderr, "making the %d MiB log (once) ...\n", log_mb);
            const fs::path log = generated_log(docs, log_mb);
            Row row = measure(batch, log, "", work, 0, repeat);
            row.shape = "log";
            rows.push_back(row);
        }
        return print_report(rows, options, repeat);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-pagetree-bench: %s\n", e.what());
        return 1;
    }
}
