// The puzzle plug-in through the host's real loader: its action, windows, translation and About.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <boost/shared_ptr.hpp>

#include "velliqor/action.h"
#include "velliqor/component.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginsteps.h"
#include "velliqor/testkit.h"
#include "velliqor/velliqor.h"

namespace {

// The package's folder name below the plug-ins folder. It differs from the ID the plug-in reports,
// which is the one uninstall takes.
const char kPackage[] = "jp.zaviravoror.jigsawtool-2.2";

// Finds the windows by their meta-object class name, so the test needs no header of the plug-in.
// Closed windows that still exist are included, which lets the tests tell hiding from deleting.
QList<QWidget*> puzzleWindows() {
  QList<QWidget*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (QLatin1String(widget->metaObject()->className()) == QLatin1String("PuzzleWindow")) windows << widget;
  }
  return windows;
}

// The colour of the first piece the window's list shows for home cell (0, 0).
QColor topLeftPieceColour(QWidget* window) {
  // findChild answers null when the window has no list; the loop condition then skips the search.
  const QListWidget* list = window->findChild<QListWidget*>();
  for (int i = 0; list && i < list->count(); ++i) {
    // The pieces are shuffled, so the wanted one is found by the home stored under UserRole + 1;
    // its picture is under UserRole.
    if (list->item(i)->data(Qt::UserRole + 1).toPoint() == QPoint(0, 0)) {
      return list->item(i)->data(Qt::UserRole).value<QPixmap>().toImage().pixelColor(40, 40);
    }
  }
  // An invalid colour, which equals neither red nor blue and so makes the caller's counts fail.
  return QColor();
}

QPixmap filled(const QColor& colour) {
  QPixmap pixmap(100, 100);
  pixmap.fill(colour);
  return pixmap;
}

// Loads the built plug-in into a fresh host for each test. load() stops before setUp, for tests
// that call it themselves or need no action.
class PuzzlePluginTest : public ::testing::Test {
protected:
  IPlugin* load() { return pluginsteps::loadBuiltPlugin(kit, kPackage, "jigsawtool"); }
  IPlugin* loadAndSetUp() { return pluginsteps::loadAndSetUpBuiltPlugin(kit, kPackage, "jigsawtool"); }
  CHostTestKit kit;
};

TEST_F(PuzzlePluginTest, IdentifiesItselfAndPlacesItsActionUnderTools) {
  IPlugin* plugin = loadAndSetUp();
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->getID(), "com.zaviravoror.puzzle-1.0");
  EXPECT_EQ(plugin->getPluginName(), "jigsawtool");
  EXPECT_FALSE(plugin->getPluginIcon().isNull());
  EXPECT_FALSE(plugin->hasSettingsUi());
  EXPECT_FALSE(plugin->showSettingsUi(nullptr));
  EXPECT_TRUE(kit.pluginManager().plugins()[0].setUpResult);
  EXPECT_EQ(kit.core().actionsUnder("menu.tool"), QStringList({"jigsawtool"}));
  CAction* action = kit.core().actionManager()->getAction("jigsawtool");
  ASSERT_TRUE(action);
  EXPECT_EQ(action->getLabelText(), "Puzzle");
  EXPECT_FALSE(action->icon().isNull());
  struct Case {
    const char* name;
    void* expected;
  };
  // The cast is tried with the class name, the interface ID, a name the plug-in does not implement
  // and null; the last two must give null.
  const Case cases[] = {{"CJigsawTool", plugin},
                        {"jp.zaviravoror.dravelin.cpluginex/1.3", static_cast<IPlugin*>(plugin)},
                        {"IExternalDeviceProvider", nullptr},
                        {nullptr, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(plugin->qt_metacast(c.name), c.expected) << (c.name ? c.name : "null");
}

TEST_F(PuzzlePluginTest, RefusedRegistrationLeavesTheMenuEmpty) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  kit.refuseRegistration("jigsawtool");
  EXPECT_FALSE(plugin->setUp());
  EXPECT_TRUE(kit.core().actionsUnder("menu.tool").isEmpty());
  // Tearing down after a failed setUp has to work although no action was registered.
  plugin->tearDown();
  plugin->retranslatePluginUi("ja", false);  // no action: nothing to retitle
}

