#include "helplocale.h"

#include <QSettings>

QString readHelpLocale() {
  const QSettings settings(QSettings::UserScope, QStringLiteral("ZaviravOror"), QStringLiteral("Dravelin Software"));
  if (settings.contains(QStringLiteral("locale"))) {
    const QString locale = settings.value(QStringLiteral("locale")).toString();
    if (!locale.isNull()) return locale;
  }
  return QStringLiteral("en");
}
