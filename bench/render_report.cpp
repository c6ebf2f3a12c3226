/*
 * Turns the benchmark's measured rows into a Markdown table, a list of PASS or FAIL lines and a
 * CSV file. The rows are only read, and each function can be called without the others. Ratios are
 * taken ready made from the row as medians over rounds, so they need not equal what the printed
 * wall, raster and encode times would give.
 */
#include "render_report.h"

#include "platform/utf8_path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tessvane::render_bench {

namespace {

// The target lines below spell these limits out in their text, so a changed value must be changed
// there too.
constexpr double overlap_target = 1.15;
constexpr double rss_flat_tolerance = 0.10;
constexpr double png_rss_limit_mb = 100.0;

const char* verdict(bool ok) {
    return ok ? "PASS" : "FAIL";
}

} // namespace

std::string fixed(double value, int digits) {
    // Output is cut at 63 characters, which is ample for times, sizes and ratios. fixed(2.346, 1)
    // gives "2.3".
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

void print_table(const std::vector<Row>& rows) {
    std::printf("| document | pages | format | mode | wall s | s/page | raw MP/s | peak RSS MB | "
                "raster-only s | encode-only s | wall/max | wall/sum | wall/ideal | CPU s | "
                "pdftoppm+vips s |\n");
    std::printf("|---|--:|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
    for (const Row& r : rows) {
        // The strings made by fixed() live until the whole printf call ends, so their c_str()
        // pointers stay valid while it runs.
        std::printf(
            "| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
            r.document.c_str(), r.pages, r.format.c_str(), r.sequential ? "sequential" : "threaded",
            fixed(r.wall, 2).c_str(), fixed(r.per_page(), 3).c_str(),
            fixed(r.megapixels_per_second(), 1).c_str(), fixed(r.rss_mb, 1).c_str(),
            fixed(r.raster, 2).c_str(), fixed(r.encode, 2).c_str(), fixed(r.ratio_max(), 2).c_str(),
            fixed(r.ratio_sum(), 2).c_str(), fixed(r.ratio_ideal(), 2).c_str(),
            fixed(r.cpu, 2).c_str(), r.outside < 0 ? "-" : fixed(r.outside, 2).c_str());
    }
}

int print_targets(const std::vector<Row>& rows) {
    int misses = 0;
    // Prints one verdict and counts a miss if it failed. A ratio that is not a number fails its
    // comparison and so counts as a miss.
    const auto line = [&](bool ok, const std::string& text) {
        std::printf("%s  %s\n", verdict(ok), text.c_str());
        misses += ok ? 0 : 1;
    };
    std::printf("\nTargets\n");

    // Peak RSS flat in page count: most pages against fewest, per kind, format and mode.
    std::map<std::string, std::vector<const Row*>> groups;
    for (const Row& r : rows) {
        // A row with an empty group stays out of the flatness check but still gets the per-row
        // checks below.
        if (!r.group.empty()) {
            groups[r.group + " " + r.format + (r.sequential ? " sequential" : " threaded")]
                .push_back(&r);
        }
    }
    for (const auto& [name, members] : groups) {
        // Yields iterators to row pointers, hence the double dereference. Among equal page counts
        // it picks the first smallest and the last largest.
        const auto [few, many] =
            std::minmax_element(members.begin(), members.end(),
                                [](const Row* a, const Row* b) { return a->pages < b->pages; });
        // With only one page count there is nothing to compare, so the group gets no line and no
        // miss.
        if ((*few)->pages == (*many)->pages) {
            continue;
        }
        // Relative change from the shortest to the longest document: 84 MB against 80 MB is 0.05,
        // shown as +5.0 %. A drop of more than 10 % misses as well.
        const double change = (*many)->rss_mb / (*few)->rss_mb - 1;
        line(std::abs(change) <= rss_flat_tolerance,
             "RSS flat    " + name + ": " + std::to_string((*many)->pages) + " pages " +
                 fixed((*many)->rss_mb, 1) + " MB vs " + std::to_string((*few)->pages) + " pages " +
                 fixed((*few)->rss_mb, 1) + " MB (" + (change >= 0 ? "+" : "") +
                 fixed(100 * change, 1) + " %, limit 10 %)");
    }
    for (const Row& r : rows) {
        const std::string name =
            r.document + " " + r.format + (r.sequential ? " sequential" : " threaded");
        if (r.format == "PNG") {
            // The unrounded value decides, so 99.96 MB passes although it is printed as 100.0.
            line(r.rss_mb < png_rss_limit_mb,
                 "RSS < 100   " + name + ": " + fixed(r.rss_mb, 1) + " MB");
        }
        // Sequential runs are not expected to fill every core, so only threaded ones are held to
        // this target.
        if (!r.sequential) {
            line(r.ratio_ideal() <= overlap_target,
                 "all cores   " + name + ": wall/ideal on " + std::to_string(r.cores) +
                     " cores at their measured speeds = " + fixed(r.ratio_ideal(), 2) +
                     " (target <= 1.15)");
        }
        // Applies to both modes: a round with 2 s raster, 4 s encode and 6.6 s wall has a ratio of
        // 1.10, within the limit.
        line(r.ratio_sum() <= overlap_target,
             "no worse    " + name + ": wall/(raster + encode) = " + fixed(r.ratio_sum(), 2) +
                 " (limit <= 1.15)");
    }
    return misses;
}

void write_csv(const fs::path& path, const std::vector<Row>& rows) {
    // Binary mode keeps line ends as a plain newline on every platform, and an existing file is
    // replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "document,pages,format,mode,wall_s,s_per_page,raw_mp_per_s,peak_rss_mb,raster_only_s,"
           "encode_only_s,wall_over_max,wall_over_sum,wall_over_ideal,cpu_s,outside_tools_s\n";
    for (const Row& r : rows) {
        // Column order must match the header above. Values carry more decimals than the table, and
        // an unmeasured outside time becomes an empty field instead of a dash.
        out << r.document << ',' << r.pages << ',' << r.format << ','
            << (r.sequential ? "sequential" : "threaded") << ',' << fixed(r.wall, 4) << ','
            << fixed(r.per_page(), 5) << ',' << fixed(r.megapixels_per_second(), 3) << ','
            << fixed(r.rss_mb, 2) << ',' << fixed(r.raster, 4) << ',' << fixed(r.encode, 4) << ','
            << fixed(r.ratio_max(), 4) << ',' << fixed(r.ratio_sum(), 4) << ','
            << fixed(r.ratio_ideal(), 4) << ',' << fixed(r.cpu, 3) << ','
            << (r.outside < 0 ? "" : fixed(r.outside, 4)) << '\n';
    }
    // A failed open leaves the stream in a failed state in which later writes do nothing, so it is
    // reported here too.
    if (!out) {
        throw std::runtime_error("cannot write " + path_utf8(path));
    }
}

} // namespace tessvane::render_bench
