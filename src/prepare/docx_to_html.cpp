// DOCX to HTML: the entry of the built-in route. The package is read through the ZIP member
// reader (docx_archive.h), the body and the relationships through the document tree reader
// (docx_tree.h), and the page is written by the HTML writer (docx_page.h). The pictures the
// relationships point at are copied here, before the page is written.

#include "prepare/docx_to_html.h"

#include "base/errors.h"
#include "base/system_error_text.h"
#include "base/texts.h"
#include "platform/utf8_path.h"
#include "prepare/docx_archive.h"
#include "prepare/docx_page.h"
#include "prepare/docx_tree.h"
#include "prepare/html_printing.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessvane {

using namespace docx;

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t picture_limit = 33554432; // bytes, uncompressed
constexpr std::uint64_t min_output_limit = 64ull * 1024 * 1024;
constexpr std::uint64_t output_per_body_byte = 64; // output cap: this many bytes per body byte

const char* const document_member = "word/document.xml";
const char* const relationships_member = "word/_rels/document.xml.rels";
const char* const media_prefix = "word/media/";
const char* const images_folder = "docx-images";

const char* const relationships_too_large =
    QT_TRANSLATE_NOOP("Texts", "DOCX 的关系部件过大，请使用 Word 或 LibreOffice 排版引擎。");

// "word/" + target, with backslashes as slashes, empty and "." segments dropped and ".." taking
// away the segment before it (a leading ".." stays).
std::string member_name(const std::string& target) {
    std::string text = "word/" + target;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos) {
            slash = text.size();
        }
        const std::string segment = text.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
            } else {
                segments.push_back(segment);
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string name;
    for (const std::string& segment : segments) {
        name += name.empty() ? segment : "/" + segment;
    }
    return name;
}

std::string last_segment(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The last extension of the member's file name with its dot, case kept; nothing when there is
// none, or when it holds anything but ASCII letters and digits (it becomes part of a file name
// of ours).
std::string picture_extension(const std::string& name) {
    const std::string file = last_segment(name);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= file.size()) {
        return {};
    }
    const std::string extension = file.substr(dot);
    const bool plain = std::all_of(extension.begin() + 1, extension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return plain && extension.size() <= 16 ? extension : std::string();
}

// Copies the pictures the relationships point at under "word/media/" into `folder`, numbered in
// relationship order. Returns relationship id -> escaped file: URI of the copy.
std::unordered_map<std::string, std::string> extract_pictures(const Archive& archive,
                                                              const Relationships& relationships,
                                                              const fs::path& folder,
                                                              JobContext& context) {
    std::unordered_map<std::string, std::string> media;
    int number = 0;
    for (const auto& [id, target] : relationships.entries()) {
        context.check();
        const std::string name = member_name(target);
        if (name.rfind(media_prefix, 0) != 0) {
            continue;
        }
        const auto index = archive.find(name);
        if (!index) {
            continue;
        }
        if (archive.recorded_size(*index, name) > picture_limit) {
            context.log(text(Texts::tr("跳过过大的内嵌图片：%1"), last_segment(name)), "WARN");
            continue;
        }
        const fs::path copy = folder / (std::to_string(number) + picture_extension(name));
        copy_member(archive, *index, name, copy, context);
        media[id] = html_escape(file_uri(copy));
        ++number;
    }
    return media;
}

} // namespace

std::filesystem::path docx_to_html(const std::filesystem::path& source,
                                   const std::filesystem::path& target, JobContext& context) {
    context.check();
    const Archive archive(source);

    const std::uint64_t document = archive.require(document_member);
    const auto body_limit = static_cast<std::uint64_t>(memory_budget_bytes(context.options)) / 3;
    const std::uint64_t body_size = archive.recorded_size(document, document_member);
    if (body_size > body_limit) {
        throw Error(text(Texts::tr(body_too_large)));
    }
    Tree tree;
    {
        MemberReader member(archive, document, document_member);
        tree = read_body(member, document_member, body_size, context);
    }

    Relationships relationships;
    if (const auto index = archive.find(relationships_member)) {
        if (archive.recorded_size(*index, relationships_member) > body_limit) {
            throw Error(text(Texts::tr(relationships_too_large)));
        }
        MemberReader member(archive, *index, relationships_member);
        relationships = read_relationships(member, relationships_member, context);
    }

    const fs::path folder = context.work / images_folder;
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path resolved = error ? fs::path() : fs::canonical(folder, error);
    if (error) {
        throw Error(text(Texts::tr("无法创建图片文件夹 %1"), path_utf8(folder)) + ": " +
                    system_error_text(error));
    }
    const auto media = extract_pictures(archive, relationships, resolved, context);

    write_page(tree, media, target, std::max(min_output_limit, body_size * output_per_body_byte),
               context);
    return target;
}

} // namespace tessvane
