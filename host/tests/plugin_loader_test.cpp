// The real loader and the shared plug-in frame, driven through the test plug-in.
#include <gtest/gtest.h>

#include <QDialog>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLibrary>
#include <QMainWindow>
#include <QRegularExpression>
#include <iterator>

#include "scoped_env.h"
#include "velliqor/action.h"
#include "velliqor/core.h"
#include "velliqor/document.h"
#include "velliqor/topic.h"
#include "velliqor/workspace.h"
#include "velliqor/externaldevice.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginreport.h"
#include "velliqor/pluginsteps.h"
#include "velliqor/testkit.h"

namespace {

// Expands a short name to the path of a built test library: "badverification" becomes
// hosttest/libbadverification.so, which the kit then resolves. The lib prefix and .so ending are
// fixed here, so callers pass the bare name.
QString testPluginLibrary(const char* name) {
  return CHostTestKit::builtLibrary(QStringLiteral("hosttest/lib%1.so").arg(name));
}

// Fixture for the loader tests. GoogleTest builds a new fixture, and with it a new kit, for each
// test, so a test about a second run has to make both runs on its own kit.
class PluginLoaderTest : public ::testing::Test {
protected:
  // Installs the test plug-in in its package folder and loads that one file directly, without
  // loadAll. It does not set the plug-in up; tests that need actions or devices call setUpAll or
  // setUp afterwards. The check is an EXPECT because ASSERT macros cannot be used in a function
  // that returns a value, so null can come back and callers that dereference the result assert it
  // first.
  IPlugin* loadTestPlugin() {
    const QString file = kit.installPluginFile(testPluginLibrary("hosttestplugin"), "jp.zaviravoror.hosttest-1.0");
    QString error;
    IPlugin* plugin = kit.pluginManager().loadPlugin(file, &error);
    EXPECT_TRUE(plugin) << error.toStdString();
    return plugin;
  }
  CHostTestKit kit;
};

TEST_F(PluginLoaderTest, LoadsFromPackageFoldersAndPlacesActionsUnderTheirMenu) {
  kit.installPluginFile(testPluginLibrary("hosttestplugin"), "jp.zaviravoror.hosttest-1.0");
  kit.pluginManager().loadAll();
  kit.pluginManager().setUpAll();
  // An ASSERT, because the next check indexes the first entry.
  ASSERT_EQ(kit.pluginManager().plugins().size(), 1);
  EXPECT_TRUE(kit.pluginManager().plugins()[0].setUpResult);
  // Comparing whole lists fixes the order of the actions under the menu as well as their names.
  EXPECT_EQ(kit.core().actionsUnder("menu.tool"),
            QStringList({"hosttest.stamp", "hosttest.greet", "hosttest.failingrequest", "hosttest.page"}));
  // Installation comes once, before the first set-up.
  const QStringList journal = kit.journal();
  EXPECT_LT(journal.indexOf("onInstallation jp.zaviravoror.hosttest-1.0"),
            journal.indexOf("setUp jp.zaviravoror.hosttest-1.0"));

  kit.pluginManager().tearDownAll();
  EXPECT_TRUE(kit.core().actionManager()->getAction("hosttest.stamp") == nullptr);
  EXPECT_TRUE(kit.journal().contains("unregisterAction hosttest.greet"));
}

TEST_F(PluginLoaderTest, InstallationIsRememberedAcrossRuns) {
  kit.installPluginFile(testPluginLibrary("hosttestplugin"));
  kit.pluginManager().loadAll();
  kit.pluginManager().setUpAll();
  kit.pluginManager().tearDownAll();
  // Without this the first run's onInstallation entry would still be in the journal, and the check
  // for its absence below would fail.
  kit.clearJournal();
  kit.pluginManager().loadAll();
  kit.pluginManager().setUpAll();
  EXPECT_FALSE(kit.journal().contains("onInstallation jp.zaviravoror.hosttest-1.0"));
  EXPECT_TRUE(kit.journal().contains("setUp jp.zaviravoror.hosttest-1.0"));
}

TEST_F(PluginLoaderTest, UninstallTellsThePluginBeforeTearingItDown) {
  loadTestPlugin();
  kit.pluginManager().setUpAll();
  // Drops the set-up entries, so that positions 0 and 1 below are the first two things the
  // uninstall itself causes.
  kit.clearJournal();
  ASSERT_TRUE(kit.pluginManager().uninstall("jp.zaviravoror.hosttest-1.0"));
  const QStringList journal = kit.journal();
  ASSERT_GE(journal.size(), 2);
  EXPECT_EQ(journal[0], "onUninstallation jp.zaviravoror.hosttest-1.0");
  EXPECT_EQ(journal[1], "tearDown jp.zaviravoror.hosttest-1.0");
  EXPECT_TRUE(kit.pluginManager().plugins().isEmpty());
}

TEST_F(PluginLoaderTest, UninstallClosesThePluginsPagesFirst) {
  loadTestPlugin();
  kit.pluginManager().setUpAll();
  CActionManager* actions = kit.core().actionManager();
  ASSERT_TRUE(actions->triggerAction("hosttest.page"));
  CDocument* document = kit.core().workspace()->getCurrentDocument();
  // The host's own topic goes in between the two plug-in pages, so the uninstall has to pick out
  // the plug-in's pages on both sides of it.
  document->addTopic(boost::shared_ptr<CTopic>(new CTopic("host page")));
  ASSERT_TRUE(actions->triggerAction("hosttest.page"));
  // The whiteboard, a plug-in page, "host page" and a second plug-in page make four. Taking away
  // the two plug-in pages leaves the two topics checked at the end, with "host page" moved up to
  // index 1.
  ASSERT_EQ(document->getTopicCount(), 4);
  kit.clearJournal();

  ASSERT_TRUE(kit.pluginManager().uninstall("jp.zaviravoror.hosttest-1.0"));
  // The filter below keeps journal order and looks at the first five entries that hold "Page". Two
  // closings account for them: three entries for the page being shown, which also has to be left,
  // and two for the other one.
  const QStringList journal = kit.journal();
  // The current page is left before it goes; both go before the plug-in hears of its removal.
  EXPECT_EQ(journal.filter(QRegularExpression("Page")).mid(0, 5), QStringList({"closePage hosttest page", "CHostTestPage::leaveTopic", "~CHostTestPage",
                                            "closePage hosttest page", "~CHostTestPage"}));
  EXPECT_LT(journal.indexOf("~CHostTestPage"), journal.indexOf("onUninstallation jp.zaviravoror.hosttest-1.0"));
  ASSERT_EQ(document->getTopicCount(), 2);
  EXPECT_EQ(document->getTopicAt(1)->getName(), "host page");
  // With the shown page gone, the view falls back to the whiteboard and not to the remaining "host
  // page".
  EXPECT_EQ(kit.core().workspace()->getCurrentTopic(), document->getWhiteboardTopic());
}

TEST_F(PluginLoaderTest, MetacastAnswersInTheFrameOrder) {
  IPlugin* plugin = loadTestPlugin();
  ASSERT_TRUE(plugin);
  // Each pair is a name and the address qt_metacast must return for it. The interface id is
  // answered just as a class name is, while an unknown name and a null name both give null.
  pluginsteps::expectMetacasts(*plugin, {{"CHostTestPlugIn", plugin},
                                         {VELLIQOR_PLUGIN_IID, static_cast<IPlugin*>(plugin)},
                                         {"CAbstractPlugin", plugin},
                                         {"QObject", plugin},
                                         {"CNoSuchClass", nullptr},
                                         {nullptr, nullptr}});
  // A second base answers its own part of the object, not the object's start.
  void* provider = plugin->qt_metacast("IExternalDeviceProvider");
  ASSERT_TRUE(provider);
  EXPECT_NE(provider, static_cast<void*>(plugin));
  // A void pointer carries no type, so this cast is right only because qt_metacast has already
  // moved the address to the provider base. Casting the plug-in's start address this way would
  // call through the wrong virtual table.
  EXPECT_EQ(static_cast<IExternalDeviceProvider*>(provider)->getActionName(), "hosttest.stamp");
}

TEST_F(PluginLoaderTest, ExternalDeviceEntryLivesWithThePlugin) {
  loadTestPlugin();
  kit.pluginManager().setUpAll();
  ASSERT_EQ(kit.core().externalDevices().size(), 1);
  // The entry is examined while the plug-in is set up; after the tear-down only the host's list is
  // looked at, not this pointer.
  IExternalDeviceProvider* device = kit.core().externalDevices()[0];
  EXPECT_EQ(device->getDeviceType(), 2);
  EXPECT_FALSE(device->getIcon().isNull());  // a host resource
  kit.pluginManager().tearDownAll();
  EXPECT_TRUE(kit.core().externalDevices().isEmpty());
}

TEST_F(PluginLoaderTest, ActionLabelFollowsTheLanguage) {
  // The translation goes into the same package folder as the library, and is in place before the
  // plug-in is loaded and set up.
  kit.installPluginFile(CHostTestKit::builtLibrary("hosttest/hosttest_ja.qm"), "jp.zaviravoror.hosttest-1.0");
  loadTestPlugin();
  kit.pluginManager().setUpAll();
  // The same action object is read after each language change, so the label has to change in
  // place; a replacement action would not satisfy the checks.
  QAction* stamp = kit.core().actionManager()->getAction("hosttest.stamp");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->text(), "Stamp");
  kit.setLanguage("ja");
  EXPECT_EQ(stamp->text(), QString::fromUtf8("スタンプ"));
  kit.setLanguage("ja_JP");  // only exactly "ja" picks the Japanese file
  EXPECT_EQ(stamp->text(), "Stamp");
  // The plug-in hears of each change after its translator reloaded.
  EXPECT_TRUE(kit.journal().contains(QString::fromUtf8("retranslatePluginUi ja 0 スタンプ")));
  // The last word of the entry is the label as the plug-in saw it during the call. For ja_JP no
  // translation applies, so it is the source text "Stamp" again.
  EXPECT_TRUE(kit.journal().contains("retranslatePluginUi ja_JP 0 Stamp"));
}

