/*
 * Sorts file names into document classes by extension and builds the open-file dialog filter from
 * the same four sets, so an extension added to one of them reaches both. document_class takes the
 * lower-case suffix from extension_of and looks it up in one set after another. The constants are
 * built at start-up, the later ones from the earlier.
 */
#include "model/document_types.h"

#include "base/texts.h"

#include <algorithm>

namespace tessvane {

const std::set<std::string> PDF_TYPES{".cbz", ".epub", ".fb2", ".oxps", ".pdf", ".xps"};
const std::set<std::string> TEXT_TYPES{".log", ".md", ".txt"};
const std::set<std::string> HTML_TYPES{".htm", ".html", ".xhtml"};
const std::set<std::string> OFFICE_TYPES{".doc", ".docx", ".odp", ".ods", ".odt",
                                         ".ppt", ".pptx", ".rtf", ".xls", ".xlsx"};

namespace {
std::set<std::string> all_supported() {
    std::set<std::string> all;
    for (const auto* group : {&PDF_TYPES, &TEXT_TYPES, &HTML_TYPES, &OFFICE_TYPES}) {
        all.insert(group->begin(), group->end());
    }
    return all;
}

// The patterns of every supported extension: "*.cbz *.doc …".
std::string patterns() {
    std::string list;
    for (const auto& ext : all_supported()) { // std::set orders by code point
        if (!list.empty()) {
            list += ' ';
        }
        list += '*' + ext;
    }
    return list;
}

const char* const filter_text = QT_TRANSLATE_NOOP("Texts", "支持的文档 (%1);;所有文件 (*)");
} // namespace

// Must stay below the four sets: objects of one source file are initialised from top to bottom,
// and all_supported() reads those sets.
const std::set<std::string> SUPPORTED = all_supported();
const std::string FILE_FILTER = text(QString::fromUtf8(filter_text), patterns());

std::string file_filter() {
    return text(Texts::tr(filter_text), patterns());
}

std::string extension_of(std::string_view name) {
    const auto slash = name.find_last_of("/\\");
    // Without this cut, the dot in "v1.2/readme" would be taken for the start of an extension.
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    std::string ext(name.substr(dot));
    // Only A to Z change, so the bytes of other UTF-8 characters stay whole whatever the locale.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return ext;
}

DocumentClass document_class(std::string_view name) {
    const std::string ext = extension_of(name);
    if (PDF_TYPES.count(ext)) {
        return DocumentClass::Pdf;
    }
    if (TEXT_TYPES.count(ext)) {
        return DocumentClass::Text;
    }
    if (HTML_TYPES.count(ext)) {
        return DocumentClass::Html;
    }
    if (OFFICE_TYPES.count(ext)) {
        return DocumentClass::Office;
    }
    return DocumentClass::Unsupported;
}

} // namespace tessvane
