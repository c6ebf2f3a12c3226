#pragma once
// The pieces of printing an HTML source through a headless browser: the wrapper page that the
// browser prints (the source re-encoded as UTF-8 with a charset declaration, a base address and
// the job's page style injected) and the browser's argument list. html_to_pdf (preparation.h)
// puts them together.

#include "model/job_context.h"
#include "model/options.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessvane {

// Replaces &, <, >, " and ' by their HTML character references.
std::string html_escape(std::string_view text);

// The file: URI of an absolute path: forward slashes, three slashes before a drive letter, and
// every byte of the UTF-8 path other than letters, digits, "-", ".", "_", "~" and "/"
// percent-encoded ("/srv/a b" -> "file:///srv/a%20b").
std::string file_uri(const std::filesystem::path& path);

// The base address of the wrapper: the file: URI of the folder holding `source` (made absolute,
// symbolic links resolved) followed by "/".
std::string base_address(const std::filesystem::path& source);

// The page style: paper size and margin, exact colours, font family (HTML-escaped), size and line
// height, images no wider than the page. Fails (Error) on an unknown page size.
std::string style_text(const Options& options);

// Writes `wrapper` from `source` decoded strictly with `encoding` and universal newlines, as UTF-8
// without a byte-order mark. Only the first 65536 characters are edited: a charset declaration
// (meta charset or http-equiv Content-Type) there is removed, and the injection (a UTF-8 charset
// declaration, the base address unless that prefix already declares one, the style `css`) goes
// right after the head start tag, or in front of everything when there is none. The rest is
// copied unchanged in blocks of 262144 characters with a stop test before each. Fails with the
// decoder's message, a SystemError when the wrapper cannot be written, or Cancelled.
void write_print_wrapper(const std::filesystem::path& source, const std::string& encoding,
                         const std::filesystem::path& wrapper, const std::string& css,
                         const JobContext& context);

// The browser's command line: the program, the headless print-to-PDF switches, "--no-sandbox"
// when `as_root` (Chromium refuses to start as root with its sandbox on), the private profile
// folder `profile`, the script time budget from html_wait and the target; the switches that make
// every network request fail unless html_network is set; the wrapper URI last.
std::vector<std::string> browser_arguments(const std::string& browser,
                                           const std::filesystem::path& profile,
                                           const std::filesystem::path& target,
                                           const std::string& wrapper_uri, const Options& options,
                                           bool as_root);

} // namespace tessvane
