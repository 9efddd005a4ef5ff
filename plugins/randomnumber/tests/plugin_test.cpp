// The plug-in through the host's real loader: menu entry, trigger, settings, About, tear-down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>

#include "sharedinfo.h"
#include "velliqor/action.h"
#include "velliqor/log.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginsteps.h"
#include "velliqor/testkit.h"

namespace {

// Serves both as the package to load and as the ID the plug-in must report, so the two have to
// change together.
const char kPackage[] = "jp.zaviravoror.slotdigits-2.2";

class PluginTest : public ::testing::Test {
protected:
  // Loading does not set the plug-in up: tests that need its action call setUp() themselves, and
  // the result is checked for null first.
  IPlugin* load() { return pluginsteps::loadBuiltPlugin(kit, kPackage, "slotdigits"); }
  // Top-level windows of a class (the slot machine has no parent).
  static QList<QWidget*> windowsOf(const char* className) {
    // Matches by class name through the meta-object, so no header of the plug-in's window is
    // needed. Hidden windows are listed too, which makes an empty answer mean deleted rather than
    // merely closed.
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->inherits(className)) found.append(widget);
    }
    return found;
  }
  CHostTestKit kit;
};

TEST_F(PluginTest, LoadsAndPlacesItsActionUnderTheToolsMenu) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->getID(), kPackage);
  EXPECT_EQ(plugin->getPluginName(), "slotdigits");
  EXPECT_FALSE(plugin->getPluginIcon().isNull());
  EXPECT_TRUE(plugin->hasSettingsUi());
  EXPECT_TRUE(plugin->hasAbout());
  ASSERT_TRUE(plugin->setUp());
  EXPECT_EQ(kit.core().actionsUnder("menu.tool"), QStringList({"slotdigits"}));
  CAction* action = kit.core().actionManager()->getAction("slotdigits");
  ASSERT_TRUE(action);
  EXPECT_EQ(action->getLabelText(), "RandomNumber");
  EXPECT_FALSE(action->icon().isNull());

  // A name the plug-in does not implement and a null name must both answer null, while its class
  // name and the interface ID lead to the same object.
  pluginsteps::expectMetacasts(*plugin, {{"CRndNumPlugIn", plugin},
                                         {VELLIQOR_PLUGIN_IID, static_cast<IPlugin*>(plugin)},
                                         {"IExternalDeviceProvider", nullptr},
                                         {nullptr, nullptr}});
  EXPECT_TRUE(action->qt_metacast("CRndNumAction"));
}

TEST_F(PluginTest, TriggerShowsTheSlotMachineAndTearDownRemovesItAll) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin && plugin->setUp());
  // The test's own view of the screen block stays open across trigger and tear-down, so it can see
  // the holder go from 4 to 0.
  CSharedInfo block;
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("slotdigits"));
  const QList<QWidget*> machines = windowsOf("CRandGene");
  ASSERT_EQ(machines.size(), 1);
  EXPECT_TRUE(machines[0]->isVisible());
  EXPECT_EQ(machines[0]->windowTitle(), "RandomNumber");
  EXPECT_EQ(block.getMovementType(), 4);

  // Drops what loading, setting up and triggering have logged, so the journal checks below see
  // tear-down alone.
  kit.clearJournal();
  plugin->tearDown();
  EXPECT_EQ(kit.core().actionManager()->getAction("slotdigits"), nullptr);
  EXPECT_TRUE(kit.journal().contains("unregisterAction slotdigits"));
  EXPECT_TRUE(kit.journal().filter("removePrototype").isEmpty());  // no prototypes to remove
  EXPECT_TRUE(windowsOf("CRandGene").isEmpty());
  EXPECT_EQ(block.getMovementType(), 0);  // the screen is free for other tools
}

TEST_F(PluginTest, RefusedRegistrationLeavesTheMenuEmpty) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  // Has to come before setUp(), which is where the action is registered. Loading itself is not
  // affected by the refusal.
  kit.refuseRegistration("slotdigits");
  EXPECT_FALSE(plugin->setUp());
  EXPECT_TRUE(kit.core().actionsUnder("menu.tool").isEmpty());
  // Tear-down must also cope with a plug-in whose setUp() has failed.
  plugin->tearDown();
}

