/*
 * Answers questions about the running window by walking the live Qt objects, keeping no state
 * between calls. locateOnScreen splits a query into a kind and an argument and picks a helper by
 * the kind; the helpers pass the widget they find through rectText, so their answers are in global
 * coordinates. The describe functions and savePagePicture look at the current page, the page label
 * or the active modal widget instead. An empty string, or false from savePagePicture, means
 * nothing was found, and CScriptRunner::run reports that as a failed command.
 */
#include "scriptqueries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "mainwindow.h"
#include "velliqor/component.h"
#include "velliqor/core.h"
#include "velliqor/paper.h"
#include "velliqor/topic.h"
#include "velliqor/workspace.h"

namespace {

QString rectText(const QWidget* widget, const QRect& local) {
  // Only the corner needs mapping, since the size does not change. A 30 by 20 button whose corner
  // lies at (100, 50) on the screen gives "100 50 30 20".
  const QPoint topLeft = widget->mapToGlobal(local.topLeft());
  return QStringLiteral("%1 %2 %3 %4").arg(topLeft.x()).arg(topLeft.y()).arg(local.width()).arg(local.height());
}

QString toolButton(CMainWindow& window, const QString& name) {
  for (QToolBar* strip : window.findChildren<QToolBar*>()) {
    for (QAction* action : strip->actions()) {
      QWidget* button = strip->widgetForAction(action);
      const bool named = action->objectName() == name || action->text() == name;
      // A match without a visible button cannot be pointed at, so the search goes on: the same
      // action may have a visible button on a later strip.
      if (named && button && button->isVisible()) return rectText(button, button->rect());
    }
  }
  return QString();
}

QString topicRow(CMainWindow& window, int row) {
  auto* list = window.findChild<QListWidget*>();
  // QListWidget::item returns null for a row outside the list, negative ones included, so a bad
  // row ends as an empty answer.
  QListWidgetItem* item = list ? list->item(row) : nullptr;
  // visualItemRect is relative to the viewport, so the viewport does the mapping; mapping from the
  // list itself would be off by its frame.
  return item ? rectText(list->viewport(), list->visualItemRect(item)) : QString();
}

// The shown frameless top-level window other than the main window, and its n-th button from the left.
QString floatingBarButton(CMainWindow& window, int index) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == &window || !top->isVisible() || !(top->windowFlags() & Qt::FramelessWindowHint)) continue;
    QList<QAbstractButton*> buttons = top->findChildren<QAbstractButton*>();
    // findChildren returns the buttons in the order of the object tree, which need not be their
    // order on screen. With buttons at x 64, 0 and 32, index 1 must mean the one at 32.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    // A window with too few buttons does not end the search; the next frameless window is tried
    // with the same index.
    if (index >= 0 && index < buttons.size()) return rectText(buttons[index], buttons[index]->rect());
  }
  return QString();
}

// A shown label with exactly this text, in any window of the host.
QString shownLabel(const QString& text) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (QLabel* label : top->findChildren<QLabel*>()) {
      if (label->isVisible() && label->text() == text) return rectText(label, label->rect());
    }
  }
  return QString();
}

// A shown entry with this text: a title of the menu bar, else an item of a menu that is open.
QString menuEntry(CMainWindow& window, const QString& text) {
  QMenuBar* bar = window.menuBar();
  for (QAction* action : bar->actions()) {
    // actionGeometry is relative to the bar, which is therefore the widget that rectText maps
    // from; the same holds for the menus below.
    if (action->text() == text && bar->isVisible()) return rectText(bar, bar->actionGeometry(action));
  }
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Each open menu is a top-level widget of its own, so an open submenu is found here without
    // descending from its parent menu.
    auto* menu = qobject_cast<QMenu*>(top);
    if (!menu || !menu->isVisible()) continue;
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return rectText(menu, menu->actionGeometry(action));
    }
  }
  return QString();
}

void addText(QStringList* texts, const char* place, const QString& text) {
  if (!text.isEmpty()) texts->append(QLatin1String(place) + QLatin1Char(':') + text);
}