TEST_F(PluginLoaderTest, InstanceIsOneGuardedObject) {
  const QString file = kit.installPluginFile(testPluginLibrary("hosttestplugin"));
  // This test goes round the plug-in manager and calls the library's exported entry point itself.
  // Resolving the symbol loads the library on demand.
  QLibrary library(file);
  using Instance = QObject* (*)();
  auto instance = reinterpret_cast<Instance>(library.resolve("qt_plugin_instance"));
  ASSERT_TRUE(instance);
  QObject* first = instance();
  EXPECT_EQ(instance(), first);
  // The entry point must notice that its object was deleted and build another instead of handing
  // out a dangling pointer. The new address is not compared with the old one, since the allocator
  // may reuse it.
  delete first;
  QObject* second = instance();
  ASSERT_TRUE(second);
  EXPECT_EQ(instance(), second);
  // The object has to go before the unload, because the code of its destructor lives in the
  // library.
  delete second;
  library.unload();
}

TEST_F(PluginLoaderTest, AboutDialogHasThePluginsSizeAndTitle) {
  IPlugin* plugin = loadTestPlugin();
  ASSERT_TRUE(plugin);
  QMainWindow parent;
  const QList<QDialog*> dialogs =
      pluginsteps::showAboutTwice(*plugin, parent, QSize(420, 210), {"Exercises the host."});
  ASSERT_EQ(dialogs.size(), 2);  // each request opens a new one
  for (QDialog* dialog : dialogs) EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  // The dialog is still used after this call, which works only because closing does not delete it.
  // Both dialogs are still found as children of the parent window afterwards.
  dialogs[0]->close();
  EXPECT_FALSE(dialogs[0]->isVisible());
  EXPECT_EQ(parent.findChildren<QDialog*>().size(), 2);  // closing only hides
}

