#pragma once
// The best outside route to one long PNG, for comparison: poppler's pdftoppm renders every page
// to a PNG of the same width, and libvips's `vips arrayjoin` stacks them into one PNG.

#include <filesystem>
#include <string>

namespace tessvane::bench_support {

struct OutsideRun {
    double pdftoppm = 0; // wall seconds
    double vips = 0;     // wall seconds
    double total() const { return pdftoppm + vips; }
};

// Empty when both tools are on the search path, else the advice to install them.
std::string outside_tools_missing();

// Renders `pdf` at `width` pixels wide into `work` (emptied first and afterwards) and joins the
// pages top to bottom. Throws when a tool fails.
OutsideRun run_outside_tools(const std::filesystem::path& pdf, int width,
                             const std::filesystem::path& work);

} // namespace tessvane::bench_support
