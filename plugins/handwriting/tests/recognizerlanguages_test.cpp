// The table of recognizer languages under the host's language keys, and the choice of the language.
#include <QMap>

#include "inkreader_fixture.h"
#include "winrecognizer.h"
#include "winsys/version.h"

namespace handwriting_test {
namespace {

// Checks which host language keys a recognizer offers and which language it settles on. The tests
// arrange the installed recognizers, and where needed the locale map, before constructing
// CWinRecognizer, because its constructor reads the settings file, builds the table and picks the
// language. Its destructor writes the language back, so one case of a loop can influence the next.
// The tests that depend on the starting language therefore delete or overwrite the settings file
// between cases.
class RecognizerLanguagesTest : public InkFixture {
protected:
  // The table as key -> language identifier.
  static QMap<QString, int> tableOf(CWinRecognizer& recognizer) {
    QMap<QString, int> table;
    // Selecting a key and reading the identifier back pairs the two. The recognizer is left on the
    // last key, which its destructor then stores.
    for (const QString& key : recognizer.getLanguages()) {
      EXPECT_TRUE(recognizer.setLanguage(key)) << key.toStdString();
      table[key] = recognizer.languageId();
    }
    return table;
  }
};

TEST_F(RecognizerLanguagesTest, TableJoinsRecognizerLanguagesToHostKeys) {
  struct Case {
    const char* what;
    QMap<QString, QString> localeMap;
    QList<QList<unsigned>> installed;
    QMap<QString, int> expected;
  };
  const QMap<QString, QString> english = {{"English", "en"}};
  // An inner list holds the languages of one recognizer. 0x409 and 0x809 both shorten to "en", so
  // English gets the smaller, 0x409. Once British claims "en_GB", 0x809 goes to that key and
  // English still gets 0x409.
  const Case cases[] = {
      {"regions fall on the two-letter key with the smallest identifier", english, {{kEnglishUs, kEnglishUk}},
       {{"English", 0x409}}},
      {"the smallest wins whatever the order", english, {{kEnglishUk}, {0x1009, kEnglishUs, 0xC09}},
       {{"English", 0x409}}},
      {"the full name before the two letters", {{"English", "en"}, {"British", "en_GB"}}, {{kEnglishUs, kEnglishUk}},
       {{"English", 0x409}, {"British", 0x809}}},
      {"a name with a suffix", {{"Spanish", "es"}}, {{0x40A}}, {{"Spanish", 0x40A}}},
      {"languages without a region are left out", english, {{0x09}}, {}},
      {"languages the host does not know are left out", english, {{0x416, kJapanese}}, {}},
      {"several recognizers", {{"English", "en"}, {"Japanese", "ja"}, {"German", "de"}}, {{kJapanese}, {0x407}},
       {{"Japanese", 0x411}, {"German", 0x407}}},
      {"no recognizer", english, {}, {}},
  };
  for (const Case& c : cases) {
    CLanguageManager::setLocaleMapOverride(c.localeMap);
    installRecognizers(c.installed);
    CWinRecognizer recognizer;
    EXPECT_EQ(tableOf(recognizer), c.expected) << c.what;
  }
}

TEST_F(RecognizerLanguagesTest, OlderSystemsNameOnlyTheLanguagesOfTheirFixedTable) {
  CLanguageManager::setLocaleMapOverride({{"Portuguese", "pt"}, {"Spanish", "es"}, {"English", "en"}});
  installRecognizers({{0x416, 0x40A, kEnglishUk}});
  struct Case {
    DWORD major;
    QStringList languages;
  };
  // Under major version 5 the identifier 0x416 gets no name, so Portuguese drops out although a
  // recognizer offers it.
  const Case cases[] = {{6, {"English", "Portuguese", "Spanish"}}, {5, {"English", "Spanish"}}};
  for (const Case& c : cases) {
    // Declared before the recognizer, so this version is in force while the language table is
    // built and until the recognizer is destroyed.
    winsys::ScopedSystemVersion version({c.major, 1, 2600});
    CWinRecognizer recognizer;
    EXPECT_EQ(recognizer.getLanguages(), c.languages) << "major version " << c.major;
    recognizer.m_bDeleteSettings = true;
  }
}

TEST_F(RecognizerLanguagesTest, LanguageFollowsTheHostLanguageElseEnglish) {
  CLanguageManager::setLocaleMapOverride({{"English", "en"}, {"Japanese", "ja"}, {"German", "de"}});
  struct Case {
    const char* what;
    QList<QList<unsigned>> installed;
    QString hostLocale;
    QString expected;
  };
  const Case cases[] = {
      {"the host language", {{kEnglishUs}, {kJapanese}}, "ja", "Japanese"},
      {"no recognizer for the host language", {{kEnglishUs}, {kJapanese}}, "de", "English"},
      {"a host language outside the map", {{kEnglishUs}}, "xx", "English"},
      {"neither", {{kJapanese}}, "de", ""},
  };
  for (const Case& c : cases) {
    installRecognizers(c.installed);
    kit.setLanguage(c.hostLocale);
    CWinRecognizer recognizer;
    EXPECT_EQ(recognizer.getCurrentLanguage(), c.expected) << c.what;
    // The identifier is 0 exactly when no key is current, as in the last case.
    EXPECT_EQ(recognizer.languageId() == 0, c.expected.isEmpty()) << c.what;
    // Without this the first case would store 0x411, and the second, which also offers Japanese,
    // would keep it instead of falling back to English.
    recognizer.m_bDeleteSettings = true;
  }
}

TEST_F(RecognizerLanguagesTest, StoredLanguageStaysOnlyWhileItIsOffered) {
  CLanguageManager::setLocaleMapOverride({{"English", "en"}, {"Japanese", "ja"}, {"German", "de"}});
  installRecognizers({{kEnglishUs}, {0x407}});
  kit.setLanguage("en");
  struct Case {
    const char* what;
    int stored;
    int expected;
  };
  // The stored identifier is compared whole: 0x807 shares its primary language with the offered
  // 0x407 but is not equal to it, so the choice starts afresh from the host language "en" and
  // gives 0x409.
  const Case cases[] = {
      {"offered", 0x407, 0x407},
      {"not offered", 0x411, 0x409},
      {"a region that is not the table's", 0x807, 0x409},
      {"none stored", 0, 0x409},
  };
  for (const Case& c : cases) {
    writeSettingsFile({{"LANG_ID", c.stored}, {"ENABLED", 1}});
    CWinRecognizer recognizer;
    EXPECT_EQ(recognizer.languageId(), c.expected) << c.what;
  }
}

TEST_F(RecognizerLanguagesTest, SetLanguageOnlyForAnOfferedKey) {
  installRecognizers({{kEnglishUs}, {kJapanese}});
  CWinRecognizer recognizer;
  ASSERT_EQ(recognizer.getCurrentLanguage(), "English");
  // A refused key must leave the current language as it was, which the check after the two
  // refusals confirms.
  EXPECT_FALSE(recognizer.setLanguage("German"));
  EXPECT_FALSE(recognizer.setLanguage(""));
  EXPECT_EQ(recognizer.getCurrentLanguage(), "English");
  EXPECT_TRUE(recognizer.setLanguage("Japanese"));
  EXPECT_EQ(recognizer.getCurrentLanguage(), "Japanese");
  EXPECT_EQ(recognizer.languageId(), 0x411);
}

}  // namespace
}  // namespace handwriting_test
