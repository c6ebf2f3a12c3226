// tessvane-html-bench: how fast the wrapper page of HTML printing is written (write_print_wrapper:
// the source decoded, its charset declaration replaced, the base address and page style
// injected, the rest copied as UTF-8), and whether its memory stays flat as the file grows. Run
// by hand; POSIX only.
//
//   tessvane-html-bench [--work DIR] [--sizes 5,50] [--repeat N]
//
// Generated once into WORK (default: tessvane-html-bench in the system temp folder) and reused:
// one UTF-8 HTML page per size in MB (10^6 bytes, default 5 and 50): a head with an http-equiv
// charset declaration, a title and a small style sheet, then a body of sections, each a heading,
// paragraphs of mixed Latin and Chinese words with links, bold and italic runs, and every few
// sections a table of 8 rows x 5 cells. Contents are seeded, so every run copies the same text.
//
// Every run is a child process: the benchmark starts itself with --wrap-child, which calls
// write_print_wrapper with the default options' page style and encoding "utf-8", checks the
// wrapper's size and injection, deletes it and prints the seconds spent in write_print_wrapper
// and its own VmHWM. The parent takes the child's ru_maxrss from wait4 and never loads a page
// itself, so the little it has resident is all that fork can carry into a child's count.
//
// Rows show medians over --repeat runs (default 3) and the highest peaks. Target, printed as
// PASS or FAIL: the largest page's peak RSS exceeds the smallest one's by at most 10 % or 4 MiB,
// whichever is more (only the first 65536 characters are held whole; the rest goes in blocks).

#include "bench_support.h"
#include "model/job_context.h"
#include "model/local_events.h"
#include "model/options.h"
#include "prepare/html_printing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessvane;
using namespace tessvane::bench_support;

namespace {

// ---- the generated page ------------------------------------------------------------------------

const char* const words[] = {"转换",   "the",  "长图",  "document", "页面", "render", "表格",
                             "quick",  "段落", "brown", "图片",     "fox",  "文字",   "jumps",
                             "批量",   "over", "输出",  "lazy",     "格式", "dog",    "浏览器",
                             "margin", "打印", "page",  "编码",     "UTF-8"};

class PageWriter {
public:
    PageWriter() : random_(20240601) {}

    std::string head() const {
        return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n"
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>批量转换报告 Conversion report</title>\n"
               "<style>\nbody { font-family: sans-serif; margin: 2em; }\n"
               "table { border-collapse: collapse; }\n"
               "td, th { border: 1px solid #999; padding: 4px 8px; }\n"
               ".note { color: #555; }\n</style>\n</head>\n<body>\n";
    }

    std::string section(int index) {
        std::string html = "<h2 id=\"s" + std::to_string(index) + "\">第 " +
                           std::to_string(index + 1) + " 节 " + words_text(3) + "</h2>\n";
        const int paragraphs = 3 + static_cast<int>(random_() % 5);
        for (int p = 0; p < paragraphs; ++p) {
            html += paragraph(p);
        }
        if (index % 3 == 2) {
            html += table(index);
        }
        return html;
    }

    static std::string tail() { return "</body>\n</html>\n"; }

private:
    std::string words_text(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                text += ' ';
            }
            text += words[random_() % std::size(words)];
        }
        return text;
    }

    std::string paragraph(int index) {
        std::string html = index % 4 == 3 ? "<p class=\"note\">" : "<p>";
        const int runs = 3 + static_cast<int>(random_() % 5);
        for (int r = 0; r < runs; ++r) {
            const std::string text = words_text(4 + static_cast<int>(random_() % 12));
            switch (random_() % 6) {
            case 0:
                html += "<b>" + text + "</b>";
                break;
            case 1:
                html += "<em>" + text + "</em>";
                break;
            case 2:
                html += "<a href=\"https://example.com/" + std::to_string(random_() % 1000) +
                        "\">" + text + "</a>";
                break;
            default:
                html += text;
                break;
            }
            html += r + 1 < runs ? "，" : "。";
        }
        return html + "</p>\n";
    }

    std::string table(int index) {
        std::string html = "<table>\n<caption>表 " + std::to_string(index / 3 + 1) +
                           "</caption>\n<tr><th>名称</th><th>pages</th><th>格式</th>"
                           "<th>size</th><th>备注</th></tr>\n";
        for (int row = 0; row < 8; ++row) {
            html += "<tr><td>" + words_text(2) + "</td><td>" + std::to_string(random_() % 500) +
                    "</td><td>" + (row % 2 ? "PNG" : "JPEG") + "</td><td>" +
                    std::to_string(random_() % 100000) + " KB</td><td>" + words_text(5) +
                    "</td></tr>\n";
        }
        return html + "</table>\n";
    }

    std::mt19937 random_;
};

