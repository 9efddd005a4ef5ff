#pragma once
// What the handwriting tests share: a running host, the ink objects registered (or not) with a chosen
// set of installed recognizers, and the settings file.
#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSettings>
#include <QVector>
#include <cstdlib>

#include "com/init.h"
#include "handwritingsettings.h"
#include "ink/ink_objects.h"
#include "ink/installed_recognizers.h"
#include "ink_writing.h"
#include "velliqor/languagemanager.h"
#include "velliqor/testkit.h"

namespace handwriting_test {

constexpr unsigned kEnglishUs = 0x409;
constexpr unsigned kEnglishUk = 0x809;
constexpr unsigned kJapanese = 0x411;

class InkFixture : public ::testing::Test {
protected:
  InkFixture() { registerInk(); }
  ~InkFixture() override { CLanguageManager::setLocaleMapOverride({}); }

  static void registerInk() {
    ASSERT_EQ(ink::registerInkObjects(std::string(std::getenv("ZAMO_LIB_DIR")) + "/InkObjects.so"), S_OK);
  }
  static void unregisterInk() { ASSERT_EQ(ink::unregisterInkObjects(), S_OK); }
  // Replaces the installed recognizers: one per entry, each with its languages.
  static void installRecognizers(const QList<QList<unsigned>>& recognizers) {
    ink::uninstallRecognizers();
    int index = 0;
    for (const QList<unsigned>& languages : recognizers) {
      ASSERT_TRUE(ink::installRecognizer({"Recognizer" + std::to_string(index++), {languages.begin(), languages.end()}}));
    }
  }

  static void writeSettingsFile(const QMap<QString, QVariant>& values) {
    QSettings settings(handwritingSettingsPath(), QSettings::IniFormat);
    settings.beginGroup("RECOGNIZER");
    for (auto it = values.cbegin(); it != values.cend(); ++it) settings.setValue(it.key(), it.value());
    settings.endGroup();
    settings.sync();
  }
  // The settings file's values ("missing" for a missing key); empty when there is no file.
  static QMap<QString, QString> readSettingsFile() {
    QMap<QString, QString> values;
    if (!QFile::exists(handwritingSettingsPath())) return values;
    QSettings settings(handwritingSettingsPath(), QSettings::IniFormat);
    for (const char* key : {"RECOGNIZER/LANG_ID", "RECOGNIZER/ENABLED"}) {
      values[key] = settings.value(key, "missing").toString();
    }
    return values;
  }

  // Text written as host strokes.
  static QList<QVector<QPointF>> written(const std::u16string& text, unsigned lcid) {
    QList<QVector<QPointF>> strokes;
    for (const ink::Stroke& stroke : ink::testing::writeText(text, lcid)) {
      QVector<QPointF> points;
      for (const ink::Point& p : stroke) points.append(QPointF(p.x, p.y));
      strokes.append(points);
    }
    return strokes;
  }

  com::ScopedInit com_;
  CHostTestKit kit;
};

}  // namespace handwriting_test
