// The built-in DOCX route on a package made around the input: the input is the main document
// part, and when it holds a NUL byte, what follows the first NUL is the part's relationships
// (otherwise a fixed set with one picture, one link outside the package and one that climbs out
// of it). The converter writes a page or fails with a message of its own, writes nothing but the
// page and its numbered pictures, and the page is well-formed UTF-8.

#include "base/errors.h"
#include "fuzz_check.h"
#include "model/job_context.h"
#include "model/local_events.h"
#include "prepare/docx_to_html.h"
#include "support/zip_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace tessvane;
namespace fs = std::filesystem;

namespace {

const std::string content_types =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="png" ContentType="image/png"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/)"
    R"(vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";

const std::string image_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

const std::string fixed_relationships =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type=")" +
    image_type +
    R"(" Target="media/image1.png"/>)"
    R"(<Relationship Id="rId2" Type=")" +
    image_type +
    R"(" Target="https://example.invalid/a.png" TargetMode="External"/>)"
    R"(<Relationship Id="rId3" Type=")" +
    image_type +
    R"(" Target="../../../outside.png"/>)"
    R"(</Relationships>)";

// A 1x1 PNG.
const std::string tiny_png(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae"
    "B`\x82",
    69);

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root =
        fs::temp_directory_path() / ("tessvane-docx-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(root, ec);
    const fs::path work = root / "work";
    fs::create_directories(work);

    const std::string input = fuzz::text_of(data, size);
    const auto nul = input.find('\0');
    const std::string document = input.substr(0, nul);
    const std::string relationships =
        nul == std::string::npos ? fixed_relationships : input.substr(nul + 1);

    const fs::path package = root / "in.docx";
    test::write_zip(package, {{"[Content_Types].xml", content_types},
                              {"word/document.xml", document},
                              {"word/_rels/document.xml.rels", relationships},
                              {"word/media/image1.png", tiny_png, true}});

    LocalCancel cancel;
    LocalEventQueue events(1024);
    JobContext context(Options{}, cancel, events, work);
    const fs::path target = work / "page.html";
    try {
        docx_to_html(package, target, context);
        fuzz::require(fuzz::valid_utf8(read_all(target)), "page is well-formed UTF-8");
    } catch (const Error&) {
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = entry.path().lexically_relative(root);
        const fs::path parent = relative.parent_path();
        fuzz::require(relative == "in.docx" || relative == "work" || relative == "work/page.html" ||
                          relative == "work/docx-images" || parent == "work/docx-images",
                      "writes only the page and its pictures");
    }
    fs::remove_all(root, ec);
    return 0;
}
