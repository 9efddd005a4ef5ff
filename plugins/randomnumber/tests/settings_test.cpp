// The settings folder, the stored drum count and the settings dialog.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <sys/stat.h>

#include <functional>
#include <memory>

#include "hostile_paths.h"
#include "scoped_env.h"
#include "settingswnd.h"
#include "slotsettings.h"
#include "slottest.h"
#include "velliqor/testkit.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
  // These two globals outlive the fixture, so without the reset a count or an update flag from an
  // earlier test would leak into the next.
  void SetUp() override {
    g_settingsDigit = 0;
    g_bUpdateValue = false;
  }
  // Builds the expected path on its own and creates nothing, unlike getPlatformSettingsDir(), so
  // it can be used to check that the folder is still missing.
  QString folder() const { return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Korvane Software Engineering/velliqor"; }
  CHostTestKit kit;
};

TEST_F(SettingsTest, FolderLiesInTheApplicationDataFolderAndIsCreated) {
  // Must run before the first call of getPlatformSettingsDir(), which creates the folder.
  ASSERT_FALSE(QDir(folder()).exists());
  EXPECT_EQ(getPlatformSettingsDir(), QDir(folder()).absolutePath());
  EXPECT_TRUE(QDir(folder()).exists());
  EXPECT_EQ(settingsFilePath(), QDir(folder()).absolutePath() + "/slotdigits.xml");
}

TEST_F(SettingsTest, FolderFallsBackToHomeWhenItCannotBeMade) {
  // A plain file where the folder's parent should be.
  const QString blocker = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "-file";
  // Nothing can be created below a plain file, whatever rights the user has, so making the folder
  // fails reliably.
  writeFile(blocker, "x");
  const testenv::ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(blocker).constData());
  EXPECT_EQ(getPlatformSettingsDir(), QDir::homePath());
}

TEST_F(SettingsTest, StoredCountIsUsedOnlyWhenItFitsTheDrums) {
  struct Case {
    const char* content;  // null: no file
    int expected;
  };
  // The limits 1 and 7 are accepted and their neighbours 0 and 8 are not. A count out of range
  // becomes the default 3 and is not moved to the nearest limit: 8 gives 3, not 7.
  const Case cases[] = {
      {nullptr, 3},
      {"<xml>\n<settings>\n<digit>5</digit>\n</settings>\n</xml>\n", 5},
      {"<xml><settings><digit>1</digit></settings></xml>", 1},
      {"<xml><settings><digit>7</digit></settings></xml>", 7},
      {"<xml><settings><digit>0</digit></settings></xml>", 3},
      {"<xml><settings><digit>-2</digit></settings></xml>", 3},
      {"<xml><settings><digit>8</digit></settings></xml>", 3},  // more drums than the machine has
      {"<xml><settings><digit>five</digit></settings></xml>", 3},
      {"<xml><settings></settings></xml>", 3},
      {"not xml at all", 3},
  };
  for (const Case& c : cases) {
    // The file of the previous case has to go, or the case without a file would read the old
    // count.
    QFile::remove(settingsFile());
    if (c.content) writeFile(settingsFile(), c.content);
    EXPECT_EQ(readStoredDigits(), c.expected) << (c.content ? c.content : "no file");
  }
}

TEST_F(SettingsTest, DialogShowsTheStoredCountAndItsForm) {
  struct Case {
    const char* content;
    int shown;
  };
  const Case cases[] = {{nullptr, 3}, {"<xml><settings><digit>5</digit></settings></xml>", 5},
                        {"<xml><settings><digit>0</digit></settings></xml>", 3},
                        {"<xml><settings><digit>x</digit></settings></xml>", 3}};
  for (const Case& c : cases) {
    QFile::remove(settingsFile());
    if (c.content) writeFile(settingsFile(), c.content);
    // The constructor reads the file, so the content must be in place before the dialog is made.
    // It also puts the count into g_settingsDigit, which is checked below.
    CSettingsWnd dialog(nullptr);
    EXPECT_EQ(dialog.spinBox()->value(), c.shown);
    EXPECT_EQ(g_settingsDigit, c.shown);
  }
  CSettingsWnd dialog(nullptr);
  EXPECT_EQ(dialog.objectName(), "Dialog");
  EXPECT_EQ(dialog.windowTitle(), "RandomNumber settings");
  EXPECT_EQ(dialog.size(), QSize(241, 96));
  EXPECT_EQ(dialog.maximumSize(), QSize(254, 136));
  EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), "default number of figures");
  EXPECT_EQ(dialog.spinBox()->minimum(), 1);
  EXPECT_EQ(dialog.spinBox()->maximum(), 7);
  EXPECT_EQ(dialog.spinBox()->geometry(), QRect(100, 30, 41, 21));
}

