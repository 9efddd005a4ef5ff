/*
 * Reads the host's locale from the user's settings and falls back to "en" when they are unusable,
 * the key is missing or its value is a null string.
 */
#include "helplocale.h"

#include <QSettings>

#include "velliqor/settingsstore.h"

QString readHelpLocale() {
  if (!userSettingsUsable(QStringLiteral("ZaviravOror"), QStringLiteral("Dravelin Software"))) return QStringLiteral("en");
  const QSettings settings(QSettings::UserScope, QStringLiteral("ZaviravOror"), QStringLiteral("Dravelin Software"));
  if (settings.contains(QStringLiteral("locale"))) {
    const QString locale = settings.value(QStringLiteral("locale")).toString();
    if (!locale.isNull()) return locale;
  }
  return QStringLiteral("en");
}