// Writes a page of at least `bytes` bytes at `path`, streamed section by section.
void write_page(const fs::path& path, std::uint64_t bytes) {
    const fs::path partial = path.string() + ".part";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
        fail("cannot create " + partial.string());
    }
    PageWriter writer;
    std::string text = writer.head();
    std::uint64_t written = 0;
    for (int index = 0; written + text.size() < bytes; ++index) {
        out << text;
        written += text.size();
        text = writer.section(index);
    }
    out << text << PageWriter::tail();
    out.close();
    if (!out) {
        fail("cannot write " + partial.string());
    }
    fs::rename(partial, path);
}

// ---- child processes ---------------------------------------------------------------------------

// The --wrap-child role: one wrapper written into a fresh job folder, checked and deleted.
int wrap_child(const std::string& source, const std::string& work) {
    fs::remove_all(work);
    fs::create_directories(work);
    LocalCancel cancel;
    LocalEventQueue events(1024);
    JobContext context(Options{}, cancel, events, work);
    const std::string css = style_text(context.options);
    const fs::path wrapper = fs::path(work) / "print.html";
    const Clock::time_point start = Clock::now();
    write_print_wrapper(source, "utf-8", wrapper, css, context);
    const double seconds = seconds_since(start);

    // The source is UTF-8 with "\n" newlines, so the wrapper differs from it only by the
    // declaration taken out and the injection put in.
    const auto source_size = static_cast<long long>(fs::file_size(source));
    const auto wrapper_size = static_cast<long long>(fs::file_size(wrapper));
    if (std::llabs(wrapper_size - source_size) > 4096) {
        throw std::runtime_error("wrapper of " + std::to_string(wrapper_size) +
                                 " bytes for a source of " + std::to_string(source_size));
    }
    std::ifstream in(wrapper, std::ios::binary);
    std::string start_text(4096, '\0');
    in.read(start_text.data(), static_cast<std::streamsize>(start_text.size()));
    start_text.resize(static_cast<std::size_t>(in.gcount()));
    if (start_text.find("<head><meta charset=\"utf-8\"><base href=\"file:///") ==
            std::string::npos ||
        start_text.find("charset=utf-8\"") != std::string::npos) {
        throw std::runtime_error("unexpected wrapper start: " + start_text.substr(0, 400));
    }
    in.close();
    fs::remove_all(work);
    std::printf("%.6f %lld %ld\n", seconds, wrapper_size, own_peak_kib());
    return 0;
}

