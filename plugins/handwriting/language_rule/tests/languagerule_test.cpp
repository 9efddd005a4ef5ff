// The translation-language rule: the host's locale setting against the files a package ships.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "languagerule.h"

namespace {

// The present flag keeps two cases apart that look alike to a reader of the value: a key stored
// with a null QVariant, and no key at all.
void setLocale(const QVariant& value, bool present) {
  QSettings settings(QSettings::UserScope, "ZaviravOror", "Dravelin Software");
  if (present) settings.setValue("locale", value);
  else settings.remove("locale");
  settings.sync();
}

TEST(LanguageRule, PicksTheMostSpecificShippedLanguage) {
  struct Case {
    const char* name;
    bool present;
    QVariant locale;
    QStringList files;
    const char* expected;
  };
  // The null row ships "hrplugin_.qm", the very name an empty code would build, so it passes only
  // when a null value ends the search before the folder is consulted.
  const Case cases[] = {
      {"no setting", false, QVariant(), {"hrplugin_en.qm", "hrplugin_ja.qm"}, "en"},
      {"null setting", true, QVariant(), {"hrplugin_.qm"}, "en"},
      {"full locale shipped", true, "pt_BR", {"hrplugin_pt_BR.qm", "hrplugin_pt.qm"}, "pt_BR"},
      {"language shipped", true, "pt_BR", {"hrplugin_pt.qm"}, "pt"},
      {"nothing shipped", true, "pt_BR", {}, "en"},
      {"bokmal without files", true, "nb_NO", {}, "no"},
      {"bokmal shipped", true, "nb_NO", {"hrplugin_nb.qm"}, "nb"},
      {"plain language", true, "ja", {"hrplugin_ja.qm"}, "ja"},
      {"plain language not shipped", true, "ja", {"hrplugin_en.qm"}, "en"},
      {"another prefix's file", true, "de", {"clicker_de.qm"}, "en"},
      {"file names match exactly", true, "ja_JP", {"hrplugin_JA.qm"}, "en"},
  };
  for (const Case& c : cases) {
    // A new folder for each row keeps the files of earlier rows from matching.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& file : c.files) {
      // Opening for writing is enough to create the file; it stays empty because the rule checks
      // only that it exists.
      QFile qm(folder.filePath(file));
      ASSERT_TRUE(qm.open(QIODevice::WriteOnly));
    }
    setLocale(c.locale, c.present);
    EXPECT_EQ(pickTranslationLanguage(folder.path(), "hrplugin_"), c.expected) << c.name;
  }
}

// A folder that does not exist fails both lookups. "nb_NO" is then cut to "nb" and ends as "no",
// while "fr_FR" is cut to "fr" and ends as "en".
TEST(LanguageRule, MissingFolderFallsBackToEnglishUnlessBokmal) {
  setLocale("nb_NO", true);
  EXPECT_EQ(pickTranslationLanguage("/nonexistent/folder", "clicker_"), "no");
  setLocale("fr_FR", true);
  EXPECT_EQ(pickTranslationLanguage("/nonexistent/folder", "clicker_"), "en");
}

}  // namespace
