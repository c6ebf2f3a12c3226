#pragma once
// Where the program finds its resource files (the icon, the guide's pictures).
//
// An installed program keeps them in its resource directory, "share/tessvane" beside the folder
// of the executable (/usr/bin/tessvane → /usr/share/tessvane); a program run from its build
// folder finds them beside the executable.

#include <QString>

namespace tessvane::ui {

// The installed tree's resource directory, or empty when there is none.
QString resource_directory();

// True for an installed (packaged) program, or when the program was started under a name that
// ends in ".exe" in any letter case.
bool is_packaged();

// The full path of the resource file `name`: the first of the resource directory, the folder of
// the executable and (packaged only) the folder the program was started from that holds a
// regular file of that name; when none does, the path under the resource directory, or under
// the executable's folder when there is none.
QString resource_path(const QString& name);

} // namespace tessvane::ui
