#pragma once
// Finding the Chromium-family browser (Microsoft Edge, Google Chrome or Chromium) that prints
// HTML sources to PDF.

#include <string>

namespace tessvane {

// The browser program's path (UTF-8), or empty text when none is found. A non-empty `custom`
// (the browser_path option) is expanded with expand_path and returned when it names an existing
// file; when it does not, the result is empty: a custom path never falls back to the search.
// The search tries, first hit wins: "msedge", "google-chrome", "chromium", "chromium-browser"
// and "chrome" on the search path; Edge, then Chrome, below each of the folders named by
// PROGRAMFILES, PROGRAMFILES(X86) and LOCALAPPDATA; Chrome in macOS's Applications folder.
// Never throws for a missing file.
std::string find_browser(const std::string& custom);

} // namespace tessvane
