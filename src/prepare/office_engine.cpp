/*
 * Decides which engine turns an Office document into a PDF and finds the LibreOffice program for
 * it. choose_office_engine gathers the facts, the LibreOffice path and whether Word is available,
 * and passes them to choose_office_route, which is a pure decision on its arguments. Routes that
 * cannot run are ordinary results rather than exceptions; office_route_message supplies the text
 * for them.
 */
#include "prepare/office_engine.h"

#include "base/texts.h"

#include "model/paths.h"
#include "platform/path_rules.h"
#include "platform/process.h"
#include "platform/program_location.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <system_error>

namespace tessvane {

// Compares exactly, so the extension must already be in lower case: ".DOCX" gives false.
bool word_supported(const std::string& extension) {
    return extension == ".doc" || extension == ".docx" || extension == ".odt" ||
           extension == ".rtf";
}

// The order of the tests is the order of preference under "auto": Word, LibreOffice, the built-in
// route, then a hint what to install. For example, "auto" with ".docx" and neither program gives
// Builtin, while ".xlsx" gives InstallLibreOffice.
OfficeRoute choose_office_route(const std::string& engine, const std::string& extension,
                                bool word_registered, bool libreoffice_found) {
    const bool word_format = word_supported(extension);
    // An explicit "word" is taken without looking at the format or the registration; a failure
    // then comes from the Word route itself.
    if (engine == "word" || (engine == "auto" && word_format && word_registered)) {
        return OfficeRoute::Word;
    }
    if (engine == "libreoffice") {
        return libreoffice_found ? OfficeRoute::LibreOffice : OfficeRoute::NoLibreOffice;
    }
    if (engine == "auto" && libreoffice_found) {
        return OfficeRoute::LibreOffice;
    }
    if (extension == ".docx" && (engine == "auto" || engine == "builtin")) {
        return OfficeRoute::Builtin;
    }
    // Only formats other than .docx get here with "builtin", since the test above has taken .docx.
    if (engine == "builtin") {
        return OfficeRoute::BuiltinNotDocx;
    }
    return word_format ? OfficeRoute::InstallWithWord : OfficeRoute::InstallLibreOffice;
}

std::string office_route_message(OfficeRoute route) {
    switch (route) {
    case OfficeRoute::BuiltinNotDocx:
        return text(
            Texts::tr("内置 Office 兼容转换仅支持 DOCX；当前格式请选择 Word 或 LibreOffice。"));
    case OfficeRoute::NoLibreOffice:
        return text(Texts::tr("未找到 LibreOffice，请安装后选择 soffice.exe 所在位置。"));
    case OfficeRoute::InstallWithWord:
        return text(
            Texts::tr("此格式需要安装 LibreOffice 或 Microsoft Word（需支持 COM 自动化）。"));
    case OfficeRoute::InstallLibreOffice:
        return text(Texts::tr("此格式需要安装 LibreOffice。"));
    default:
        return {};
    }
}

// LibreOffice is looked up for every engine, so the path can be filled in even when the route does
// not use it. The route set first is only a placeholder until choose_office_route answers.
OfficeChoice choose_office_engine(const std::string& extension, const Options& options) {
    OfficeChoice choice{OfficeRoute::Builtin, find_office(options.office_path)};
    const std::string& engine = options.office_engine;
    const bool consult_word = engine == "auto" && word_supported(extension);
    // The && keeps word_available() from being called unless the answer can matter, that is under
    // "auto" with a Word format.
    choice.route = choose_office_route(engine, extension, consult_word && word_available(),
                                       !choice.libreoffice.empty());
    return choice;
}

std::string find_office(const std::string& custom) {
    const auto existing_file = [](const std::filesystem::path& path) {
        // The error_code form turns a path that cannot be examined into "not there" instead of an
        // exception.
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    };
    if (!custom.empty()) {
        const std::string expanded = expand_path(custom);
        // A custom path that leads to no file ends the search with an empty result, so another
        // installation is not used silently in its place.
        return existing_file(utf8_path(expanded)) ? expanded : std::string();
    }
    for (const char* name : {"soffice", "libreoffice"}) {
        std::string found = find_program_on_path(name);
        if (!found.empty()) {
            return found;
        }
    }
    std::vector<std::string> bases;
    for (const char* variable : {"PROGRAMFILES", "PROGRAMFILES(X86)"}) {
        const std::optional<std::string> base = environment_variable(variable);
        if (base && !base->empty()) {
            bases.push_back(*base);
        }
    }
    // Tried after the Program Files folders: a LibreOffice folder placed beside the application.
    const std::string own = application_directory();
    if (!own.empty()) {
        bases.push_back(own);
    }
    for (const auto& base : bases) {
        const auto candidate = utf8_path(base) / "LibreOffice" / "program" / "soffice.exe";
        if (existing_file(candidate)) {
            return path_utf8(candidate);
        }
    }
    const std::filesystem::path mac = "/Applications/LibreOffice.app/Contents/MacOS/soffice";
    return existing_file(mac) ? mac.string() : std::string();
}

} // namespace tessvane
