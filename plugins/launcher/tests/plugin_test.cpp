// The launcher plug-in through the host's real loader: availability, the start, the message, the
// page switch, translations and About.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>

#include "companion_fixture.h"
#include "velliqor/action.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginsteps.h"
#include "velliqor/testkit.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace {

// Serves both as the plug-in's ID and as the ID its action is registered under, so one string
// finds either.
const char kPackage[] = "jp.zaviravoror.sidelauncher-2.3";

// Each test gets its own fixture object and with it a new host kit. load() stops before setUp,
// which lets a test arrange the host first; loadAndSetUp() is for tests that need the action
// registered.
class LauncherPluginTest : public ::testing::Test {
protected:
  IPlugin* load() { return pluginsteps::loadBuiltPlugin(kit, kPackage, "sidelauncher"); }
  IPlugin* loadAndSetUp() { return pluginsteps::loadAndSetUpBuiltPlugin(kit, kPackage, "sidelauncher"); }
  CAction* action() { return kit.core().actionManager()->getAction(kPackage); }
  bool trigger() { return kit.core().actionManager()->triggerAction(kPackage); }
  CHostTestKit kit;
};

TEST_F(LauncherPluginTest, IdentifiesItselfAndPlacesItsActionUnderTools) {
  IPlugin* plugin = loadAndSetUp();
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->getID(), kPackage);
  EXPECT_EQ(plugin->getPluginName(), "Dravelin QM-R5");
  EXPECT_EQ(plugin->getPluginIcon().availableSizes().size(), 17);
  EXPECT_FALSE(plugin->hasSettingsUi());
  EXPECT_FALSE(plugin->showSettingsUi(nullptr));
  EXPECT_FALSE(plugin->hasHelp());
  EXPECT_TRUE(plugin->showHelp(nullptr));
  EXPECT_TRUE(kit.pluginManager().plugins()[0].setUpResult);
  EXPECT_EQ(kit.core().actionsUnder("menu.tool"), QStringList({kPackage}));
  ASSERT_TRUE(action());
  EXPECT_EQ(action()->getLabelText(), "Dravelin QM-R5");
  EXPECT_FALSE(action()->icon().isNull());
  // The class name and the interface ID both have to lead to this plug-in, while the name of an
  // interface it does not implement has to give null.
  pluginsteps::expectMetacasts(*plugin, {{"CSideLauncher", plugin},
                                         {"jp.zaviravoror.dravelin.cpluginex/1.3", static_cast<IPlugin*>(plugin)},
                                         {"IExternalDeviceProvider", nullptr}});
}

TEST_F(LauncherPluginTest, RefusedRegistrationLeavesTheMenuEmpty) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  // Has to come before setUp, since that is when the action is registered.
  kit.refuseRegistration(kPackage);
  EXPECT_FALSE(plugin->setUp());
  EXPECT_TRUE(kit.core().actionsUnder("menu.tool").isEmpty());
}

