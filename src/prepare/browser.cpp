/*
 * Locates a browser executable, either from the caller's own path or by probing the search path
 * and then the usual install places. Candidates built from fixed locations count only if
 * existing_file confirms them.
 */
#include "prepare/browser.h"

#include "model/paths.h"
#include "platform/path_rules.h"
#include "platform/process.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <system_error>

namespace tessvane {

namespace {

bool existing_file(const std::filesystem::path& path) {
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::string find_browser(const std::string& custom) {
    if (!custom.empty()) {
        std::string expanded = expand_path(custom);
        return existing_file(utf8_path(expanded)) ? expanded : std::string();
    }
    for (const char* name : {"msedge", "google-chrome", "chromium", "chromium-browser", "chrome"}) {
        std::string found = find_program_on_path(name);
        if (!found.empty()) {
            return found;
        }
    }
    for (const char* variable : {"PROGRAMFILES", "PROGRAMFILES(X86)", "LOCALAPPDATA"}) {
        const std::optional<std::string> base = environment_variable(variable);
        if (!base || base->empty()) {
            continue;
        }
        // Both browsers are tried below one folder before the next, so Chrome in PROGRAMFILES wins
        // over Edge in LOCALAPPDATA.
        for (const char* relative :
             {"Microsoft/Edge/Application/msedge.exe", "Google/Chrome/Application/chrome.exe"}) {
            std::filesystem::path candidate = utf8_path(*base) / utf8_path(relative);
            // Turns the forward slashes into backslashes on Windows, so the returned path is
            // uniform.
            candidate.make_preferred();
            if (existing_file(candidate)) {
                return path_utf8(candidate);
            }
        }
    }
    const char* const mac_chrome = "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome";
    if (existing_file(utf8_path(mac_chrome))) {
        return mac_chrome;
    }
    return {};
}

} // namespace tessvane
