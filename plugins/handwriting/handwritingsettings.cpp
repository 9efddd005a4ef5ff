/*
 * Keeps the recognizer's language and on/off switch in an ini file below the user's
 * application-data folder. Loading starts from the struct's defaults and returns them when the
 * file is missing or unusable; saving checks the file first and reports whether the values were
 * written. Both use the same path, group and keys.
 */
#include "handwritingsettings.h"

#include <QFile>
#include <QSettings>

#include "winsys/folders.h"

#include "velliqor/settingsstore.h"

namespace {
const char kGroup[] = "RECOGNIZER";
const char kLangId[] = "LANG_ID";
const char kEnabled[] = "ENABLED";
}  // namespace

QString appDataFolder() { return QString::fromStdString(winsys::specialFolderPath(CSIDL_APPDATA, false)); }

QString handwritingSettingsPath() {
  return appDataFolder() + QStringLiteral("/Korvane Software Engineering/velliqor/") +
         QStringLiteral(".velliqor_handwritingrecognition.ini");
}

HandwritingSettings loadHandwritingSettings() {
  HandwritingSettings result;
  const QString path = handwritingSettingsPath();
  if (!QFile::exists(path) || !settingsFileUsable(path)) return result;
  QSettings settings(path, QSettings::IniFormat);
  settings.beginGroup(kGroup);
  result.langId = settings.value(kLangId, 0).toInt();
  // Only 1 switches recognition on; 2, or text that is not a number, reads as off.
  result.enabled = settings.value(kEnabled, 0).toInt() == 1;
  return result;
}

bool saveHandwritingSettings(const HandwritingSettings& values) {
  if (!settingsFileUsable(handwritingSettingsPath())) return false;
  QSettings settings(handwritingSettingsPath(), QSettings::IniFormat);
  settings.beginGroup(kGroup);
  settings.setValue(kLangId, values.langId);
  settings.setValue(kEnabled, values.enabled ? 1 : 0);
  settings.endGroup();
  return saveSettings(settings);
}

void deleteHandwritingSettings() { QFile::remove(handwritingSettingsPath()); }
