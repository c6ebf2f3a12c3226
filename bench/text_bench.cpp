// tessvane-text-bench: how fast the plain-text typesetter turns text into PDF pages, and whether
// its memory stays flat as the file grows. Run by hand; POSIX only.
//
//   tessvane-text-bench [--work DIR] [--repeat N]
//
// Generated once into WORK (default: tessvane-text-bench in the system temp folder) and reused:
// ASCII server logs of 10, 50 and 200 MB (timestamped request lines of 60 to 140 characters,
// a stack-trace line of up to 3,000 characters every few hundred lines, an unbroken 20,000
// character dump line now and then), and 10 MB of Chinese prose in UTF-8 (paragraphs of 20 to
// 900 characters, blank lines between some). Contents are seeded, so every run typesets the same
// text.
//
// Every run is a child process: the benchmark starts itself with --typeset-child, which creates
// the offscreen Qt application and calls text_to_pdf with the default options (A4, 15 mm,
// "Microsoft YaHei" 12 pt, spacing 1.35, encoding "auto"), and prints the seconds spent in
// text_to_pdf and its own VmHWM. The parent takes the child's ru_maxrss from wait4; it never
// loads Qt or a document itself, so the few MiB it has resident are all that fork can carry into
// a child's count. A second child (--count-child) counts the pages of the PDF with MuPDF, so
// that reading the PDF never shows in the typesetter's peak. The PDF is deleted after each run.
//
// For comparison, --writer-child draws the same number of pages straight onto a bare QPdfWriter
// (32 short lines of text per page, nothing read, no layout), which shows how much of any growth
// with the page count belongs to the writer itself.
//
// Rows (medians of --repeat, highest peak):
//   throughput: the 50 MB log and the 10 MB Chinese text, MiB/s (source bytes per second
//               in text_to_pdf) and pages/s;
//   memory:     the 10 MB and the 200 MB log.
// Target, printed as PASS or FAIL: the 200 MB log's peak RSS within 10 % of the 10 MB log's.

#include "bench_support.h"
#include "model/job_context.h"
#include "model/local_events.h"
#include "model/options.h"
#include "platform/qt_application.h"
#include "prepare/preparation.h"
#include "render/document_job.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <mupdf/fitz.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessvane;
using namespace tessvane::bench_support;

