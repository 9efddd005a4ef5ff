#pragma once
// Starting the companion's launcher program from an installation folder the registry named.
#include <QString>

namespace companion {

// The launcher program inside an installation folder: <folder>/bin/launcher.
QString launcherProgram(const QString& folder);
// Only an absolute path to an existing regular file that the user may execute is started.
bool isStartableProgram(const QString& path);
// Checks the folder's launcher and starts it detached with its console argument, as its own argv
// (no shell). False when the check or the start fails.
bool startLauncher(const QString& folder);

}  // namespace companion
