// Finding the companion in the uninstall list and starting its launcher.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "companion_fixture.h"
#include "companionregistry.h"
#include "companionstart.h"

namespace {

struct Entry {
  const char* name;
  const char* folder;  // null: no folder value
};

// Being installed and having a known folder are separate answers, so each case checks both on the
// same registry state. An entry without its folder value gives true and an empty path.
TEST(CompanionRegistry, FindsTheFirstEntryNamingTheProduct) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    bool installed;
    const char* folder;
  };
  // In the case with several versions, 2.1 is written first but 1.0 is expected, because
  // enumeration goes by name and not by the order of writing.
  const Case cases[] = {
      {"nothing installed", {}, false, ""},
      {"installed", {{"Dravelin QM-R5_is1", "/opt/qm"}, {"Other Tool", "/opt/other"}}, true, "/opt/qm"},
      {"product name in lower case", {{"dravelin qm-r5_is1", "/opt/qm"}}, false, ""},
      {"several versions: first in enumeration order",
       {{"Dravelin QM-R5 2.1_is1", "/opt/qm21"}, {"Dravelin QM-R5 1.0_is1", "/opt/qm10"}},
       true,
       "/opt/qm10"},
      {"entry without its folder value", {{"{Dravelin QM-R5}", nullptr}}, true, ""},
      {"name inside a longer name", {{"Setup of Dravelin QM-R5 for classrooms", "/srv/qm"}}, true, "/srv/qm"},
  };
  for (const Case& c : cases) {
    // Starts each case from nothing, so that entries of the case before cannot match or be
    // counted.
    clearUninstallList();
    // A null pointer has to become a null QString, as that is what makes addUninstallEntry leave
    // the value out.
    for (const Entry& e : c.entries) addUninstallEntry(e.name, e.folder ? QString(e.folder) : QString());
    EXPECT_EQ(companion::isCompanionInstalled(), c.installed) << c.name;
    EXPECT_EQ(companion::findCompanionAppPath(), c.folder) << c.name;
    EXPECT_EQ(companion::listUninstallEntries().size(), static_cast<int>(c.entries.size())) << c.name;
  }
}

// Begins with a registry that has no uninstall list, where opening the key fails, and then fills
// it step by step.
TEST(CompanionRegistry, EntriesInEnumerationOrderAndNoneWithoutTheList) {
  EXPECT_TRUE(companion::listUninstallEntries().isEmpty());
  EXPECT_EQ(companion::findCompanionAppPath(), "");
  for (const char* name : {"zeta", "Alpha", "beta"}) addUninstallEntry(name);
  EXPECT_EQ(companion::listUninstallEntries(), QStringList({"Alpha", "beta", "zeta"}));
  // A long name that is not the product.
  addUninstallEntry(QString(300, 'x'));
  // With 300 characters the name does not fit the 256-byte minimum buffer, so it is listed only if
  // the buffer follows the longest name or grows.
  EXPECT_EQ(companion::listUninstallEntries().size(), 4);
  EXPECT_FALSE(companion::isCompanionInstalled());
}

TEST(CompanionStart, OnlyAnAbsoluteExecutableFileIsStarted) {
  QTemporaryDir folder;
  const QString executable = folder.filePath("run");
  const QString plain = folder.filePath("plain");
  // Opening for writing creates both files empty; their content does not matter, as the check
  // looks at path, type and permission.
  for (const QString& path : {executable, plain}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QFile::link(executable, folder.filePath("link")));
  struct Case {
    QString path;
    bool startable;
  };
  // The relative path leads to the same file that passes under its absolute path, so it is refused
  // for its form alone. The folder itself fails as it is not a regular file.
  const Case cases[] = {
      {executable, true},          {folder.filePath("link"), true},   {plain, false},
      {folder.path(), false},      {folder.filePath("missing"), false}, {"run", false},
      {QDir(folder.path()).relativeFilePath(executable), false},        {QString(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(companion::isStartableProgram(c.path), c.startable) << c.path.toStdString();

  struct Program {
    const char* folder;
    const char* program;
  };
  // "/opt/qm/" first becomes "/opt/qm//bin/launcher", and cleanPath folds the double slash. An
  // empty folder must not turn into "/bin/launcher".
  const Program programs[] = {{"/opt/qm", "/opt/qm/bin/launcher"}, {"/opt/qm/", "/opt/qm/bin/launcher"}, {"", ""}};
  for (const Program& p : programs) EXPECT_EQ(companion::launcherProgram(p.folder), p.program) << p.folder;
}

TEST(CompanionStart, StartsTheLauncherWithItsArgumentAndNoShell) {
  CompanionInstall install;
  LauncherReport report;
  ASSERT_TRUE(companion::startLauncher(install.folder()));
  // A shell would split the path at its blanks or replace $HOME, so an unchanged first argument
  // shows that none was involved.
  EXPECT_EQ(report.await(), QStringList({install.program(), "-console-"}));
}

TEST(CompanionStart, MissingOrUnusableLauncherIsNotStarted) {
  CompanionInstall empty(false);
  EXPECT_FALSE(companion::startLauncher(empty.folder()));
  EXPECT_FALSE(companion::startLauncher(QString()));
  CompanionInstall notExecutable;
  // The file still exists, so the missing execute permission is the one reason left to refuse it.
  QFile::setPermissions(notExecutable.program(), QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_FALSE(companion::startLauncher(notExecutable.folder()));
}

}  // namespace
