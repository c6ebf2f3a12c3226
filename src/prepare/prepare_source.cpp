#include "model/document_types.h"
#include "platform/qt_application.h"
#include "platform/utf8_path.h"
#include "prepare/preparation.h"

#include <algorithm>

namespace tessvane {

std::filesystem::path prepare_source(const std::filesystem::path& source, JobContext& context) {
    const std::string name = path_utf8(source.filename());
    const std::filesystem::path target = context.work / "document.pdf";
    const DocumentClass kind = document_class(name);
    // Typesetting, printing and converting use Qt's fonts and processes; documents MuPDF opens
    // itself need no Qt application, and a process without one starts sooner.
    if (kind == DocumentClass::Text || kind == DocumentClass::Html ||
        kind == DocumentClass::Office) {
        ensure_qt_application();
    }
    switch (kind) {
    case DocumentClass::Text:
        return text_to_pdf(source, target, context);
    case DocumentClass::Html:
        return html_to_pdf(source, target, context);
    case DocumentClass::Office:
        return office_to_pdf(source, target, context);
    default: {
        std::string ext = extension_of(name);
        if (!ext.empty()) {
            ext.erase(0, 1);
        }
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
        });
        context.method = ext + " 原始排版";
        return source;
    }
    }
}

} // namespace tessvane
