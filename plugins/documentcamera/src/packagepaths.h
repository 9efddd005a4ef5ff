#pragma once
// Where the plug-in's package and the programs it starts live.
#include <QString>

namespace zamopaths {

// The plug-in id; its package folder under the installed-plug-ins home is the same name without
// the leading backslash (the backslash is the other platform's path separator).
extern const char kPluginId[];
extern const char kPackageFolder[];

// <installed-plug-ins home>/<package folder>.
QString packageFolder();
// The package's player folder, absolute: it holds the player and the camera control.
QString playerFolder();
// The player program: the one in the player folder, else the one in $ZAMO_BIN_DIR (the build's
// and the installation's program folder); empty when neither exists.
QString findPlayerProgram();
// The registration tool: $ZAMO_BIN_DIR, then the host program's folder; empty when neither holds it.
QString findRegistrationTool();

}  // namespace zamopaths
