#pragma once
// The user's settings files are read on the GUI thread: a path that is not a regular file (a named
// pipe, a device, a folder) would freeze it or swallow what is written, so such a store is left alone.
#include <QString>
#include <QVariant>

class QSettings;

// True when nothing or a regular file stands at path.
bool settingsFileUsable(const QString& path);

// The user-scope file that QSettings(organization, application) writes, named without reading it.
QString userSettingsFile(const QString& organization, const QString& application);

// True when the user-scope files that QSettings(organization, application) reads and writes are usable.
bool userSettingsUsable(const QString& organization, const QString& application);

// Writes what settings holds to its file now. False when the file could not be written (a full file
// system, no access): what was set holds in this process only, until it ends.
bool saveSettings(QSettings& settings);

// Sets key in the user-scope settings of organization and application and writes them now; false when
// they are not usable or could not be written.
bool saveUserSetting(const QString& organization, const QString& application, const QString& key,
                     const QVariant& value);