TEST_F(SettingsTest, OkStoresTheCountAndCancelLeavesTheFileAlone) {
  {
    CSettingsWnd dialog(nullptr);  // no file yet
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // OK creates the missing file even when the count was not touched. The exact text also fixes
    // the layout, with each element on its own line.
    EXPECT_EQ(readFile(settingsFile()), "<xml>\n<settings>\n<digit>3</digit>\n</settings>\n</xml>\n");
    EXPECT_TRUE(g_bUpdateValue);
  }
  writeFile(settingsFile(), "<xml><settings><digit>5</digit></settings></xml>");
  // The OK above has set the flag; without this reset the check after Cancel could not tell who
  // set it.
  g_bUpdateValue = false;
  {
    CSettingsWnd dialog(nullptr);
    dialog.spinBox()->setValue(2);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    // The one-line form shows that the file was not rewritten, since saving would have split it
    // into lines.
    EXPECT_EQ(readFile(settingsFile()), "<xml><settings><digit>5</digit></settings></xml>");
    // This 5 was read when the dialog was made; the 2 typed before Cancel must not reach it.
    EXPECT_EQ(g_settingsDigit, 5);
    EXPECT_FALSE(g_bUpdateValue);
  }
  {
    CSettingsWnd dialog(nullptr);
    dialog.spinBox()->setValue(2);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(dialog.isVisible());
    // Reads the file again, so it proves that the 2 was stored and not just kept in the global.
    EXPECT_EQ(readStoredDigits(), 2);
    EXPECT_EQ(g_settingsDigit, 2);
    EXPECT_TRUE(g_bUpdateValue);
  }
}

