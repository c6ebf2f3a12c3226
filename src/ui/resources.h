#pragma once
// Where the program finds its resource files (the icon, the guide's pictures).
//
// An installed program keeps them in its resource directory, "share/tessvane" beside the folder
// of the executable (/usr/bin/tessvane → /usr/share/tessvane); a program run from its build
// folder finds them beside the executable.

#include <QString>
#include <QStringList>

namespace tessvane::ui {

// The installed tree's resource directory, or empty when there is none.
QString resource_directory();

// True for an installed (packaged) program, or when the program was started under a name that
// ends in ".exe" in any letter case.
bool is_packaged();

// The folders resource_path looks in, in order: the resource directory (when there is one), the
// folder of the executable and, for a packaged program started under a name ending in ".exe",
// the folder of that name made absolute. A name without a folder (a program started through the
// search path) adds nothing: the working folder is never a candidate.
QStringList resource_candidates(const QString& resource_dir, const QString& executable_dir,
                                bool packaged, const QString& started_as);

// The full path of the resource file `name`: the first candidate folder that holds a regular
// file of that name; when none does, the path under the first candidate.
QString resource_path(const QString& name);

} // namespace tessvane::ui
