/*
 * Times two external programs that turn a PDF into one tall PNG, run in turn and linked by the
 * page files in the work folder. Call outside_tools_missing first: run_outside_tools does not look
 * for the programs itself.
 */
#include "outside_tools.h"

#include "bench_support.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace tessvane::bench_support {

namespace {

bool on_search_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Empty PATH entries are skipped, so the current folder is not searched on their account.
        if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string outside_tools_missing() {
    std::string missing;
    for (const char* tool : {"pdftoppm", "vips"}) {
        if (!on_search_path(tool)) {
            missing += (missing.empty() ? "" : ", ") + std::string(tool);
        }
    }
    return missing.empty() ? missing
                           : missing + " not found (apt-get install poppler-utils libvips-tools)";
}

OutsideRun run_outside_tools(const fs::path& pdf, int width, const fs::path& work) {
    // Everything found in this folder later counts as a page, so a leftover file would end up in
    // the joined image.
    fs::remove_all(work);
    fs::create_directories(work);
    OutsideRun run;
    // A height of -1 lets pdftoppm keep the page's proportions.
    run.pdftoppm = run_child({"pdftoppm", "-png", "-scale-to-x", std::to_string(width),
                              "-scale-to-y", "-1", pdf.string(), (work / "page").string()},
                             {}, false)
                       .wall;
    std::vector<std::string> pages;
    for (const auto& entry : fs::directory_iterator(work)) {
        pages.push_back(entry.path().string());
    }
    if (pages.empty()) {
        throw std::runtime_error("pdftoppm wrote no page of " + pdf.string());
    }
    // pdftoppm pads the page numbers to one width, so name order is page order.
    std::sort(pages.begin(), pages.end());
    // vips takes the image list as one argument separated by spaces, so the path of `work` must
    // contain none.
    std::string joined;
    for (const auto& page : pages) {
        joined += (joined.empty() ? "" : " ") + page;
    }
    run.vips =
        run_child({"vips", "arrayjoin", joined, (work / "long.png").string(), "--across", "1"}, {},
                  false)
            .wall;
    fs::remove_all(work);
    return run;
}

} // namespace tessvane::bench_support
