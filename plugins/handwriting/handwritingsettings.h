#pragma once
// The per-user settings file ".velliqor_handwritingrecognition.ini" (ini format, group "RECOGNIZER").
#include <QString>

struct HandwritingSettings {
  int langId = 0;       // "LANG_ID": the recognition language; 0: none chosen
  bool enabled = true;  // "ENABLED": use the system recognizer
};

// The user's application-data folder; empty when it cannot be told.
QString appDataFolder();
QString handwritingSettingsPath();

// Without a file: language 0, enabled. A file without a key: language 0, disabled.
HandwritingSettings loadHandwritingSettings();
// False when the file cannot be written: a path that is not a regular file, a folder without access, a
// full file system.
bool saveHandwritingSettings(const HandwritingSettings& settings);
void deleteHandwritingSettings();
