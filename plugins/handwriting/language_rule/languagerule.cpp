/*
 * Turns the host's user-scope locale setting into the language part of a translation file name,
 * trying the candidates from specific to general against the folder. Setting and folder are looked
 * at anew on each call, and no state is kept.
 */
#include "languagerule.h"

#include <QDir>
#include <QSettings>

#include "velliqor/settingsstore.h"

namespace {
bool hasTranslationFile(const QDir& folder, const QString& prefix, const QString& language) {
  return folder.exists(prefix + language + QStringLiteral(".qm"));
}
}  // namespace

QString pickTranslationLanguage(const QString& folder, const QString& prefix) {
  QString result = QStringLiteral("en");
  if (!userSettingsUsable(QStringLiteral("ZaviravOror"), QStringLiteral("Dravelin Software"))) return result;
  const QSettings settings(QSettings::UserScope, QStringLiteral("ZaviravOror"), QStringLiteral("Dravelin Software"));
  if (!settings.contains(QStringLiteral("locale"))) return result;
  QString code = settings.value(QStringLiteral("locale")).toString();
  // Without this return a null code would be looked up as the prefix followed directly by ".qm".
  if (code.isNull()) return result;
  const QDir dir(folder);
  if (hasTranslationFile(dir, prefix, code)) return code;
  // "pt_BR" becomes "pt"; a code of two letters stays as it is and is merely looked up a second
  // time.
  code = code.left(2);
  if (hasTranslationFile(dir, prefix, code)) return code;
  // Unlike the two lookups above, this answer is given without a look for its file: "nb_NO" with
  // an empty folder still gives "no".
  if (code == QLatin1String("nb")) return QStringLiteral("no");
  return result;
}