namespace {

constexpr double mib = 1024.0 * 1024.0;

void make_chinese(const fs::path& path, std::int64_t bytes) {
    // Common characters, each three bytes in UTF-8.
    static const char* const han =
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能"
        "下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量"
        "都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各"
        "重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代"
        "想"
        "已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知"
        "较"
        "将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百"
        "规"
        "热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速"
        "花"
        "带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土"
        "许"
        "步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素"
        "技"
        "备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效"
        "斯"
        "院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严";
    static const char* const stops[] = {"，", "，", "，", "。", "；", "：", "、"};
    const std::size_t count = std::strlen(han) / 3;
    Random random(1949);
    BlockWriter out(path);
    while (out.written() < bytes) {
        const int length = 20 + random.below(880);
        std::string paragraph = "　　";
        for (int i = 0; i < length; ++i) {
            if (i % 13 == 12) {
                paragraph += stops[random.below(7)];
            } else {
                paragraph.append(han + 3 * static_cast<std::size_t>(random.below(int(count))), 3);
            }
        }
        paragraph += "。\n";
        if (random.below(4) == 0) {
            paragraph += "\n";
        }
        out.add(paragraph);
    }
    out.close();
}

struct Input {
    std::string name;
    fs::path path;
    std::int64_t bytes = 0;
};

// The generated file, made unless an earlier run left it complete.
Input input(const fs::path& work, const std::string& name, std::int64_t megabytes, bool chinese) {
    Input in;
    in.name = name;
    in.path = work / (name + (chinese ? ".v1.txt" : ".v1.log"));
    const fs::path marker = work / (name + ".v1.complete");
    if (!fs::exists(marker) || !fs::exists(in.path)) {
        std::fprintf(stderr, "making %s ... ", in.path.filename().c_str());
        const Clock::time_point start = Clock::now();
        chinese ? make_chinese(in.path, megabytes << 20) : make_log(in.path, megabytes << 20);
        std::ofstream(marker).put('\n');
        std::fprintf(stderr, "%.1f s\n", seconds_since(start));
    }
    in.bytes = static_cast<std::int64_t>(fs::file_size(in.path));
    return in;
}

// The --typeset-child role: one text_to_pdf call with the default options.
int typeset_child(const fs::path& source, const fs::path& target) {
    ensure_qt_application();
    LocalCancel cancel;
    LocalEventQueue events; // never drained: full after 128 events, later ones are dropped
    JobContext context(Options{}, cancel, events, target.parent_path());
    const Clock::time_point start = Clock::now();
    text_to_pdf(source, target, context);
    const double seconds = seconds_since(start);
    std::printf("%.6f %ld %s\n", seconds, own_peak_kib(), context.method.c_str());
    return 0;
}

// The --writer-child role: `pages` pages of 32 short lines on a bare QPdfWriter.
int writer_child(const fs::path& target, int pages) {
    ensure_qt_application();
    {
        QPdfWriter writer(QString::fromStdString(target.string()));
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        for (int page = 0; page < pages; ++page) {
            if (page > 0 && !writer.newPage()) {
                return 1;
            }
            for (int line = 0; line < 32; ++line) {
                painter.drawText(QPointF(0, 20 + 23 * line),
                                 QStringLiteral("2024-05-17 INFO [worker-3] GET /api/v1/items/%1")
                                     .arg(page * 32 + line));
            }
        }
    }
    std::printf("%ld\n", own_peak_kib());
    return 0;
}

// The --count-child role: the page count of a PDF.
int count_child(const fs::path& pdf) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        return 1;
    }
    fz_register_document_handlers(ctx);
    fz_document* doc = nullptr;
    int pages = -1;
    fz_var(doc);
    fz_var(pages);
    fz_try(ctx) {
        doc = fz_open_document(ctx, pdf.c_str());
        pages = fz_count_pages(ctx, doc);
    }
    fz_always(ctx) {
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx) {
        pages = -1;
    }
    fz_drop_context(ctx);
    if (pages < 0) {
        return 1;
    }
    std::printf("%d\n", pages);
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
    std::string name;
    std::int64_t bytes = 0;
    int pages = 0;
    double typeset_s = 0; // inside text_to_pdf
    double wall_s = 0;    // child start to reap
    long maxrss_kib = 0;  // wait4
    long hwm_kib = 0;     // the child's own VmHWM after text_to_pdf
    std::string method;
};

Row measure(const Input& in, const fs::path& work, const std::string& self, int repeat) {
    Row row;
    row.name = in.name;
    row.bytes = in.bytes;
    const fs::path pdf = work / "document.pdf";
    std::vector<double> typeset_s, wall_s;
    for (int r = 0; r < repeat; ++r) {
        const ChildRun run = run_child({self, "--typeset-child", in.path.string(), pdf.string()});
        std::istringstream out(run.output);
        double seconds = 0;
        long hwm = 0;
        if (!(out >> seconds >> hwm)) {
            throw std::runtime_error("unexpected output of --typeset-child: " + run.output);
        }
        out >> std::ws;
        std::getline(out, row.method);
        const ChildRun count = run_child({self, "--count-child", pdf.string()});
        row.pages = std::atoi(count.output.c_str());
        fs::remove(pdf);
        typeset_s.push_back(seconds);
        wall_s.push_back(run.wall);
        row.maxrss_kib = std::max(row.maxrss_kib, run.maxrss_kib);
        row.hwm_kib = std::max(row.hwm_kib, hwm);
        std::fprintf(stderr, "  %s: %.2f s in text_to_pdf, %.2f s wall, %d pages, %.1f MiB\n",
                     in.name.c_str(), seconds, run.wall, row.pages, run.maxrss_kib / 1024.0);
    }
    row.typeset_s = median(typeset_s);
    row.wall_s = median(wall_s);
    return row;
}

