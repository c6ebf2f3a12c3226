/*
 * Builds the command lines that let a Python interpreter drive an already running LibreOffice over
 * UNO; nothing is started here, each function only returns arguments or paths. One embedded script
 * serves both converting and probing, and its source argument decides which: an empty one ends it
 * as soon as the connection stands. In a conversion it loads the document, takes the export filter
 * of the first listed service the document supports, or the Writer filter when none matches, and
 * stores the PDF. It exits with 3 when no connection came about in time, with 4 when the instance
 * was lost later, and with 0 even when loading or exporting was refused, so a caller must also
 * look for the PDF.
 */
#include "prepare/office_bridge.h"

#include "platform/process.h"
#include "platform/utf8_path.h"

namespace tessvane {

namespace {

// Waits for the instance to accept connections (it may still be starting, or restarting once
// after it created its profile), then loads, exports and closes. No interaction handler is
// given, so a password prompt or a repair question becomes a failed load, never a dialog.
constexpr const char* bridge_program = R"PY(
import os, sys, time
import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException
from com.sun.star.lang import DisposedException, IllegalArgumentException
from com.sun.star.io import IOException
from com.sun.star.uno import RuntimeException

# Ends at once: the interpreter's own shutdown, with the UNO bridge's threads still winding
# down, crashes now and then (SIGSEGV after the document was written).
def bye(status):
    sys.stderr.flush()
    os._exit(status)

def props(**values):
    out = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name = name
        p.Value = value
        out.append(p)
    return tuple(out)

address, patience, source, target = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext(
    "com.sun.star.bridge.UnoUrlResolver", local)
deadline = time.monotonic() + patience
while True:
    try:
        context = resolver.resolve("uno:" + address + ";urp;StarOffice.ComponentContext")
        break
    except NoConnectException:
        if time.monotonic() > deadline:
            print("LibreOffice did not answer at " + address, file=sys.stderr)
            bye(3)
        time.sleep(0.05)
if not source:
    bye(0) # only asked whether the instance answers

try:
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop",
                                                               context)
    try:
        document = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(source)), "_blank", 0,
            props(Hidden=True, ReadOnly=True, MacroExecutionMode=0, UpdateDocMode=0))
    except (IOException, IllegalArgumentException) as e:
        print("load failed: " + str(e.Message), file=sys.stderr)
        bye(0)
    if document is None:
        print("load failed", file=sys.stderr)
        bye(0)
    try:
        kinds = [("com.sun.star.sheet.SpreadsheetDocument", "calc_pdf_Export"),
                 ("com.sun.star.presentation.PresentationDocument", "impress_pdf_Export"),
                 ("com.sun.star.drawing.DrawingDocument", "draw_pdf_Export"),
                 ("com.sun.star.text.WebDocument", "writer_web_pdf_Export"),
                 ("com.sun.star.formula.FormulaProperties", "math_pdf_Export")]
        export = "writer_pdf_Export"
        for service, name in kinds:
            if document.supportsService(service):
                export = name
                break
        document.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)),
                            props(FilterName=export))
    except IOException as e:
        print("export failed: " + str(e.Message), file=sys.stderr)
    finally:
        try:
            document.close(True)
        except Exception:
            document.dispose()
except (DisposedException, RuntimeException) as e:
    print("LibreOffice went away: " + str(e.Message), file=sys.stderr)
    bye(4)
bye(0)
)PY";

// Seconds a conversion waits for an instance that already answered once.
constexpr const char* connect_patience = "10";

} // namespace

// Collects paths without running them, so an entry may lack the UNO module; office_python_check
// builds the command that tells. The order is the preference, and a path can appear twice, for
// instance when the search path also leads to /usr/bin/python3.
std::vector<std::string> office_python_candidates(const std::string& program) {
    std::vector<std::string> candidates;
    // Without a LibreOffice program there is no folder to look beside, and the list starts with
    // the search path.
    if (!program.empty()) {
#ifdef _WIN32
        candidates.push_back(path_utf8(utf8_path(program).parent_path() / "python.exe"));
#else
        candidates.push_back(path_utf8(utf8_path(program).parent_path() / "python"));
#endif
    }
    const std::string on_path = find_program_on_path("python3");
    if (!on_path.empty()) {
        candidates.push_back(on_path);
    }
#ifndef _WIN32
    candidates.push_back("/usr/bin/python3"); // where Debian's python3-uno installs its module
#endif
    return candidates;
}

// Python puts "-c" in sys.argv[0], so the four values after the script arrive as sys.argv[1] to
// sys.argv[4]: address, patience, source, target. The script reads them by position, so this
// function and office_probe_command must keep the same order.
std::vector<std::string> office_bridge_command(const OfficeConnection& connection,
                                               const std::filesystem::path& source,
                                               const std::filesystem::path& target) {
    // Both paths are made absolute against this process's current directory, so the result does
    // not depend on the folder the interpreter runs in.
    return {connection.python,
            "-c",
            bridge_program,
            connection.address,
            connect_patience,
            path_utf8(std::filesystem::absolute(source)),
            path_utf8(std::filesystem::absolute(target))};
}

// Runs the conversion script with an empty source. The script tests its deadline only after a
// refused attempt and then sleeps 0.05 s, so even a patience of 0 makes one attempt.
std::vector<std::string> office_probe_command(const OfficeConnection& connection,
                                              int patience_seconds) {
    // The empty target has to stay: the script reads sys.argv[4] before it looks at the source,
    // and a shorter list would end it with an IndexError.
    return {connection.python,
            "-c",
            bridge_program,
            connection.address,
            std::to_string(patience_seconds),
            "",
            ""};
}

// A failed import is an uncaught exception, which makes Python exit with a nonzero status. No
// address is needed, since nothing connects to an instance.
std::vector<std::string> office_python_check(const std::string& python) {
    return {python, "-c", "import uno"};
}

} // namespace tessvane