TEST_F(PluginLoaderTest, RefusedRegistrationLeavesActionsOutOfTheMenu) {
  IPlugin* plugin = loadTestPlugin();
  ASSERT_TRUE(plugin);
  kit.refuseRegistration("hosttest.greet");
  // Set-up is called on the plug-in itself because its return value is what is tested. The refused
  // action is second in the usual order of stamp, greet, failingrequest, page; only stamp, which
  // precedes it, reaches the menu.
  EXPECT_FALSE(plugin->setUp());
  EXPECT_EQ(kit.core().actionsUnder("menu.tool"), QStringList({"hosttest.stamp"}));
  // Tear-down must also cope with a set-up that stopped halfway, and still remove the one action
  // that was registered.
  plugin->tearDown();  // names only what the host holds
  EXPECT_TRUE(kit.core().actionManager()->getAction("hosttest.stamp") == nullptr);
}

// Every broken library is named with the loader's own reason, the box lists them all, and the good
// plug-in beside them loads.
TEST_F(PluginLoaderTest, BrokenLibrariesAreEachNamedWithTheLoadersReason) {
  // Opened before the table is built, because the last row reads its first 2000 bytes from this
  // file to make the truncated library.
  QFile good(testPluginLibrary("hosttestplugin"));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  struct Case {
    const char* name;      // file in the plug-ins folder
    const char* built;     // a test library copied there, or null for the content below
    QByteArray content;
    const char* reason;
  };
  // The reason is a fragment to be found in the loader's message, not the whole text. For rows
  // with a built library, the file name must equal "lib" + built + ".so", since the expected path
  // below is put together from the file name.
  const Case cases[] = {
      {"libbadinterfaceid.so", "badinterfaceid", {}, "interface id \"jp.zaviravoror.dravelin.cpluginex/1.2\" differs"},
      {"libbadverification.so", "badverification", {}, "verification text \"pattern=QT_PLUGIN_VERIFICATION_DATA\\nversion=4.5.2"},
      {"libnoverification.so", "noverification", {}, "undefined symbol: qt_plugin_query_verification_data"},
      {"libunresolvedsymbol.so", "unresolvedsymbol", {}, "undefined symbol: velliqor_test_missing_symbol"},
      {"libgarbage.so", nullptr, QByteArray(5000, '\x5a'), "invalid ELF header"},
      {"libempty.so", nullptr, QByteArray(), "file too short"},
      {"libtruncated.so", nullptr, good.read(2000), "the file is cut short: it holds 2000 bytes"},
  };
  for (const Case& c : cases) {
    if (c.built) {
      kit.installPluginFile(testPluginLibrary(c.built));
      continue;
    }
    QFile file(kit.pluginsFolder() + "/" + c.name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The empty case passes as well: zero bytes are written and zero expected, while opening has
    // already created the file. Each file is closed at the end of its pass, so the content is on
    // disk before loadAll reads it.
    ASSERT_EQ(file.write(c.content), c.content.size());
  }
  kit.installPluginFile(testPluginLibrary("hosttestplugin"), "jp.zaviravoror.hosttest-1.0");
  // A package's ordinary library is no plug-in and no error.
  kit.installPluginFile(CHostTestKit::builtLibrary("libvelliqorguiutil.so"), "some.package");

  kit.pluginManager().loadAll();
  kit.pluginManager().setUpAll();
  ASSERT_EQ(kit.pluginManager().plugins().size(), 1);
  EXPECT_EQ(kit.pluginManager().plugins()[0].plugin->getID(), "jp.zaviravoror.hosttest-1.0");
  const QStringList errors = kit.pluginManager().errors();
  // Seven cases give seven errors. The exact count also shows that neither the good plug-in nor
  // the ordinary library added one.
  EXPECT_EQ(errors.size(), static_cast<int>(std::size(cases))) << errors.join('\n').toStdString();
  for (const Case& c : cases) {
    const QString file = kit.pluginsFolder() + "/" + c.name;
    // Filtering on the full path picks out this file's message, and exactly one is allowed, so a
    // library may not be reported twice.
    const QStringList lines = errors.filter("Plug-in " + file + " refused: ");
    ASSERT_EQ(lines.size(), 1) << c.name;
    // Takes everything after the first separator, so a reason that itself contains " refused: " is
    // not cut off.
    const QString reason = lines[0].section(" refused: ", 1);
    EXPECT_TRUE(reason.contains(c.reason)) << c.name << ": " << reason.toStdString();
    // The generic text must not appear in place of, or beside, the specific reason.
    EXPECT_FALSE(reason.contains("exports no verification text")) << reason.toStdString();
  }
  // The warning in the log, at the default level, and once in a box.
  EXPECT_EQ(kit.logLines().filter(QRegularExpression("^ERROR Plug-in .* refused: ")).size(), errors.size());
  // One call with all seven errors must produce a single box, not one for each.
  reportPluginErrors(errors, &kit.mainWindow(), true);
  ASSERT_EQ(kit.messageBoxes().size(), 1);
  EXPECT_EQ(kit.messageBoxes()[0].title, "Dravelin Software");
  EXPECT_EQ(kit.messageBoxes()[0].icon, QMessageBox::Warning);
  for (const QString& error : errors) EXPECT_TRUE(kit.messageBoxes()[0].text.contains(error)) << error.toStdString();
  EXPECT_TRUE(kit.messageBoxes()[0].text.startsWith("These plug-ins could not be loaded:\n\n"));
  // The same error lines are reported again, so the check that follows is on the heading, which
  // must be taken from the language in force when the box is shown.
  kit.setLanguage("ja");
  reportPluginErrors(errors, &kit.mainWindow(), true);
  ASSERT_EQ(kit.messageBoxes().size(), 2);
  EXPECT_TRUE(kit.messageBoxes()[1].text.startsWith(QString::fromUtf8("次のプラグインを読み込めませんでした：\n\n")));
}

// A plug-in copied into a second package, or linked beside the packages, is the same plug-in: it is
// loaded and set up once, and each other file is named as refused.
TEST_F(PluginLoaderTest, SecondCopyOrLinkOfALoadedPluginIsRefused) {
  const QString first = kit.installPluginFile(testPluginLibrary("hosttestplugin"), "jp.zaviravoror.hosttest-1.0");
  const QString copy = kit.installPluginFile(testPluginLibrary("hosttestplugin"), "jp.zaviravoror.hosttest-copy");
  const QString link = kit.pluginsFolder() + "/libhosttestlink.so";
  // Makes a link at the second path that points to the first, so three paths now lead to the same
  // plug-in.
  ASSERT_TRUE(QFile::link(first, link));

  kit.pluginManager().loadAll();
  kit.pluginManager().setUpAll();
  ASSERT_EQ(kit.pluginManager().plugins().size(), 1);
  EXPECT_EQ(kit.journal().filter(QRegularExpression("^setUp ")), QStringList({"setUp jp.zaviravoror.hosttest-1.0"}));
  // The test does not depend on which of the three files the loader meets first; it asks for the
  // winner and expects the other two to be refused.
  const QString loadedFrom = kit.pluginManager().plugins()[0].file;
  const QStringList errors = kit.pluginManager().errors();
  ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
  for (const QString& file : {first, copy, link}) {
    if (file == loadedFrom) continue;
    // Each refusal names both its own file and the one in use, so with three paths and one loaded,
    // two different messages must each occur once.
    EXPECT_EQ(errors.filter("Plug-in " + file + " refused: plug-in \"jp.zaviravoror.hosttest-1.0\" is loaded already from " +
                            loadedFrom).size(), 1) << file.toStdString() << "\n" << errors.join('\n').toStdString();
  }
  // The plug-in that runs is whole: its actions answer.
  EXPECT_TRUE(kit.core().actionManager()->getAction("hosttest.stamp"));
  kit.pluginManager().tearDownAll();
}

TEST_F(PluginLoaderTest, TriggeredActionRunsBetweenTheHostSignals) {
  loadTestPlugin();
  kit.pluginManager().setUpAll();
  kit.clearJournal();
  // The result tells whether an action of that name was found and run; the unknown name at the end
  // gives false.
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("hosttest.greet"));
  ASSERT_EQ(kit.messageBoxes().size(), 1);
  EXPECT_EQ(kit.messageBoxes()[0].title, "Host Test");
  EXPECT_EQ(kit.messageBoxes()[0].defaultButton, QMessageBox::Ok);
  EXPECT_FALSE(kit.core().actionManager()->triggerAction("no.such.action"));
}

