/*
 * Sends a source to the preparer for its document class, with "document.pdf" in the work directory
 * as the target, or returns the source itself when it needs no preparation.
 */
#include "base/texts.h"
#include "model/document_types.h"
#include "platform/utf8_path.h"
#include "prepare/preparation.h"

#include <algorithm>

namespace tessvane {

std::filesystem::path prepare_source(const std::filesystem::path& source, JobContext& context) {
    const std::string name = path_utf8(source.filename());
    const std::filesystem::path target = context.work / "document.pdf";
    switch (document_class(name)) {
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
        // Changes ASCII letters only, whatever the locale: "pdf" becomes "PDF", while the bytes of
        // other UTF-8 characters pass through unaltered.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
        });
        context.method = text(Texts::tr("%1 原始排版"), ext);
        return source;
    }
    }
}

} // namespace tessvane
