#include "pluginstartguard.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include "velliqor/log.h"
#include "velliqor/settingsstore.h"
#include "winsys/process_liveness.h"

namespace {

const char kUnderWayGroup[] = "plugins/underWay";
const char kLeftOutArray[] = "plugins/leftOut";

bool settingsUsable() {
  return userSettingsUsable(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// The installed file as it stands: a new copy of the same name differs in inode or time.
QString fileIdentity(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return QString();
  return QStringLiteral("%1:%2:%3:%4.%5")
      .arg(st.st_dev)
      .arg(st.st_ino)
      .arg(st.st_size)
      .arg(st.st_mtim.tv_sec)
      .arg(st.st_mtim.tv_nsec);
}

// The mark's name is the process's identity: its id alone is soon given to another (a host in a fresh
// container has the same id at every start). A host that was killed but not yet reaped by its parent
// is gone, though its id still names it.
bool markerAlive(const QString& name) { return winsys::processAlive(name.toULongLong()); }

struct Entry {
  QString file;
  QString identity;
  int stage = 0;
};

QList<Entry> readLeftOut(QSettings& settings) {
  QList<Entry> entries;
  const int count = settings.beginReadArray(kLeftOutArray);
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    entries.append({settings.value("file").toString(), settings.value("identity").toString(),
                    settings.value("stage").toInt()});
  }
  settings.endArray();
  return entries;
}

void writeLeftOut(QSettings& settings, const QList<Entry>& entries) {
  settings.remove(kLeftOutArray);
  settings.beginWriteArray(kLeftOutArray, entries.size());
  for (int i = 0; i < entries.size(); ++i) {
    settings.setArrayIndex(i);
    settings.setValue("file", entries[i].file);
    settings.setValue("identity", entries[i].identity);
    settings.setValue("stage", entries[i].stage);
  }
  settings.endArray();
}

QString markKey() { return QStringLiteral("%1/%2").arg(kUnderWayGroup).arg(winsys::currentProcessIdentity()); }

// Without the mark on disk, a plug-in that ends the host now is tried again at every start. Said once:
// every plug-in is marked and unmarked.
void save(QSettings& settings) {
  static bool told = false;
  if (saveSettings(settings) || told) return;
  told = true;
  CLogSystem::write("WARN", QStringLiteral("The plug-ins' start marks cannot be written to %1").arg(settings.fileName()));
}

}  // namespace

CPluginStartGuard::CPluginStartGuard() {
  if (!settingsUsable()) return;
  QSettings settings;
  QList<Entry> entries = readLeftOut(settings);
  bool changed = false;
  // A mark of a process that is gone: that process died with the plug-in under way.
  settings.beginGroup(kUnderWayGroup);
  const QStringList marks = settings.childGroups();
  settings.endGroup();
  for (const QString& mark : marks) {
    if (markerAlive(mark)) continue;
    const QString key = QStringLiteral("%1/%2").arg(kUnderWayGroup, mark);
    entries.append({settings.value(key + "/file").toString(), settings.value(key + "/identity").toString(),
                    settings.value(key + "/stage").toInt()});
    settings.remove(key);
    changed = true;
  }
  QList<Entry> kept;
  for (const Entry& entry : entries) {
    if (!entry.file.isEmpty() && !entry.identity.isEmpty() && fileIdentity(entry.file) == entry.identity) {
      kept.append(entry);
    }
  }
  if (!changed && kept.size() == entries.size()) return;
  writeLeftOut(settings, kept);
  save(settings);
}

QString CPluginStartGuard::leftOutReason(const QString& file) const {
  if (!settingsUsable()) return QString();
  QSettings settings;
  const QString identity = fileIdentity(file);
  for (const Entry& entry : readLeftOut(settings)) {
    if (entry.file != file || entry.identity != identity) continue;
    const QString when = entry.stage == int(Stage::Stopping)   ? QStringLiteral("stopping it at an earlier quit")
                         : entry.stage == int(Stage::Starting) ? QStringLiteral("starting it at an earlier start")
                                                               : QStringLiteral("loading it at an earlier start");
    return QStringLiteral("the host ended while %1; it is not loaded again until it is installed again").arg(when);
  }
  return QString();
}

CPluginStartGuard::Mark::Mark(const QString& file, Stage stage) {
  if (!settingsUsable()) return;
  QSettings settings;
  settings.setValue(markKey() + "/file", file);
  settings.setValue(markKey() + "/identity", fileIdentity(file));
  settings.setValue(markKey() + "/stage", int(stage));
  save(settings);
}

CPluginStartGuard::Mark::~Mark() {
  if (!settingsUsable()) return;
  QSettings settings;
  settings.remove(markKey());
  save(settings);
}