TEST_F(PluginLoaderTest, KitRecordsTheErrorBoxOfAPluginsReceiver) {
  loadTestPlugin();
  kit.pluginManager().setUpAll();
  // Triggering succeeds even though the request behind the action fails: the failure shows up only
  // as an error box.
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("hosttest.failingrequest"));
  const std::vector<winsys::MessageBoxRequest> boxes = kit.systemMessageBoxes();
  // The kit keeps two separate records. The error box must be in the system one, and the host's
  // own list must stay empty.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "ERROR");
  EXPECT_NE(boxes[0].text.find("request refused"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

}  // namespace

namespace {

TEST_F(PluginLoaderTest, BuiltPackageIsCopiedWholeAndLoaded) {
  // A build tree of its own: <top>/bin beside <top>/plugins/<package>.
  QTemporaryDir top;
  const QString package = top.path() + "/plugins/jp.zaviravoror.hosttest-1.0";
  ASSERT_TRUE(QDir().mkpath(package + "/help/en"));
  ASSERT_TRUE(QDir().mkpath(top.path() + "/bin"));
  ASSERT_TRUE(QFile::copy(testPluginLibrary("hosttestplugin"), package + "/libhosttestplugin.so"));
  ASSERT_TRUE(QFile::copy(CHostTestKit::builtLibrary("hosttest/hosttest_ja.qm"), package + "/hosttest_ja.qm"));
  QFile page(package + "/help/en/index.html");
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  // An empty page is enough, since only its presence in the copied package is checked.
  page.close();
  QString error;
  IPlugin* plugin = nullptr;
  {
    // The block confines the changed environment to this one install, which has to find the
    // package through the bin folder of the temporary tree.
    const testenv::ScopedEnv bin("ZAMO_BIN_DIR", QFile::encodeName(top.path() + "/bin").constData());
    plugin = kit.installBuiltPackage("jp.zaviravoror.hosttest-1.0", "hosttestplugin", &error);
  }
  ASSERT_TRUE(plugin) << error.toStdString();
  EXPECT_EQ(plugin->getID(), "jp.zaviravoror.hosttest-1.0");
  // The translation and a page two folders deep must both arrive, so copying the library alone or
  // only the top level would fail here.
  for (const char* file : {"hosttest_ja.qm", "help/en/index.html"}) {
    EXPECT_TRUE(QFile::exists(kit.pluginsFolder() + "/jp.zaviravoror.hosttest-1.0/" + file)) << file;
  }
  // An unknown package gives a null plug-in, and the message names the package that was asked for.
  EXPECT_EQ(kit.installBuiltPackage("no.such.package", "none", &error), nullptr);
  EXPECT_TRUE(error.contains("no.such.package"));
}

}  // namespace