void addMenu(QStringList* texts, QMenu* menu) {
  // The menu is not really opened here, so the signal is emitted by hand; it must come before the
  // loop, because slots connected to it may change the actions that the loop reads.
  emit menu->aboutToShow();
  addText(texts, "menu", menu->title());
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    // A submenu's action gives no "entry" line, only the "menu" line of the recursion. A menu File
    // with Open and a submenu Recent holding A gives menu:File, entry:Open, menu:Recent, entry:A.
    if (action->menu()) {
      addMenu(texts, action->menu());
    } else {
      addText(texts, "entry", action->text());
    }
  }
}

}  // namespace

QStringList shownTexts(CMainWindow& window) {
  QStringList texts;
  for (QAction* action : window.menuBar()->actions()) {
    if (action->menu()) addMenu(&texts, action->menu());
  }
  for (QToolBar* strip : window.findChildren<QToolBar*>()) {
    addText(&texts, "title", strip->windowTitle());
    for (QAction* action : strip->actions()) {
      if (!action->isSeparator() && action->isVisible()) addText(&texts, "tool", action->text());
    }
    // Labels come after all the tools of their strip, even where one sits between two buttons.
    for (QLabel* label : strip->findChildren<QLabel*>()) addText(&texts, "label", label->text());
  }
  for (QDockWidget* dock : window.findChildren<QDockWidget*>()) addText(&texts, "title", dock->windowTitle());
  if (auto* topics = window.findChild<QListWidget*>()) {
    for (int row = 0; row < topics->count(); ++row) addText(&texts, "topic", topics->item(row)->text());
  }
  return texts;
}

QString describeCurrentPage(CVelliqorCore& core) {
  CTopic* topic = core.workspace()->getCurrentTopic();
  CPaper* paper = core.workspace()->getCurrentPaper();
  if (!topic || !paper) return QString();
  // The colon belongs to the first part, so a page without components still gives a non-empty
  // answer, such as "board:", and is not mistaken for a missing page.
  QStringList parts{topic->typeName() + QLatin1Char(':')};
  for (const auto& component : paper->getComponents()) parts << component->getType();
  return parts.join(QLatin1Char(' '));
}

bool savePagePicture(CVelliqorCore& core, const QString& file) {
  CPaper* paper = core.workspace()->getCurrentPaper();
  if (!paper || file.isEmpty()) return false;
  for (const auto& component : paper->getComponents()) {
    const QPixmap picture = component->getPropertyValue(QStringLiteral("imagepixmap")).value<QPixmap>();
    // An image component with a null picture is passed over in favour of a later one.
    // QPixmap::save picks the format from the file's suffix, and its result is returned, so a path
    // that cannot be written gives false.
    if (component->getType() == QLatin1String("image") && !picture.isNull()) return picture.save(file);
  }
  return false;
}

QString describePageNumber(CMainWindow& window) {
  auto* label = window.findChild<QLabel*>(QStringLiteral("pagenumber"));
  return label && label->isVisible() ? label->text() : QString();
}

QString describeMessageBox() {
  // Only the active modal widget is looked at: a message box beneath another modal dialog is not
  // reported.
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box ? box->windowTitle() + QStringLiteral(": ") + box->text() : QString();
}

QString locateOnScreen(const QString& what, CMainWindow& window) {
  const QString kind = what.section(QLatin1Char(' '), 0, 0);
  // Everything after the first space is kept, so names may contain spaces: "tool Clear All" splits
  // into "tool" and "Clear All".
  const QString argument = what.section(QLatin1Char(' '), 1).trimmed();
  if (kind == QLatin1String("window")) {
    const QRect frame = window.frameGeometry();
    return QStringLiteral("%1 %2 %3 %4 %5 %6").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(window.winId())
        .arg(window.testAttribute(Qt::WA_TranslucentBackground) ? "translucent" : "opaque");
  }
  if (kind == QLatin1String("tool")) return toolButton(window, argument);
  if (kind == QLatin1String("text")) return shownLabel(argument);
  if (kind == QLatin1String("menu")) return menuEntry(window, argument);
  bool number = false;
  const int index = argument.toInt(&number);
  // The kinds below take an index; the check keeps text that is no number from being read as row
  // 0, which toInt returns on failure.
  if (!number) return QString();
  if (kind == QLatin1String("topic")) return topicRow(window, index);
  if (kind == QLatin1String("bar")) return floatingBarButton(window, index);
  return QString();
}
