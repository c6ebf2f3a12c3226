/*
 * Converts one Office document to PDF by the route chosen for its extension and the options. Word
 * is handed to word_to_pdf, the built-in route goes through HTML and the browser, and LibreOffice
 * is used either through the batch's running instance or as a process of its own. Intermediate
 * files stay in the job's work directory, and a route without a usable engine ends in an Error
 * carrying its message.
 */
#include "base/errors.h"
#include "base/texts.h"
#include "model/document_types.h"
#include "platform/files.h"
#include "platform/office_sockets.h"
#include "platform/program_location.h"
#include "platform/utf8_path.h"
#include "prepare/docx_to_html.h"
#include "prepare/html_printing.h"
#include "prepare/office_bridge.h"
#include "prepare/office_engine.h"
#include "prepare/office_profile.h"
#include "prepare/preparation.h"

#include <filesystem>

namespace tessvane {

namespace {

std::filesystem::path builtin_route(const std::filesystem::path& source,
                                    const std::filesystem::path& target, JobContext& context) {
    context.log(text(Texts::tr("使用内置 DOCX 兼容排版；复杂页眉页脚、浮动对象及精确分页建议使用 "
                               "Word/LibreOffice。")),
                "WARN");
    // The HTML is an intermediate file in the work directory; "utf-8" is passed on so that its
    // encoding is not detected again.
    const auto html = docx_to_html(source, context.work / "docx.html", context);
    auto result = html_to_pdf(html, target, context, "utf-8");
    // Set after html_to_pdf, which sets a method label of its own that would otherwise replace
    // this one.
    context.method = text(Texts::tr("内置 DOCX 兼容排版"));
    return result;
}

// Tries the shared instance when the context has one and falls back to a separate process when
// that attempt throws. Both ways write the same file in the output folder, so the check and the
// rename at the end serve either.
std::filesystem::path libreoffice_route(const std::string& program,
                                        const std::filesystem::path& source,
                                        const std::filesystem::path& target, JobContext& context) {
    if (program.empty()) {
        throw Error(office_route_message(OfficeRoute::NoLibreOffice));
    }
    const auto output = context.work / "office-output";
    std::filesystem::create_directories(output);
    // LibreOffice names its output after the source's stem. The suffix is appended rather than
    // replaced: "report.v2.docx" has the stem "report.v2" and gives "report.v2.pdf", where
    // replace_extension would give "report.pdf".
    auto produced = output / source.stem();
    produced += ".pdf";
    context.progress(0.05, text(Texts::tr("LibreOffice 正在排版")), true);
    bool alone = context.office.empty();
    if (!alone) {
        // The batch's LibreOffice, already running: only this document is loaded and exported.
        try {
            // A document LibreOffice refuses to load ends the bridge with status 0, so it is not
            // retried and fails at the check for the PDF below.
            context.command(office_bridge_command(context.office, source, produced));
        } catch (const Error& e) {
            // It went away during this document. Some documents make a long-running LibreOffice
            // fail where a conversion of their own succeeds (comments in a Writer document, with
            // Debian's packages without user interface files), so the document gets one.
            context.log(text(Texts::tr("LibreOffice 常驻进程在转换该文档时退出，改为单独启动 "
                                       "LibreOffice 重试。%1"),
                             e.what()),
                        "WARN");
            alone = true;
        }
    }
    if (alone) {
        const auto profile_folder = context.work / "office-profile";
        // The result is ignored on purpose, since a failure here only makes the start slower.
        prepare_office_profile(profile_folder);
        const std::string profile = file_uri(profile_folder);
        // Also when the conversion is stopped or runs out of time and LibreOffice is killed.
        struct SocketSweep {
            std::string profile;
            ~SocketSweep() { remove_office_sockets(profile, std::string()); }
        } sweep{profile};
        // The private profile keeps this process apart from other LibreOffice instances; with a
        // shared one, soffice would pass the request to the instance already running.
        context.command({program, "-env:UserInstallation=" + profile, "--headless", "--nologo",
                         "--nodefault", "--nofirststartwizard", "--norestore", "--convert-to",
                         "pdf", "--outdir", path_utf8(output),
                         path_utf8(std::filesystem::absolute(source))});
    }
    std::error_code ec;
    // The file, not the exit status, decides success, because both ways can end normally without
    // having written a PDF.
    if (!std::filesystem::is_regular_file(produced, ec)) {
        throw Error(text(Texts::tr("LibreOffice 未能转换该文件，请检查密码、文件完整性和格式。")));
    }
    rename_file(produced, target);
    context.method = "LibreOffice";
    return target;
}

} // namespace

std::filesystem::path office_to_pdf(const std::filesystem::path& source,
                                    const std::filesystem::path& target, JobContext& context) {
    const std::string extension = extension_of(path_utf8(source.filename()));
    // The names bind to OfficeChoice's members in their declared order, route first.
    const auto [route, libreoffice] = choose_office_engine(extension, context.options);
    switch (route) {
    case OfficeRoute::Word:
        return word_to_pdf(source, target, context);
    case OfficeRoute::LibreOffice:
        return libreoffice_route(libreoffice, source, target, context);
    case OfficeRoute::Builtin:
        return builtin_route(source, target, context);
    // The remaining routes are those that cannot run, and each has its own message.
    default:
        throw Error(office_route_message(route));
    }
}

} // namespace tessvane