struct Row {
    int size_mb = 0;
    double source_mb = 0;
    double wrap_s = 0;
    double wall_s = 0;
    long maxrss_kib = 0;
    long hwm_kib = 0;
};

} // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv, argv + argc);
        if (args.size() == 4 && args[1] == "--wrap-child") {
            return wrap_child(args[2], args[3]);
        }
        fs::path work = fs::temp_directory_path() / "tessvane-html-bench";
        std::vector<std::int64_t> sizes = {5, 50};
        int repeat = 3;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& option = args[i];
            if (i + 1 >= args.size()) {
                throw std::runtime_error("missing value after " + option);
            }
            const std::string& value = args[++i];
            if (option == "--work") {
                work = value;
            } else if (option == "--sizes") {
                sizes = parse_numbers(value);
            } else if (option == "--repeat") {
                repeat = std::max(1, std::stoi(value));
            } else {
                throw std::runtime_error("unknown option " + option);
            }
        }
        if (sizes.empty()) {
            throw std::runtime_error("no sizes");
        }
        std::sort(sizes.begin(), sizes.end());
        fs::create_directories(work);
        const std::string self = fs::canonical("/proc/self/exe").string();

        std::vector<Row> rows;
        for (const int size : sizes) {
            const fs::path page = work / ("page-" + std::to_string(size) + "MB.html");
            if (!fs::exists(page)) {
                const Clock::time_point made = Clock::now();
                write_page(page, static_cast<std::uint64_t>(size) * 1000000);
                std::fprintf(stderr, "%d MB: generated in %.1f s\n", size, seconds_since(made));
            }
            Row row;
            row.size_mb = size;
            row.source_mb = static_cast<double>(fs::file_size(page)) / 1e6;
            std::vector<double> wrap_s, wall_s;
            for (int r = 0; r < repeat; ++r) {
                const ChildRun run =
                    run_child({self, "--wrap-child", page.string(), (work / "job").string()});
                std::istringstream out(run.output);
                double seconds = 0;
                long long wrapper_size = 0;
                long hwm = 0;
                if (!(out >> seconds >> wrapper_size >> hwm)) {
                    throw std::runtime_error("unexpected child output: " + run.output);
                }
                wrap_s.push_back(seconds);
                wall_s.push_back(run.wall);
                row.maxrss_kib = std::max(row.maxrss_kib, run.maxrss_kib);
                row.hwm_kib = std::max(row.hwm_kib, hwm);
                std::fprintf(stderr,
                             "  %d MB run %d: %.3f s in write_print_wrapper, %.3f s wall, "
                             "%.1f MiB\n",
                             size, r + 1, seconds, run.wall, run.maxrss_kib / 1024.0);
            }
            row.wrap_s = median(wrap_s);
            row.wall_s = median(wall_s);
            rows.push_back(row);
        }

        double load[1] = {-1};
        getloadavg(load, 1);
        std::printf("\nHTML print wrapper, default page style, %d round(s), load average %.2f\n\n",
                    repeat, load[0]);
        std::printf("| %-7s | %9s | %8s | %7s | %7s | %12s | %9s |\n", "source", "MB", "wrap s",
                    "wall s", "MB/s", "peak RSS MiB", "VmHWM MiB");
        std::printf("|---------|-----------|----------|---------|---------|--------------|"
                    "-----------|\n");
        for (const Row& row : rows) {
            const std::string name = std::to_string(row.size_mb) + " MB";
            std::printf("| %-7s | %9.1f | %8.3f | %7.3f | %7.1f | %12.1f | %9.1f |\n", name.c_str(),
                        row.source_mb, row.wrap_s, row.wall_s, row.source_mb / row.wrap_s,
                        row.maxrss_kib / 1024.0, row.hwm_kib / 1024.0);
        }
        bool pass = true;
        if (rows.size() >= 2) {
            const Row& small = rows.front();
            const Row& large = rows.back();
            const double growth_kib = static_cast<double>(large.maxrss_kib - small.maxrss_kib);
            const double allowed_kib = std::max(0.10 * small.maxrss_kib, 4.0 * 1024);
            pass = growth_kib <= allowed_kib;
            std::printf("\n%s  RSS flat: %.1f MiB for %d MB against %.1f MiB for %d MB "
                        "(%+.1f MiB, at most +%.1f MiB)\n",
                        pass ? "PASS" : "FAIL", large.maxrss_kib / 1024.0, large.size_mb,
                        small.maxrss_kib / 1024.0, small.size_mb, growth_kib / 1024.0,
                        allowed_kib / 1024.0);
        }
        return pass ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-html-bench: %s\n", e.what());
        return 1;
    }
}
