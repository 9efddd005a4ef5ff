/*
 * Keeps the drum count in a small XML file and holds the globals through which the settings dialog
 * and the menu action pass it to the slot machine. Reading and writing each open the file afresh,
 * so no parsed copy is kept between calls.
 */
#include "slotsettings.h"

#include <QDir>
#include <QFile>

#include "winsys/folders.h"
#include "xmlparser.h"

int g_settingsDigit = 0;
bool g_bUpdateValue = false;
const char* const STR_XML_FILENAME = "/slotdigits.xml";

namespace {
// These names are part of the stored format: after a rename, existing files would read as the
// default count.
const char kSection[] = "settings";
const char kParam[] = "digit";
}  // namespace

QString getPlatformSettingsDir() {
  QString result = QDir::homePath();
  char appData[260] = {};
  if (!SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE)) return result;
  const QDir folder(QFile::decodeName(appData) + QStringLiteral("/Korvane Software Engineering/velliqor"));
  if (folder.exists() || QDir().mkpath(folder.absolutePath())) result = folder.absolutePath();
  return result;
}

QString settingsFilePath() { return getPlatformSettingsDir() + QLatin1String(STR_XML_FILENAME); }

int readStoredDigits() {
  const CXMLParser parser(settingsFilePath());
  bool ok = false;
  // An absent value arrives as an empty string, which fails the conversion and leaves ok false.
  const int count = parser.get(kSection, kParam).toInt(&ok, 10);
  // The drums hold at most kMaxDigits: a stored count beyond that counts as unusable, like one below 1.
  return ok && count >= 1 && count <= kMaxDigits ? count : kDefaultDigits;
}

bool writeStoredDigits(int count) {
  CXMLParser parser(settingsFilePath());
  parser.set(kSection, kParam, QStringLiteral("%1").arg(count));
  return parser.update();
}