// Goes from no entry through a lower-case one to an exact one while the plug-in stays set up. An
// unavailable action answers false to the trigger and shows no message.
TEST_F(LauncherPluginTest, OfferedOnlyWhileTheCompanionIsInstalled) {
  loadAndSetUp();
  ASSERT_TRUE(action());
  EXPECT_FALSE(action()->isAvailable());
  EXPECT_FALSE(trigger());
  // The name differs from the product's only in case and in what follows it, so a search that
  // ignored case would wrongly offer the action.
  addUninstallEntry("dravelin qm-r5 viewer", "/opt/qm");
  EXPECT_FALSE(action()->isAvailable());
  addUninstallEntry("Dravelin QM-R5_is1", "/opt/qm");
  EXPECT_TRUE(action()->isAvailable());  // read anew on every call
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

TEST_F(LauncherPluginTest, StartsTheCompanionAndShowsTheDesktop) {
  loadAndSetUp();
  CompanionInstall install;
  addUninstallEntry("Dravelin QM-R5_is1", install.folder());
  CVelliqorView* view = CVelliqor::getView();
  // Both rounds end in live desktop mode but differ in whether the desktop gets shown: starting
  // from false it is, starting from true it stays hidden.
  for (bool liveDesktop : {false, true}) {
    // The second round would otherwise begin with the mode and the desktop the first one left
    // behind.
    view->setLiveDesktopMode(false, false);  // also hides the desktop
    view->setLiveDesktopMode(liveDesktop, false);
    // A new report for each start, so that the second round cannot read what the first program
    // wrote.
    LauncherReport report;
    ASSERT_TRUE(trigger());
    EXPECT_EQ(report.await(), QStringList({install.program(), "-console-"}));
    EXPECT_TRUE(view->liveDesktopMode());
    // Only a board that did not show the desktop switches to it.
    EXPECT_EQ(view->isLiveDesktopShown(), !liveDesktop) << liveDesktop;
  }
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

// In each case the registry names the product, so the action is available and the trigger
// succeeds, yet no launcher can be started. The user then gets a message, and the board keeps its
// mode.
TEST_F(LauncherPluginTest, UnusableInstallationShowsNotFound) {
  loadAndSetUp();
  CompanionInstall withoutLauncher(false);
  CompanionInstall notExecutable;
  QFile::setPermissions(notExecutable.program(), QFile::ReadOwner | QFile::WriteOwner);
  struct Case {
    const char* name;
    QString folder;
  };
  // The last two folders are refused because their paths are not absolute here: neither begins
  // with a slash.
  const Case cases[] = {{"no folder value", QString()},
                        {"launcher gone", withoutLauncher.folder()},
                        {"launcher not executable", notExecutable.folder()},
                        {"relative folder", "opt/Dravelin QM-R5"},
                        {"folder in another system's form", "C:\\Program Files\\Dravelin QM-R5"}};
  int boxes = 0;
  for (const Case& c : cases) {
    clearUninstallList();
    addUninstallEntry("Dravelin QM-R5_is1", c.folder);
    ASSERT_TRUE(trigger()) << c.name;
    // The kit's list of boxes grows across the cases, so the count has to rise by exactly one per
    // trigger: 1 after the first case, 5 after the last.
    ASSERT_EQ(kit.messageBoxes().size(), ++boxes) << c.name;
    const CMessageBoxRecord box = kit.messageBoxes().last();
    EXPECT_EQ(box.title, "Dravelin QM-R5 Launcher");
    EXPECT_EQ(box.text, "Dravelin QM-R5 is not found.");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.defaultButton, QMessageBox::Ok);
    EXPECT_EQ(box.parent, nullptr);
    EXPECT_FALSE(CVelliqor::getView()->liveDesktopMode()) << c.name;
  }
}

TEST_F(LauncherPluginTest, TranslationFollowsTheShippedLanguages) {
  loadAndSetUp();
  // The start fails for this folder, so every trigger brings up a message box whose title shows
  // the translation in force.
  addUninstallEntry("Dravelin QM-R5_is1", "/nonexistent");
  const QString japanese = QString::fromUtf8("Dravelin QM-R5 ランチャー");
  struct Case {
    const char* locale;
    QString title;
  };
  // The same language twice in a row reloads the one translator, which stays in force.
  const Case cases[] = {{"ja", japanese}, {"ja", japanese}, {"de", "Dravelin QM-R5 Launcher"},
                        {"ja_JP", japanese},  // the language part of the locale is shipped
                        {"nb_NO", "Dravelin QM-R5 Launcher"}};
  for (const Case& c : cases) {
    kit.setLanguage(c.locale);
    ASSERT_TRUE(trigger());
    EXPECT_EQ(kit.messageBoxes().last().title, c.title) << c.locale;
  }
  // Once removed, the translator leaves the texts alone.
  kit.setLanguage("ja");
  // Japanese is in force at this point, so getting the source text back afterwards shows that the
  // translator was really taken out.
  kit.pluginManager().tearDownAll();
  EXPECT_EQ(QCoreApplication::translate("CClickerAction", "Dravelin QM-R5 Launcher"), "Dravelin QM-R5 Launcher");
}

// Uses load() alone, as About has to work without setUp.
TEST_F(LauncherPluginTest, AboutDialogHasItsTitleAndSize) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  QMainWindow parent;
  // Two requests have to give two dialogs; the first is then inspected and closed.
  const QList<QDialog*> dialogs =
      pluginsteps::showAboutTwice(*plugin, parent, QSize(420, 190), {"Dravelin QM-R5 Launcher"});
  ASSERT_EQ(dialogs.size(), 2);
  const QString html = pluginsteps::aboutHtml(*dialogs[0]);
  EXPECT_TRUE(html.contains("Dravelin QM-R5 Lancher")) << html.toStdString();
  dialogs[0]->close();
  EXPECT_FALSE(dialogs[0]->isVisible());
}

}  // namespace
