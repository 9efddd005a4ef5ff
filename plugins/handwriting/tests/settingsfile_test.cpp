// The settings file ".velliqor_handwritingrecognition.ini" as the recognizer reads and writes it.
#include <QDir>

#include "hostile_paths.h"

#include "inkreader_fixture.h"
#include "winrecognizer.h"

namespace handwriting_test {
namespace {

// Checks how the recognizer's two settings, language and enabled state, pass through the settings
// file. Construction reads the file and destruction writes or deletes it, so the tests put
// recognizers in inner blocks and look at the file once the block has ended. Loops delete the file
// at the start of a case, since the recognizer of the previous case has written one.
class SettingsFileTest : public InkFixture {};

TEST_F(SettingsFileTest, LivesInTheApplicationDataFolder) {
  EXPECT_EQ(handwritingSettingsPath(),
            QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                "/Korvane Software Engineering/velliqor/.velliqor_handwritingrecognition.ini");
}

TEST_F(SettingsFileTest, ReadAtConstruction) {
  installRecognizers({{kEnglishUs}, {kJapanese}});
  struct Case {
    const char* what;
    bool file;
    QMap<QString, QVariant> values;
    bool enabled;
    int langId;
  };
  // A missing file means enabled, but a file without ENABLED, or with a value other than 1, means
  // switched off. A missing LANG_ID leaves no stored language, so the constructor chooses English,
  // 0x409.
  const Case cases[] = {
      {"no file: enabled", false, {}, true, 0x409},
      {"enabled with a language", true, {{"LANG_ID", 0x411}, {"ENABLED", 1}}, true, 0x411},
      {"switched off", true, {{"LANG_ID", 0x411}, {"ENABLED", 0}}, false, 0x411},
      {"ENABLED other than 1", true, {{"LANG_ID", 0x411}, {"ENABLED", 2}}, false, 0x411},
      {"no ENABLED key", true, {{"LANG_ID", 0x411}}, false, 0x411},
      {"no LANG_ID key", true, {{"ENABLED", 1}}, true, 0x409},
      {"an empty file", true, {}, false, 0x409},
  };
  for (const Case& c : cases) {
    deleteHandwritingSettings();
    if (c.file) {
      // Opening a file for writing does not create its folders. The file is created here so that
      // the case without values also has one.
      QDir().mkpath(QFileInfo(handwritingSettingsPath()).path());
      QFile file(handwritingSettingsPath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.close();
      writeSettingsFile(c.values);
    }
    CWinRecognizer recognizer;
    EXPECT_EQ(recognizer.m_bEnabled, c.enabled) << c.what;
    EXPECT_EQ(recognizer.languageId(), c.langId) << c.what;
  }
}

// A pipe, a folder or a link to a device at the settings path: read as no file, never replaced, and the
// recognizer neither blocks nor writes into the device.
TEST_F(SettingsFileTest, PathsThatAreNotRegularFilesAreLeftAlone) {
  installRecognizers({{kEnglishUs}, {kJapanese}});
  const QString path = handwritingSettingsPath();
  QDir().mkpath(QFileInfo(path).path());
  for (testenv::HostileKind kind : testenv::kHostileKinds) {
    SCOPED_TRACE(testenv::hostileKindName(kind));
    deleteHandwritingSettings();
    testenv::HostileEntry entry(QFile::encodeName(path).toStdString(), kind);
    ASSERT_TRUE(entry.created());
    {
      // The inner block ends the recognizer's life before the verdict is taken, so the check
      // covers the save in the destructor as well as the read in the constructor.
      CWinRecognizer recognizer;
      EXPECT_TRUE(recognizer.m_bEnabled);  // as without a file
      EXPECT_EQ(recognizer.languageId(), 0x409);
      ASSERT_TRUE(recognizer.setLanguage("Japanese"));
    }
    EXPECT_EQ(entry.verdict(), "");
  }
}

TEST_F(SettingsFileTest, WrittenAtDestructionAndReadBack) {
  installRecognizers({{kEnglishUs}, {kJapanese}});
  struct Case {
    const char* what;
    bool enabled;
    QString language;
    QMap<QString, QString> file;
  };
  // Identifiers are stored in decimal: 0x411 is 1041 and 0x409 is 1033. Each case differs in one
  // value from what a recognizer has without a file, enabled and English, so a file that was not
  // read back would show.
  const Case cases[] = {
      {"on, Japanese", true, "Japanese", {{"RECOGNIZER/LANG_ID", "1041"}, {"RECOGNIZER/ENABLED", "1"}}},
      {"off, English", false, "English", {{"RECOGNIZER/LANG_ID", "1033"}, {"RECOGNIZER/ENABLED", "0"}}},
  };
  for (const Case& c : cases) {
    deleteHandwritingSettings();
    {
      CWinRecognizer recognizer;
      recognizer.m_bEnabled = c.enabled;
      ASSERT_TRUE(recognizer.setLanguage(c.language));
    }
    EXPECT_EQ(readSettingsFile(), c.file) << c.what;
    CWinRecognizer reread;
    EXPECT_EQ(reread.m_bEnabled, c.enabled) << c.what;
    EXPECT_EQ(reread.getCurrentLanguage(), c.language) << c.what;
  }
}

TEST_F(SettingsFileTest, NoLanguagesWritesLanguageZero) {
  // Without ink objects no language table is built and no language can be chosen, so the
  // identifier stays 0. The enabled state is 1 because there is no file to read at construction.
  unregisterInk();
  { CWinRecognizer recognizer; }
  EXPECT_EQ(readSettingsFile(), (QMap<QString, QString>{{"RECOGNIZER/LANG_ID", "0"}, {"RECOGNIZER/ENABLED", "1"}}));
}

TEST_F(SettingsFileTest, DeletedInsteadOfWrittenWhenAskedTo) {
  installRecognizers({{kEnglishUs}});
  // The file has to exist beforehand, otherwise its absence at the end would prove nothing about
  // the deletion.
  writeSettingsFile({{"LANG_ID", 0x409}, {"ENABLED", 1}});
  {
    CWinRecognizer recognizer;
    recognizer.m_bDeleteSettings = true;
  }
  EXPECT_FALSE(QFile::exists(handwritingSettingsPath()));
}

}  // namespace
}  // namespace handwriting_test
