/*
 * Builds the plug-in's folder paths from the installed-plug-ins home and looks for two executables
 * in a fixed order of folders, giving an empty string when a program is not found.
 */
#include "packagepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "velliqor/pluginmanager.h"

namespace zamopaths {

const char kPluginId[] = "\\jp.zaviravoror.zamotopicplugin-2.2";
const char kPackageFolder[] = "jp.zaviravoror.zamotopicplugin-2.2";

namespace {

// An executable regular file named `name` in folder; empty when there is none.
QString executableIn(const QString& folder, const QString& name) {
  // A relative folder is refused, so a ZAMO_BIN_DIR such as "bin" is not looked up under the
  // working directory. An unset variable arrives here as an empty folder and also finds nothing.
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return QString();
  const QFileInfo file(QDir(folder).filePath(name));
  return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

QString binFolder() { return QString::fromLocal8Bit(qgetenv("ZAMO_BIN_DIR")); }

}  // namespace

QString packageFolder() {
  return CPluginManagerEx::getInstalledPluginsHome() + QLatin1Char('/') + QLatin1String(kPackageFolder);
}

QString playerFolder() { return QDir(packageFolder() + QStringLiteral("/player")).absolutePath(); }

QString findPlayerProgram() {
  const QString inPackage = executableIn(playerFolder(), QStringLiteral("ZamoPlayer"));
  return inPackage.isEmpty() ? executableIn(binFolder(), QStringLiteral("ZamoPlayer")) : inPackage;
}

QString findRegistrationTool() {
  const QString inBin = executableIn(binFolder(), QStringLiteral("regsvr32"));
  // applicationDirPath needs a QCoreApplication; without one the search ends with the empty first
  // result.
  if (!inBin.isEmpty() || !QCoreApplication::instance()) return inBin;
  return executableIn(QCoreApplication::applicationDirPath(), QStringLiteral("regsvr32"));
}

}  // namespace zamopaths
