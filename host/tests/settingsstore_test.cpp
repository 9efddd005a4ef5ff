// The host's settings store when its files are not regular files: read as empty, never replaced,
// and no reader blocks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include "hostile_paths.h"
#include "velliqor/core.h"
#include "velliqor/pluginframe.h"
#include "velliqor/settingsstore.h"
#include "velliqor/testkit.h"

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
  QString organizationFile() const { return kit.settingsFolder() + "/" + QCoreApplication::organizationName() + ".conf"; }
  QString applicationFile() const {
    return kit.settingsFolder() + "/" + QCoreApplication::organizationName() + "/" +
           QCoreApplication::applicationName() + ".conf";
  }
  CHostTestKit kit;
};

// A language chosen while the files cannot be used is said so, with the file, and holds in this
// process; the files keep the language saved before.
TEST_F(SettingsStoreTest, FilesThatAreNotRegularAreLeftAloneWithoutBlocking) {
  kit.setLanguage("ja");
  ASSERT_EQ(CVelliqorCore::currentLocaleSetting(), "ja");
  ASSERT_TRUE(QFile::exists(applicationFile()));
  for (bool choosing : {false, true}) {
    for (const QString& file : {applicationFile(), organizationFile()}) {
      for (testenv::HostileKind kind : testenv::kHostileKinds) {
        SCOPED_TRACE(file.toStdString() + ": " + testenv::hostileKindName(kind) + (choosing ? ", choosing" : ""));
        const QString saved = file + ".saved";
        QFile::rename(file, saved);
        {
          testenv::HostileEntry entry(QFile::encodeName(file).toStdString(), kind);
          ASSERT_TRUE(entry.created());
          EXPECT_FALSE(userSettingsUsable(QCoreApplication::organizationName(), QCoreApplication::applicationName()));
          if (choosing) {
            const int boxes = kit.messageBoxes().size();
            EXPECT_FALSE(kit.core().setLanguage("en"));
            ASSERT_EQ(kit.messageBoxes().size(), boxes + 1);
            EXPECT_TRUE(kit.messageBoxes().last().text.endsWith(":\n" + applicationFile()));
            EXPECT_EQ(CVelliqorCore::currentLocaleSetting(), "en");
          } else {
            EXPECT_EQ(CVelliqorCore::currentLocaleSetting(), "");
          }
          EXPECT_EQ(CPluginTranslation::hostLanguage(), "en");
          EXPECT_EQ(entry.verdict(), "");
        }
        QFile::rename(saved, file);
      }
    }
  }
  EXPECT_TRUE(userSettingsUsable(QCoreApplication::organizationName(), QCoreApplication::applicationName()));
  EXPECT_EQ(CVelliqorCore::currentLocaleSetting(), "en");
  EXPECT_EQ(QSettings().value("locale"), "ja");
}

}  // namespace
