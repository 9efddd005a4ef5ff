/*
 * Turns an installation folder into a program path, checks the file and only then starts it. An
 * empty folder becomes an empty path, which the check refuses.
 */
#include "companionstart.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace companion {

QString launcherProgram(const QString& folder) {
  if (folder.isEmpty()) return QString();
  return QDir::cleanPath(folder + QStringLiteral("/bin/launcher"));
}

bool isStartableProgram(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  // A relative path would depend on the current directory. A link passes when its target does.
  return info.isAbsolute() && info.exists() && info.isFile() && info.isExecutable();
}

bool startLauncher(const QString& folder) {
  const QString program = launcherProgram(folder);
  if (!isStartableProgram(program)) return false;
  return QProcess::startDetached(program, {QStringLiteral("-console-")});
}

}  // namespace companion
