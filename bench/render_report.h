#pragma once
// The render benchmark's rows: the table on stdout, the targets printed after it, and the CSV.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessvane::render_bench {

// One document in one format and mode.
struct Row {
    std::string document;
    std::string group;
    int pages = 0;
    std::string format;
    bool sequential = false;
    double wall = 0;
    double rss_mb = 0;
    double raster = 0;
    double encode = 0;
    double cpu = 0;
    std::int64_t pixels = 0;
    int cores = 1;       // worker threads of the engine on this machine
    double outside = -1; // pdftoppm + vips arrayjoin, PNG only; -1 when not measured

    // Medians of each round's ratio of its run against its own in-process passes.
    double round_ratio_max = 0;
    double round_ratio_sum = 0;
    double round_ratio_ideal = 0;

    double per_page() const { return wall / pages; }
    double megapixels_per_second() const { return static_cast<double>(pixels) / 1e6 / wall; }
    double ratio_max() const { return round_ratio_max; }
    double ratio_sum() const { return round_ratio_sum; }
    // Both halves spread over every core: the wall time a perfect pipeline would need, the
    // run's wall time against it.
    double ratio_ideal() const { return round_ratio_ideal; }
};

// `value` with `digits` decimals, the C way.
std::string fixed(double value, int digits);

void print_table(const std::vector<Row>& rows);

// Prints one line per target, PASS or FAIL, and returns the number of misses.
int print_targets(const std::vector<Row>& rows);

void write_csv(const std::filesystem::path& path, const std::vector<Row>& rows);

} // namespace tessvane::render_bench
