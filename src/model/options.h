#pragma once
// The options record of one batch: the 32 job parameters with their defaults. It travels from the
// window to the child process as a key/value mapping (see options_json.h).

#include <cstdint>
#include <string>

namespace tessvane {

struct Options {
    bool recursive = false;
    bool preserve = false;
    std::string image_format = "PNG"; // "PNG", "JPEG" or "WebP"
    std::string sizing = "width";     // "width" or "dpi"
    int width = 1200;
    int dpi = 150;
    int quality = 92;
    int gap = 16;
    int padding = 16;
    std::string background = "#f1f3f5";
    int max_height = 60000; // 0: no limit of its own
    int memory_mb = 256;
    std::string suffix;
    std::string page_range;
    std::string page_size = "A4";
    bool landscape = false;
    double margin_mm = 15.0;
    std::string font_family = "Microsoft YaHei";
    int font_size = 12;
    double line_spacing = 1.35;
    std::string encoding = "auto";
    std::string password;
    std::string office_engine = "auto";
    std::string office_path;
    std::string browser_path;
    int html_wait = 2;
    bool html_network = false;
    int timeout = 600;
    bool report = true;
    bool open_output = false;
    std::string file_group = "all";
    std::string trim = "off"; // "off", "end" or "pages"
};

// An RGB colour.
struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The image-buffer budget `memory_mb` in bytes (1 MB = 1024 × 1024 bytes); 0 for a negative
// budget.
std::int64_t memory_budget_bytes(int memory_mb) noexcept;
inline std::int64_t memory_budget_bytes(const Options& options) noexcept {
    return memory_budget_bytes(options.memory_mb);
}

// Parses "#rrggbb". Anything else fails with a user-facing message.
Rgb parse_colour(const std::string& text);

} // namespace tessvane
