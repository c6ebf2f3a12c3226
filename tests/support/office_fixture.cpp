/*
 * Has LibreOffice make documents for tests, or builds their XML directly. run_soffice is the
 * shared launcher: it prepares the profile, waits for the program and reports trouble as a
 * non-fatal test failure, so callers carry on and must look at its result. soffice_convert passes
 * a batch of files to one run, while make_locked_odt plants a Basic macro in the profile and has a
 * run execute it. The profile folder is state that lasts between runs, and the macro needs it to
 * have been filled by an earlier start.
 */
#include "support/office_fixture.h"

#include "platform/process.h"
#include "prepare/html_printing.h"
#include "prepare/office_profile.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

namespace tessvane::test {

namespace {

// Seconds allowed for one whole run, so all sources of a soffice_convert call share it.
constexpr double soffice_seconds = 180;

// Runs LibreOffice headless with the profile folder and further arguments; false on a failure
// (reported to the test with the program's output).
bool run_soffice(const std::filesystem::path& profile, const std::vector<std::string>& more) {
    // A user installation of its own keeps this run from handing its work to a LibreOffice already
    // open under another profile.
    std::vector<std::string> args = {soffice_program(),
                                     "-env:UserInstallation=" + file_uri(profile), "--headless",
                                     "--nologo", "--norestore"};
    args.insert(args.end(), more.begin(), more.end());
    std::filesystem::create_directories(profile);
    prepare_office_profile(profile); // no graphics self-test at each start
    // The log lies beside the profile, not in it: profile "a/office" logs to "a/office.log".
    const auto log = profile.parent_path() / (profile.filename().string() + ".log");
    ProcessOptions launch;
    launch.args = args;
    launch.output = log;
    Process soffice = Process::start(launch);
    if (!soffice.wait_for(soffice_seconds)) {
        ADD_FAILURE() << "LibreOffice did not finish: " << read_file(log);
        return false; // the process group ends with `soffice`
    }
    // A missing exit code counts as -1 and so as a failure.
    if (soffice.exit_code().value_or(-1) != 0) {
        ADD_FAILURE() << "LibreOffice failed: " << read_file(log);
        return false;
    }
    return true;
}

} // namespace

std::string soffice_program() {
    return find_program_on_path("soffice");
}

std::vector<std::filesystem::path>
soffice_convert(const std::filesystem::path& profile,
                const std::vector<std::filesystem::path>& sources, const std::string& format,
                const std::filesystem::path& outdir, const std::string& infilter) {
    std::vector<std::string> args;
    if (!infilter.empty()) {
        args.push_back("--infilter=" + infilter);
    }
    args.insert(args.end(), {"--convert-to", format, "--outdir", outdir.string()});
    for (const auto& source : sources) {
        args.push_back(source.string());
    }
    std::vector<std::filesystem::path> made;
    if (!run_soffice(profile, args)) {
        // Even after a failed run there is one entry per source, all empty paths, so callers can
        // index the result like `sources`.
        made.resize(sources.size());
        return made;
    }
    for (const auto& source : sources) {
        // The expected name is the source's stem plus the format: "in/report.csv" to "docx" gives
        // "report.docx" in outdir. So `format` has to be a bare extension, and the sources need
        // different stems.
        auto file = outdir / (source.stem().string() + "." + format);
        // The exit code covers the run as a whole, so each file is checked for itself.
        if (!std::filesystem::is_regular_file(file)) {
            ADD_FAILURE() << "LibreOffice made no " << file;
            file.clear();
        }
        made.push_back(file);
    }
    return made;
}

void make_locked_odt(const std::filesystem::path& profile, const std::filesystem::path& target,
                     const std::string& text, const std::string& password) {
    const auto standard = profile / "user" / "basic" / "Standard";
    // A new profile has no Standard library yet. One start that quits after initialising creates
    // it, and later calls with the same profile skip that start.
    if (!std::filesystem::exists(standard / "script.xlb") &&
        !run_soffice(profile, {"--terminate_after_init"})) {
        return;
    }
    // Basic string literals double their quotes; the module itself is XML.
    const auto basic = [](const std::string& value) {
        // The value a"b becomes "a""b" for Basic. html_escape comes last, over the finished
        // literal, so that the XML parser gives Basic back exactly that form.
        std::string quoted = "\"";
        for (char c : value) {
            quoted += c;
            if (c == '"') {
                quoted += '"';
            }
        }
        return html_escape(quoted + "\"");
    };
    // This replaces the module of an earlier call, so a profile can serve several documents;
    // script.xlb, the index of the library, is left alone. The number in a Basic Dim is the
    // highest index, so open_args(0) holds one element and save_args(1) holds two.
    write_file(standard / "Module1.xba",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
               "\"module.dtd\">\n"
               "<script:module xmlns:script=\"http://openoffice.org/2000/script\" "
               "script:name=\"Module1\" script:language=\"StarBasic\">\n"
               "Sub Main\n"
               "  Dim open_args(0) As New com.sun.star.beans.PropertyValue\n"
               "  open_args(0).Name = &quot;Hidden&quot; : open_args(0).Value = True\n"
               "  doc = StarDesktop.loadComponentFromURL(&quot;private:factory/swriter&quot;, "
               "&quot;_blank&quot;, 0, open_args())\n"
               "  doc.Text.setString(" +
                   basic(text) +
                   ")\n"
                   "  Dim save_args(1) As New com.sun.star.beans.PropertyValue\n"
                   "  save_args(0).Name = &quot;FilterName&quot; : save_args(0).Value = "
                   "&quot;writer8&quot;\n"
                   "  save_args(1).Name = &quot;Password&quot; : save_args(1).Value = " +
                   basic(password) +
                   "\n"
                   "  doc.storeToURL(" +
                   basic(file_uri(target)) +
                   ", save_args())\n"
                   "  doc.close(True)\n"
                   "End Sub\n"
                   "</script:module>\n");
    // The run can succeed although the macro saved nothing, hence the look at the target. When the
    // run itself failed, run_soffice has already reported it.
    if (run_soffice(profile, {"--invisible", "macro:///Standard.Module1.Main"}) &&
        !std::filesystem::is_regular_file(target)) {
        ADD_FAILURE() << "the macro saved no " << target;
    }
}

std::string flat_presentation(const std::vector<std::string>& slides) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
        "<office:body><office:presentation>\n";
    int number = 0;
    for (const auto& slide : slides) {
        // Slide names count from 1, and the text is escaped so that it may contain markup
        // characters such as < and &. Each entry becomes a single paragraph.
        xml += "<draw:page draw:name=\"slide" + std::to_string(++number) +
               "\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
               "svg:height=\"3cm\"><draw:text-box><text:p>" +
               html_escape(slide) + "</text:p></draw:text-box></draw:frame></draw:page>\n";
    }
    return xml + "</office:presentation></office:body></office:document>\n";
}

} // namespace tessvane::test
