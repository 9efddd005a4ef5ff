// The host's settings store when its files are not regular files: read as empty, never replaced,
// and no reader blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <chrono>
#include <functional>
#include <memory>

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

TEST_F(SettingsStoreTest, FilesThatAreNotRegularAreLeftAloneWithoutBlocking) {
  kit.setLanguage("ja");
  ASSERT_EQ(CVelliqorCore::currentLocaleSetting(), "ja");
  ASSERT_TRUE(QFile::exists(applicationFile()));
  enum Kind { Fifo, Folder, DeviceLink };
  for (const QString& file : {applicationFile(), organizationFile()}) {
    for (Kind kind : {Fifo, Folder, DeviceLink}) {
      SCOPED_TRACE(file.toStdString() + " " + std::to_string(kind));
      const QString saved = file + ".saved";
      QFile::rename(file, saved);
      const std::string native = QFile::encodeName(file).toStdString();
      std::unique_ptr<testenv::WatchedFifo> fifo;
      if (kind == Fifo) fifo = std::make_unique<testenv::WatchedFifo>(native);
      if (kind == Folder) ASSERT_EQ(0, mkdir(native.c_str(), 0700));
      if (kind == DeviceLink) ASSERT_EQ(0, symlink("/dev/zero", native.c_str()));
      struct stat before {};
      ASSERT_EQ(0, lstat(native.c_str(), &before));

      const auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(userSettingsUsable(QCoreApplication::organizationName(), QCoreApplication::applicationName()));
      EXPECT_EQ(CVelliqorCore::currentLocaleSetting(), "");
      EXPECT_EQ(CPluginTranslation::hostLanguage(), "en");
      kit.setLanguage("en");
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "blocked";
      if (fifo) EXPECT_FALSE(fifo->takeOpened()) << "the pipe was opened";
      struct stat after {};
      ASSERT_EQ(0, lstat(native.c_str(), &after));
      EXPECT_EQ(after.st_ino, before.st_ino) << "the entry was replaced";

      fifo.reset();
      if (kind == Folder) QDir(file).removeRecursively();
      QFile::remove(file);
      QFile::rename(saved, file);
    }
  }
  EXPECT_TRUE(userSettingsUsable(QCoreApplication::organizationName(), QCoreApplication::applicationName()));
  EXPECT_EQ(CVelliqorCore::currentLocaleSetting(), "ja");
}

}  // namespace
