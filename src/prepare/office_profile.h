#pragma once
// LibreOffice profiles made for one conversion or one batch. A profile that has never recorded
// the version it last ran makes every start of LibreOffice count as the first after an upgrade,
// and then run its graphics self-test (about 3 s here), which a conversion never needs.

#include <filesystem>

namespace tessvane {

// Records a last-run version in the profile at `profile` (the folder given to LibreOffice as its
// user installation), creating the folder and its settings file when they are missing and
// keeping what the settings file already holds. False when it could not write: LibreOffice then
// only starts slower.
bool prepare_office_profile(const std::filesystem::path& profile);

} // namespace tessvane
