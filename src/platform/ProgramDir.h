// The program folder: where the executable, its ini file, the log and the local files live.
#pragma once

#include <QString>

namespace tarvindo {

// Folder of the executable, or the folder a test set with SetProgramDir(). No trailing '/'.
QString ProgramDir();

// The executable's path; under a test override, the override folder + "/tarvindo".
QString ProgramExePath();

// The ini file: the executable's path with ".ini" appended.
QString ProgramIniPath();

// Joins the program folder and a relative name written with '/'.
QString ProgramPath(const QString &relative);

// Tests point the program at a temporary folder; an empty text restores the default. The mail
// sender points it at its own folder, so that it reads the station's "tarvindo.ini" there.
void SetProgramDir(const QString &dir);

} // namespace tarvindo