TEST_F(PuzzlePluginTest, EachTriggerOpensAWindowOfThePageAsItWas) {
  loadAndSetUp();
  boost::shared_ptr<CComponent> image = CComponent::create("image");
  image->setPropertyValue("imagepixmap", filled(Qt::red));
  // The rectangle has the picture's own size of 100 x 100, so the image fills the captured area
  // with a single colour.
  image->setPropertyValue("boundingrect", QRectF(0, 0, 100, 100));
  ASSERT_TRUE(CVelliqor::invokeInsertCommand(image, -1, -1));
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("jigsawtool"));
  // Changes the page between the first and the second window; the first must keep its red picture.
  image->setPropertyValue("imagepixmap", filled(Qt::blue));
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("jigsawtool"));
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("jigsawtool"));
  const QList<QWidget*> windows = puzzleWindows();
  ASSERT_EQ(windows.size(), 3);
  QList<QColor> colours;
  for (QWidget* window : windows) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Puzzle");
    EXPECT_EQ(window->parentWidget(), nullptr);
    colours << topLeftPieceColour(window);
  }
  // Counts are compared, not positions, because topLevelWidgets promises no order. One red and two
  // blue show that each window captured the page when it was opened.
  EXPECT_EQ(colours.count(QColor(Qt::red)), 1);
  EXPECT_EQ(colours.count(QColor(Qt::blue)), 2);
  // An empty capture would have brought up the "No image." box.
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

TEST_F(PuzzlePluginTest, LanguageSwitchRetitlesEveryWindow) {
  loadAndSetUp();
  CActionManager* actions = kit.core().actionManager();
  ASSERT_TRUE(actions->triggerAction("jigsawtool"));
  ASSERT_TRUE(actions->triggerAction("jigsawtool"));
  // The pointers are fetched once and used through all switches, so the windows have to be
  // retitled in place, not recreated.
  QList<QWidget*> windows = puzzleWindows();
  ASSERT_EQ(windows.size(), 2);
  windows[0]->close();  // hidden, still the action's
  const QString japanese = QString::fromUtf8("パズル");
  struct Case {
    const char* locale;
    QString title;
  };
  // Only the exact locale "ja" gives the Japanese title here; "ja_JP" and "de" fall back to the
  // source text. Returning to "ja" shows that the switch works in both directions more than once.
  const Case cases[] = {{"ja", japanese}, {"ja_JP", "Puzzle"}, {"ja", japanese}, {"de", "Puzzle"}};
  for (const Case& c : cases) {
    kit.setLanguage(c.locale);
    for (QWidget* window : windows) EXPECT_EQ(window->windowTitle(), c.title) << c.locale;
    EXPECT_EQ(actions->getAction("jigsawtool")->text(), c.title) << c.locale;
  }
  // Retitling must not bring a closed window back.
  EXPECT_FALSE(windows[0]->isVisible());
}

TEST_F(PuzzlePluginTest, DestroyingTheActionDeletesItsWindows) {
  loadAndSetUp();
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("jigsawtool"));
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("jigsawtool"));
  puzzleWindows()[0]->close();
  // Closing only hides a window, so both still exist and the removal below has a visible and a
  // hidden one to delete.
  ASSERT_EQ(puzzleWindows().size(), 2);
  // Removal tears the plug-in down; the host held the action's last reference.
  ASSERT_TRUE(kit.pluginManager().uninstall("com.zaviravoror.puzzle-1.0"));
  EXPECT_EQ(kit.core().actionManager()->getAction("jigsawtool"), nullptr);
  EXPECT_TRUE(puzzleWindows().isEmpty());
  // A new plug-in object still finds the destroyed action in its list and must leave it alone.
  QString error;
  IPlugin* again = kit.pluginManager().loadPlugin(
      kit.pluginsFolder() + "/" + kPackage + "/libjigsawtool.so", &error);
  ASSERT_TRUE(again) << error.toStdString();
  // Passes if it does not crash: there is no live action left to retitle.
  again->retranslatePluginUi("ja", false);
}

TEST_F(PuzzlePluginTest, AboutDialogHasItsTextAndSize) {
  IPlugin* plugin = load();
  ASSERT_TRUE(plugin);
  QMainWindow parent;
  // The dialog is opened twice, and each call must yield one of its own with the given size and
  // texts. No setUp is needed for it.
  const QList<QDialog*> dialogs = pluginsteps::showAboutTwice(
      *plugin, parent, QSize(420, 210), {"Picture Puzzle", "Generates a 25 piece puzzle of the page displayed."});
  ASSERT_EQ(dialogs.size(), 2);
  EXPECT_TRUE(pluginsteps::aboutHtml(*dialogs[0]).contains(":/images/puzzle.png"));
  dialogs[0]->close();
  EXPECT_FALSE(dialogs[0]->isVisible());
  // The closed dialog is hidden but remains a child of parent, which deletes both when it goes out
  // of scope.
  EXPECT_EQ(parent.findChildren<QDialog*>().size(), 2);
}

}  // namespace
