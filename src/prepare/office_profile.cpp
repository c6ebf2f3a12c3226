/*
 * Prepares a LibreOffice profile folder before its first start by putting a last-run version into
 * its settings file. The existing text, or an empty skeleton, is held in memory, gets one item
 * inserted before the closing tag, and is written back whole.
 */
#include "prepare/office_profile.h"

#include <fstream>
#include <iterator>
#include <string>

namespace tessvane {

namespace {

// Newer than any release: LibreOffice compares major * 10 + minor of this with its own.
constexpr const char* last_version_item =
    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
    "oor:op=\"fuse\"><value>999.9</value></prop></item>\n";

// Must contain closing_tag, because the insertion below relies on finding it here.
constexpr const char* empty_settings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "</oor:items>\n";

constexpr const char* closing_tag = "</oor:items>";

} // namespace

bool prepare_office_profile(const std::filesystem::path& profile) {
    const auto folder = profile / "user";
    const auto settings = folder / "registrymodifications.xcu";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return false;
    }
    std::string text = empty_settings;
    if (std::ifstream in{settings, std::ios::binary}) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An item already there, from an earlier call or from LibreOffice itself, is left alone, so
    // repeated calls do not pile up entries.
    if (text.find("\"ooSetupLastVersion\"") != std::string::npos) {
        return true;
    }
    const auto end = text.rfind(closing_tag);
    if (end == std::string::npos) {
        // Not a settings file LibreOffice would read either; it writes a new one.
        text = empty_settings;
    }
    // Searched again because the text may just have been replaced; the item has to stand inside
    // the root element.
    text.insert(text.rfind(closing_tag), last_version_item);
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the returned
    // state.
    out.close();
    return static_cast<bool>(out);
}

} // namespace tessvane
