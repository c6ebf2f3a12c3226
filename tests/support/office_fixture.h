#pragma once
// Office documents made at test time by LibreOffice itself.

#include <filesystem>
#include <string>
#include <vector>

namespace tessvane::test {

// The LibreOffice program found on the search path ("soffice"), or empty text.
std::string soffice_program();

// Converts each of `sources` into `format` (a file extension such as "docx") in `outdir` with
// one LibreOffice run that uses the user profile folder `profile`; `infilter` (for example the
// CSV import options) is passed as --infilter when not empty. Returns the files made, in the
// order of `sources`; a failed conversion fails the test and leaves that entry empty.
std::vector<std::filesystem::path>
soffice_convert(const std::filesystem::path& profile,
                const std::vector<std::filesystem::path>& sources, const std::string& format,
                const std::filesystem::path& outdir, const std::string& infilter = {});

// Writes an ODF text document holding `text` and protected by `password`: LibreOffice runs a
// Basic macro placed in the profile folder `profile`, which saves a new document with it.
void make_locked_odt(const std::filesystem::path& profile, const std::filesystem::path& target,
                     const std::string& text, const std::string& password);

// A flat ODF presentation (.fodp) with one slide per entry of `slides`, each a text box.
std::string flat_presentation(const std::vector<std::string>& slides);

} // namespace tessvane::test
