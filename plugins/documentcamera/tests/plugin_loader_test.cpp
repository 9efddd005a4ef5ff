// The built camera plug-in through the host's real loader: identity, set-up, the external-device
// entry, installation of the camera control, the About box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMainWindow>
#include <QPointer>

#include "velliqor/action.h"
#include "velliqor/externaldevice.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginsteps.h"
#include "velliqor/testkit.h"

namespace {

// Checks the built camera plug-in from the host's side. Each test gets its own kit from the
// fixture and calls load() first, because set-up, installation and the About box all need the
// plug-in in place. Most then run setUpAll() on the kit's manager and read the outcome from the
// kit's core: the action named zamo.open, its place under menu.insert and the list of external
// devices. The About tests call the plug-in directly and follow the dialogs' lifetime, and one
// test resolves the library's exported entry itself.
const char kPackage[] = "jp.zaviravoror.zamotopicplugin-2.2";
// The package name with one backslash in front (the literal escapes it). getID() and uninstall()
// use this form, while the folder on disk carries kPackage without the backslash.
const char kId[] = "\\jp.zaviravoror.zamotopicplugin-2.2";

class PluginTest : public ::testing::Test {
protected:
  // Callers assert the result before using it, so a failed load ends the test instead of
  // dereferencing null.
  IPlugin* load() { return pluginsteps::loadBuiltPlugin(kit, kPackage, "zamotopicplugin"); }
  QString packageFolder() const { return kit.pluginsFolder() + "/" + kPackage; }
  CHostTestKit kit;
};

TEST_F(PluginTest, IdentifiesItselfAndItsInterfaces) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->getID(), kId);
  EXPECT_EQ(plugin->getPluginName(), "zamotopicplugin");
  EXPECT_FALSE(plugin->getPluginIcon().isNull());
  EXPECT_FALSE(plugin->hasSettingsUi());
  EXPECT_FALSE(plugin->showSettingsUi(nullptr));
  EXPECT_TRUE(plugin->hasAbout());
  pluginsteps::expectMetacasts(*plugin, {{"CZamoOhcTopicPlugIn", plugin},
                                         {"jp.zaviravoror.dravelin.cpluginex/1.3", plugin},
                                         {"NoSuchClass", nullptr},
                                         {nullptr, nullptr}});
  // qt_metacast hands back a void*, so the address must already point at the provider base; the
  // later static_cast from void* adjusts nothing.
  void* provider = plugin->qt_metacast("IExternalDeviceProvider");
  ASSERT_TRUE(provider);
  EXPECT_NE(provider, static_cast<void*>(plugin));  // the provider part, not the object's start
  EXPECT_EQ(static_cast<IExternalDeviceProvider*>(provider)->getActionName(), "zamo.open");
}

TEST_F(PluginTest, SetUpPlacesTheOpenActionAndTheDeviceEntry) {
  ASSERT_TRUE(load());
  kit.pluginManager().setUpAll();
  ASSERT_EQ(kit.pluginManager().plugins().size(), 1);
  EXPECT_TRUE(kit.pluginManager().plugins()[0].setUpResult);
  EXPECT_TRUE(kit.core().actionsUnder("menu.insert").contains("zamo.open"));
  // The same name links the two registrations: the device entry reports zamo.open, and the action
  // manager resolves it to the menu's action.
  CAction* action = kit.core().actionManager()->getAction("zamo.open");
  ASSERT_TRUE(action);
  EXPECT_FALSE(action->icon().isNull());
  ASSERT_EQ(kit.core().externalDevices().size(), 1);
  IExternalDeviceProvider* device = kit.core().externalDevices()[0];
  EXPECT_TRUE(device->isAvailable());
  EXPECT_EQ(device->getActionName(), "zamo.open");
  EXPECT_EQ(device->getDeviceType(), 2);
  EXPECT_FALSE(device->getIcon().isNull());

  kit.pluginManager().tearDownAll();
  EXPECT_EQ(kit.core().actionManager()->getAction("zamo.open"), nullptr);
}

TEST_F(PluginTest, SetUpAnswersTrueEvenWhenTheHostRefuses) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  // Refusal has to be in force before setUp(). Its effect is then partial: the menu entry is
  // missing, yet the device is still listed and the result stays true.
  kit.refuseRegistration("*");
  EXPECT_TRUE(plugin->setUp());
  EXPECT_FALSE(kit.core().actionsUnder("menu.insert").contains("zamo.open"));
  EXPECT_EQ(kit.core().externalDevices().size(), 1);
  plugin->tearDown();
}