void print_row(const Row& row) {
    std::printf("| %-12s | %8.1f | %7d | %9.2f | %7.2f | %6.2f | %8.1f | %9.1f | %8.1f | %s |\n",
                row.name.c_str(), row.bytes / mib, row.pages, row.typeset_s, row.wall_s,
                row.bytes / mib / row.typeset_s, row.pages / row.typeset_s, row.maxrss_kib / 1024.0,
                row.hwm_kib / 1024.0, row.method.c_str());
}

int run_benchmark(const fs::path& work, const std::string& self, int repeat) {
    fs::create_directories(work);
    const Input log10 = input(work, "log-10MB", 10, false);
    const Input log50 = input(work, "log-50MB", 50, false);
    const Input log200 = input(work, "log-200MB", 200, false);
    const Input chinese10 = input(work, "chinese-10MB", 10, true);

    std::vector<Row> rows;
    for (const Input* in : {&log50, &chinese10, &log10, &log200}) {
        rows.push_back(measure(*in, work, self, repeat));
    }
    double load[1] = {-1};
    getloadavg(load, 1);
    std::printf("\nplain-text typesetter, default options, %d round(s), load average %.2f\n\n",
                repeat, load[0]);
    std::printf("| %-12s | %8s | %7s | %9s | %7s | %6s | %8s | %9s | %8s | %s |\n", "source", "MiB",
                "pages", "typeset s", "wall s", "MiB/s", "pages/s", "peak RSS", "VmHWM", "method");
    std::printf("|--------------|----------|---------|-----------|---------|--------|----------|"
                "-----------|----------|--------|\n");
    for (const Row& row : rows) {
        print_row(row);
    }
    const double small = static_cast<double>(rows[2].maxrss_kib);
    const double large = static_cast<double>(rows[3].maxrss_kib);
    const double growth = (large - small) / small * 100.0;
    const bool flat = large <= small * 1.10;
    std::printf("\nRSS flat: %.1f MiB for 200 MB against %.1f MiB for 10 MB (%+.1f %%): %s\n",
                large / 1024.0, small / 1024.0, growth, flat ? "PASS" : "FAIL");

    // The same page counts on a bare writer.
    const fs::path pdf = work / "writer.pdf";
    long writer_kib[2] = {0, 0};
    const int pages[2] = {rows[2].pages, rows[3].pages};
    for (int i = 0; i < 2; ++i) {
        const ChildRun run =
            run_child({self, "--writer-child", pdf.string(), std::to_string(pages[i])});
        writer_kib[i] = run.maxrss_kib;
        fs::remove(pdf);
    }
    const double writer_growth = static_cast<double>(writer_kib[1] - writer_kib[0]);
    std::printf("bare QPdfWriter: %.1f MiB at %d pages, %.1f MiB at %d pages (%+.1f MiB, %.0f "
                "bytes per page); the typesetter beyond it: %+.1f MiB\n",
                writer_kib[0] / 1024.0, pages[0], writer_kib[1] / 1024.0, pages[1],
                writer_growth / 1024.0, writer_growth * 1024.0 / (pages[1] - pages[0]),
                (large - small - writer_growth) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::strcmp(argv[1], "--typeset-child") == 0) {
            return typeset_child(argv[2], argv[3]);
        }
        if (argc == 4 && std::strcmp(argv[1], "--writer-child") == 0) {
            return writer_child(argv[2], std::atoi(argv[3]));
        }
        if (argc == 3 && std::strcmp(argv[1], "--count-child") == 0) {
            return count_child(argv[2]);
        }
        fs::path work = fs::temp_directory_path() / "tessvane-text-bench";
        int repeat = 1;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--work" && i + 1 < argc) {
                work = argv[++i];
            } else if (arg == "--repeat" && i + 1 < argc) {
                repeat = std::max(1, std::atoi(argv[++i]));
            } else {
                std::fprintf(stderr, "usage: %s [--work DIR] [--repeat N]\n", argv[0]);
                return 2;
            }
        }
        const std::string self = fs::canonical("/proc/self/exe").string();
        return run_benchmark(work, self, repeat);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-text-bench: %s\n", e.what());
        return 1;
    }
}