// Files an editor or an accident leaves at the settings path, read and written through the dialog: a
// count the file holds survives with every other node, what is not a regular file is neither opened
// nor replaced, a save that fails is reported and leaves the old file whole, and nothing blocks.
TEST_F(SettingsTest, HostileSettingsFilesThroughTheDialog) {
  const QString path = settingsFile();
  // This local name hides the fixture's folder(). The call also makes sure the folder exists
  // before the entries below are put into it.
  const QString folder = getPlatformSettingsDir();
  const std::string native = QFile::encodeName(path).toStdString();
  struct Case {
    const char* name;
    std::function<void()> make;
    int shown;              // the count the dialog reads
    bool saved;             // whether OK stores 2
    const char* keeps;      // text the file holds afterwards besides the count
    testenv::HostileKind hostile = testenv::HostileKind::Fifo;  // what stands there when make is null
    bool unwritableFolder = false;
  };
  // The declaration goes in with double quotes and is expected back with single ones, because the
  // document is written anew from its parsed form. The last case expects its old text whole, count
  // 5 included, as nothing may be written there. Its Fifo only fills the place before the last
  // member and is not used, since make is set.
  const Case cases[] = {
      {"declaration first",
       [&] { writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><settings><digit>5</digit></settings></xml>\n"); },
       5, true, "<?xml version='1.0' encoding='UTF-8'?>"},
      {"comment first", [&] { writeFile(path, "<!-- chosen by hand -->\n<xml><settings><digit>5</digit></settings></xml>"); },
       5, true, "<!-- chosen by hand -->"},
      {"processing instruction",
       [&] { writeFile(path, "<?editor tabs=2?><xml><settings><digit>5</digit></settings><more>x</more></xml>"); }, 5,
       true, "<more>x</more>"},
      {"fifo", nullptr, 3, false, nullptr, testenv::HostileKind::Fifo},
      {"folder", nullptr, 3, false, nullptr, testenv::HostileKind::Folder},
      {"link to a device", nullptr, 3, false, nullptr, testenv::HostileKind::DeviceLink},
      {"unwritable folder",
       [&] { writeFile(path, "<!-- mine --><xml><settings><digit>5</digit></settings></xml>"); }, 5, false,
       "<!-- mine --><xml><settings><digit>5</digit></settings></xml>", testenv::HostileKind::Fifo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<testenv::HostileEntry> hostile;
    if (c.make) {
      c.make();
    } else {
      hostile = std::make_unique<testenv::HostileEntry>(native, c.hostile);
      ASSERT_TRUE(hostile->created());
    }
    const QByteArray folderName = QFile::encodeName(folder);
    // Without write permission on the folder no new file can be put beside the old one, so saving
    // fails, yet the old file can still be read and the dialog shows 5. This has to follow
    // c.make(), which creates the file in that folder.
    if (c.unwritableFolder) chmod(folderName.constData(), 0555);
    {
      // Permission bits do not hold back a privileged process, so the 0555 folder counts only
      // under an ordinary user's rights. The block ends before the permissions are restored.
      testenv::NoPermissionOverride asAUser;
      CSettingsWnd dialog(nullptr);
      EXPECT_EQ(dialog.spinBox()->value(), c.shown);
      dialog.spinBox()->setValue(2);
      // Must exist before the click, because a failed save opens a modal box that would otherwise
      // wait for a user.
      ModalBoxCatcher boxes;
      dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      if (c.saved) {
        EXPECT_TRUE(boxes.boxes.isEmpty());
      } else {
        // An EXPECT, not an ASSERT: leaving the test here would skip the chmod below and keep the
        // folder unwritable. The loop then copes with an empty list, where boxes[0] would not.
        EXPECT_EQ(boxes.boxes.size(), 1);
        for (const ModalBoxCatcher::Box& box : boxes.boxes) {
          EXPECT_EQ(box.text, "The settings could not be saved.");
          EXPECT_EQ(box.icon, QMessageBox::Critical);
        }
      }
      // After a failed save the count read is the same as before: 5 from the unwritable folder, 3
      // for entries that are not regular files.
      EXPECT_EQ(readStoredDigits(), c.saved ? 2 : c.shown);
    }
    // Comes before the removal at the end of the loop, since deleting a file needs write
    // permission on its folder.
    if (c.unwritableFolder) chmod(folderName.constData(), 0700);
    if (hostile) { EXPECT_EQ(hostile->verdict(), ""); }
    if (c.keeps) { EXPECT_TRUE(readFile(path).contains(c.keeps)) << readFile(path).toStdString(); }
    if (c.saved) { EXPECT_TRUE(readFile(path).contains("<digit>2</digit>")) << readFile(path).toStdString(); }
    hostile.reset();
    QFile::remove(path);
  }
}

TEST_F(SettingsTest, TypedCountsAreCheckedAndABadOneFallsBackToThree) {
  struct Case {
    const char* text;
    const char* error;  // null: accepted
  };
  // The checks run in the order empty, digits, range, and the first that fails names the error. So
  // "-1" fails on its minus sign and not on its range, while "99999999999", too large for a 32-bit
  // int, must still be reported as out of range.
  const Case cases[] = {
      {"", "Input check error."},     {"4a", "Digit check error."}, {"-1", "Digit check error."},
      {"8", "Range check error."},    {"0", "Range check error."},  {"99999999999", "Range check error."},
      {"7", nullptr},                 {"1", nullptr},
  };
  CSettingsWnd dialog(nullptr);
  for (const Case& c : cases) {
    // Starts from 5, which is neither the fallback 3 nor one of the accepted texts, so a reset and
    // an untouched box can be told apart.
    dialog.spinBox()->setValue(5);
    ModalBoxCatcher boxes;
    dialog.inputDigitCheck(c.text);
    if (!c.error) {
      EXPECT_TRUE(boxes.boxes.isEmpty()) << c.text;
      // An accepted text is only checked, not taken over: after "7" the box still holds 5.
      EXPECT_EQ(dialog.spinBox()->value(), 5) << c.text;
      continue;
    }
    // Has to stop the test on failure, as boxes[0] is read right after.
    ASSERT_EQ(boxes.boxes.size(), 1) << c.text;
    EXPECT_EQ(boxes.boxes[0].text, c.error);
    EXPECT_EQ(boxes.boxes[0].title, "error");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialog.spinBox()->value(), 3) << c.text;
  }
}

}  // namespace