TEST_F(PluginTest, InstallationRegistersTheShippedControlAndEnablesTheAction) {
  ASSERT_TRUE(load());
  // The control is a separate build product, so a build without it skips the test rather than
  // failing it.
  if (!QFile::exists(packageFolder() + "/player/ZM_ZozivoravIvu.so")) GTEST_SKIP() << "no camera control built";
  kit.pluginManager().setUpAll();  // installation first, then set-up
  EXPECT_TRUE(QFile::exists(packageFolder() + "/player/newinst.vbs"));
  CAction* action = kit.core().actionManager()->getAction("zamo.open");
  ASSERT_TRUE(action);
  EXPECT_TRUE(action->isEnabled());

  // After the uninstall, loadAll() must bring the plug-in back before setUpAll() has anything to
  // install. The action is looked up again because the earlier pointer may not outlive the
  // uninstall.
  ASSERT_TRUE(kit.pluginManager().uninstall(kId));
  kit.pluginManager().loadAll();
  kit.pluginManager().setUpAll();  // installs afresh: registered again
  action = kit.core().actionManager()->getAction("zamo.open");
  ASSERT_TRUE(action);
  EXPECT_TRUE(action->isEnabled());
}

TEST_F(PluginTest, InstanceIsOneGuardedObject) {
  ASSERT_TRUE(load());
  QLibrary library(packageFolder() + "/libzamotopicplugin.so");
  using Instance = QObject* (*)();
  auto instance = reinterpret_cast<Instance>(library.resolve("qt_plugin_instance"));
  ASSERT_TRUE(instance);
  QObject* first = instance();
  EXPECT_EQ(instance(), first);
  // Once the host has destroyed the object, the entry must make a new one rather than return a
  // dangling pointer. The new address is not compared with the first, as the allocator may reuse
  // it.
  kit.pluginManager().tearDownAll();  // the host destroys its object
  QObject* second = instance();
  ASSERT_TRUE(second);
  EXPECT_EQ(instance(), second);
  // This object was made by the test's own call after the host's tear-down, so the test deletes
  // it.
  delete second;
}

TEST_F(PluginTest, EachAboutRequestOpensANewDialog) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  QMainWindow parent;
  const QList<QDialog*> dialogs = pluginsteps::showAboutTwice(
      *plugin, parent, QSize(420, 190), {"ZAMO Document Camera topic", "Cooperates with the ZAMO Document Camera."});
  ASSERT_EQ(dialogs.size(), 2);
  // With a parent, closing only hides the dialog: both stay children of the window, which frees
  // them at the end of the test.
  dialogs[0]->close();
  EXPECT_FALSE(dialogs[0]->isVisible());
  EXPECT_EQ(parent.findChildren<QDialog*>().size(), 2);
}

TEST_F(PluginTest, AboutWithoutAParentIsFreedWhenClosed) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plugin->showAbout(nullptr));
  // A QPointer turns null when its object is destroyed, so the deletion can be checked without
  // touching freed memory.
  QPointer<QDialog> dialog;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* about = qobject_cast<QDialog*>(window)) dialog = about;
  ASSERT_TRUE(dialog);
  pluginsteps::expectAboutDialog(*dialog, QSize(420, 190));
  dialog->close();
  // Qt defers the deletion of a widget that is freed on close, so events must run before the
  // pointer can turn null.
  CHostTestKit::processEvents();
  EXPECT_TRUE(dialog.isNull());  // nothing else would ever free it
}

TEST_F(PluginTest, LabelFollowsTheHostLanguage) {
  ASSERT_TRUE(load());
  kit.pluginManager().setUpAll();
  CAction* action = kit.core().actionManager()->getAction("zamo.open");
  ASSERT_TRUE(action);
  EXPECT_EQ(action->getLabelText(), "Zamo Device");
  // The same action object is asked again with no second set-up, so the label has to follow the
  // language by itself.
  kit.setLanguage("ja");
  EXPECT_EQ(action->getLabelText(), QString::fromUtf8("ザモ デバイス"));
}

}  // namespace
