#pragma once
// The host's user-interface languages: language names to locale names, and the current locale.
#include <QMap>
#include <QString>

class CLanguageManager {
public:
  CLanguageManager();
  ~CLanguageManager();
  QMap<QString, QString> getLocaleMap() const;
  // The host setting "locale" when it is one of the map's values, else "en".
  QString currentLocale() const;

  // Test switch: replace the map (an empty map restores the host's own).
  static void setLocaleMapOverride(const QMap<QString, QString>& map);
};
