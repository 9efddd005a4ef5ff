#include "velliqor/settingsstore.h"

#include <QFile>
#include <QSettings>

#include "winsys/regular_file.h"

namespace {

// The folder of the user-scope native stores. QSettings names a store's file without reading a file that
// is not there, so the name of an organization nobody uses tells the folder, wherever setPath or the
// environment put it.
QString userSettingsFolder() {
  const QString probe = QStringLiteral(".velliqor-settings-folder-probe");
  const QString file = QSettings(QSettings::NativeFormat, QSettings::UserScope, probe).fileName();
  const QString suffix = probe + QStringLiteral(".conf");
  return file.endsWith(suffix) ? file.left(file.size() - suffix.size()) : QString();
}

}  // namespace

bool settingsFileUsable(const QString& path) {
  return winsys::fileKind(QFile::encodeName(path).toStdString()) != winsys::FileKind::Other;
}

QString userSettingsFile(const QString& organization, const QString& application) {
  const QString folder = userSettingsFolder();
  if (folder.isEmpty()) return QString();
  return application.isEmpty() ? folder + organization + QStringLiteral(".conf")
                               : folder + organization + QLatin1Char('/') + application + QStringLiteral(".conf");
}

bool userSettingsUsable(const QString& organization, const QString& application) {
  const QString organizationFile = userSettingsFile(organization, QString());
  if (organizationFile.isEmpty()) return false;
  return settingsFileUsable(organizationFile) &&
         (application.isEmpty() || settingsFileUsable(userSettingsFile(organization, application)));
}

bool saveSettings(QSettings& settings) {
  settings.sync();
  return settings.status() == QSettings::NoError;
}

bool saveUserSetting(const QString& organization, const QString& application, const QString& key,
                     const QVariant& value) {
  if (!userSettingsUsable(organization, application)) return false;
  QSettings settings(organization, application);
  settings.setValue(key, value);
  return saveSettings(settings);
}
