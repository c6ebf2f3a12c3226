#pragma once
// Document classes by extension, and the open-file dialog filter built from them.

#include <set>
#include <string>
#include <string_view>

namespace tessvane {

enum class DocumentClass { Pdf, Text, Html, Office, Unsupported };

extern const std::set<std::string> PDF_TYPES;
extern const std::set<std::string> TEXT_TYPES;
extern const std::set<std::string> HTML_TYPES;
extern const std::set<std::string> OFFICE_TYPES;
extern const std::set<std::string> SUPPORTED;
// The open-file dialog filter in Chinese, built once at start-up.
extern const std::string FILE_FILTER;
// The same filter in the interface language, made when called.
std::string file_filter();

// The final suffix of a file name from its last dot, dot included, in lower case; empty when the
// name has no dot or its only dot is its first character. `name` is a file name or a path (UTF-8).
std::string extension_of(std::string_view name);

DocumentClass document_class(std::string_view name);

} // namespace tessvane