TEST_F(PluginTest, AboutDialogHasItsSizeTitleAndText) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  // The dialogs are children of this window and go with it at the end of the test, before the
  // fixture's kit is destroyed.
  QMainWindow parent;
  const QList<QDialog*> dialogs = pluginsteps::showAboutTwice(
      *plugin, parent, QSize(420, 210), {"Random Number Generator", "generates up to 7 digits of random numbers"});
  ASSERT_EQ(dialogs.size(), 2);  // each request opens a new one
  dialogs[0]->findChild<QPushButton*>()->click();  // "Ok" only hides it
  EXPECT_FALSE(dialogs[0]->isVisible());
  // Both dialogs are still children of the parent, the hidden one included: closing does not
  // delete.
  EXPECT_EQ(parent.findChildren<QDialog*>().size(), 2);
}

TEST_F(PluginTest, SettingsDialogOpensWithoutWaitingAndCanBeResized) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  QMainWindow parent;
  ASSERT_TRUE(plugin->showSettingsUi(&parent));
  const QList<QDialog*> dialogs = parent.findChildren<QDialog*>();
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(dialogs[0]->isVisible());
  EXPECT_EQ(dialogs[0]->windowTitle(), "RandomNumber settings");
  // No count has been stored in this test, so the dialog falls back to three drums.
  EXPECT_EQ(dialogs[0]->findChild<QSpinBox*>()->value(), 3);
  EXPECT_EQ(dialogs[0]->maximumSize(), QSize(254, 136));
  EXPECT_NE(dialogs[0]->minimumSize(), dialogs[0]->maximumSize());  // not fixed
  dialogs[0]->reject();
  EXPECT_EQ(parent.findChildren<QDialog*>().size(), 1);  // hidden, not deleted
}

TEST_F(PluginTest, TextsFollowTheHostLanguage) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin && plugin->setUp());
  CAction* action = kit.core().actionManager()->getAction("slotdigits");
  ASSERT_TRUE(action);
  kit.setLanguage("ja");
  // The action was fetched before the language changed, so the text must change in the existing
  // object, not just in one made later.
  EXPECT_EQ(action->text(), QString::fromUtf8("乱数"));
  kit.setLanguage("ja_JP");  // only exactly "ja" picks the Japanese file
  EXPECT_EQ(action->text(), "RandomNumber");
  kit.setLanguage("ja");
  // The slot machine takes the language in force when it is made, and keeps it.
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("slotdigits"));
  ASSERT_EQ(windowsOf("CRandGene").size(), 1);
  EXPECT_EQ(windowsOf("CRandGene")[0]->windowTitle(), QString::fromUtf8("乱数"));
  kit.setLanguage("en");
  EXPECT_EQ(windowsOf("CRandGene")[0]->windowTitle(), QString::fromUtf8("乱数"));
  plugin->tearDown();
}

TEST_F(PluginTest, TraceLinesOnlyAtTraceLevel) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  CLogSystem::setLevel("INFO");
  // The level is set before setUp(), since the lines looked for are written during that call.
  ASSERT_TRUE(plugin->setUp());
  EXPECT_TRUE(kit.logLines().filter("CRndNumPlugIn::setUp").isEmpty());
  plugin->tearDown();
  CLogSystem::setLevel("TRACE");
  // The same plug-in object is set up a second time after its tear-down. As the first round left
  // no such lines, the two found below both come from this call: one on entry, one on exit.
  ASSERT_TRUE(plugin->setUp());
  const QStringList lines = kit.logLines().filter("CRndNumPlugIn::setUp");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("rndnumplugin(") && lines[0].contains("Enter CRndNumPlugIn::setUp")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains("Exit CRndNumPlugIn::setUp")) << lines[1].toStdString();
  plugin->tearDown();
}

}  // namespace
