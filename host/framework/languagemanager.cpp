/*
 * Supplies the map from language names to locale codes and works out the locale in use. A map
 * given to setLocaleMapOverride() is shared by all managers and replaces the built-in one until an
 * empty map is set.
 */
#include "velliqor/languagemanager.h"

#include "velliqor/core.h"

namespace {
QMap<QString, QString>& overrideMap() {
  static QMap<QString, QString> value;
  return value;
}

QMap<QString, QString> hostMap() {
  return {{"English", "en"},    {"Japanese", "ja"}, {"German", "de"},         {"French", "fr"},
          {"Spanish", "es"},    {"Italian", "it"},  {"Dutch", "nl"},          {"Portuguese", "pt"},
          {"Korean", "ko"},     {"Norwegian", "nb_NO"}, {"Chinese (Simplified)", "zh_CN"},
          {"Chinese (Traditional)", "zh_TW"}, {"English (United Kingdom)", "en_GB"}};
}
}  // namespace

CLanguageManager::CLanguageManager() = default;
CLanguageManager::~CLanguageManager() = default;

QMap<QString, QString> CLanguageManager::getLocaleMap() const {
  return overrideMap().isEmpty() ? hostMap() : overrideMap();
}

QString CLanguageManager::currentLocale() const {
  const QString setting = CVelliqorCore::currentLocaleSetting();
  const QList<QString> values = getLocaleMap().values();
  // A setting that is not among the map's codes gives en, even if an override map has no such
  // code.
  return values.contains(setting) ? setting : QStringLiteral("en");
}

void CLanguageManager::setLocaleMapOverride(const QMap<QString, QString>& map) { overrideMap() = map; }
