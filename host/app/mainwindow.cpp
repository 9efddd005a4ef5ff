/*
 * Builds the board's window around the core's view and keeps its menus, strips and topic list in
 * step with the core. The constructor creates menus and strips with empty titles, connects the
 * core's signals to the rebuilding methods and then lets retitle() write the texts; a change of
 * language runs retitle() again. Choices go out to the core's managers and workspace, and their
 * signals bring the result back into the window. The core has to outlive the window, whose
 * destructor still uses it.
 */
#include "mainwindow.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoGroup>
#include <exception>

#include "velliqor/action.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/core.h"
#include "velliqor/desktopstacking.h"
#include "velliqor/document.h"
#include "velliqor/externaldevice.h"
#include "velliqor/gui.h"
#include "velliqor/handwritingconversion.h"
#include "velliqor/hosttext.h"
#include "velliqor/log.h"
#include "velliqor/messagebox.h"
#include "velliqor/pageturn.h"
#include "velliqor/paper.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginmanager.h"
#include "velliqor/tools.h"
#include "velliqor/topic.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"

namespace {

// A list's double click as a single click: its second press and release go no further, so the row is
// chosen once and not three times (click, activation, click).
class DoubleClickAsOne : public QObject {
public:
  using QObject::QObject;
  // Qt delivers a double click as press, release, double click, release. The first pair passes and
  // makes the one click; the double click event arms the flag, which drops just the release that
  // follows it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      swallowRelease_ = true;
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && swallowRelease_) {
      swallowRelease_ = false;
      return true;
    }
    return false;
  }

private:
  bool swallowRelease_ = false;
};

// Where the style activates items with a single click, the click has chosen the row already.
bool clickActivates(const QWidget* view) {
  return view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view) != 0;
}

// Titles of the window's menus and strips, in English; shown in the user's language.
QString title(const QString& id) {
  static const QMap<QString, QString> titles = {
      {"menu.edit", "Edit"},
      {"action.closepage", "Close page"},
      {"menu.insert", "Insert"},
      {"menu.tool", "Tools"},
      {"menu.accessories", "Accessories"},
      {"menu.view", "View"},
      {"menu.settings", "Settings"},
      {"menu.language", "Language"},
      {"menu.about", "Plug-ins"},
      {"strip.devices", "External devices"},
      {"strip.tools", "Board tools"},
      {"dock.topics", "Topics"},
  };
  // An id that is not in the table serves as its own text, so a menu without an entry here still
  // gets a title.
  return velliqor::hostText(titles.value(id, id));
}
}  // namespace

CMainWindow::CMainWindow(CVelliqorCore& core, CPluginManagerEx& plugins) : core_(core), plugins_(plugins) {
  setWindowTitle(QStringLiteral("Dravelin Software"));
  resize(1024, 768);  // the size it returns to from maximised
  core_.guiManager()->setMainWindow(this);
  setCentralWidget(core_.view());

  tools_ = addToolBar(QString());
  auto* toolGroup = new QActionGroup(this);
  for (const QString& name : core_.toolManager()->toolNames()) {
    QAction* choose = tools_->addAction(QString());
    // The tool's name identifies the button, as its object name and as its key in toolEntries_.
    // The label comes later from retitle(), in the user's language.
    choose->setObjectName(name);
    toolEntries_.insert(name, choose);
    choose->setCheckable(true);
    choose->setChecked(core_.toolManager()->getActiveTool()->getName() == name);
    toolGroup->addAction(choose);
    connect(choose, &QAction::triggered, this, [this, name] { core_.toolManager()->setActiveTool(name); });
    // A tool can also be changed elsewhere than in this strip, so each button sets its mark from
    // the tool that is active now. The button is the connection's context, which ends the
    // connection with it.
    connect(CControlSignalSource::get(), &CControlSignalSource::signalToolChanged, choose,
            [this, choose, name] { choose->setChecked(core_.toolManager()->getActiveTool()->getName() == name); });
  }
  CAction* recognize = core_.actionManager()->getAction(CRecognizeHandwritingAction::kName);
  tools_->addSeparator();
  tools_->addAction(recognize);
  tools_->addSeparator();
  tools_->addAction(core_.actionManager()->getAction(CTurnPageAction::kPrevious));
  pageNumber_ = new QLabel(tools_);
  pageNumber_->setObjectName("pagenumber");
  tools_->addWidget(pageNumber_);
  tools_->addAction(core_.actionManager()->getAction(CTurnPageAction::kNext));
  devices_ = new QToolBar(this);
  addToolBar(Qt::BottomToolBarArea, devices_);

  topics_ = new QListWidget;
  auto* dock = new QDockWidget(this);
  dock->setObjectName("topics");
  dock->setWidget(topics_);
  addDockWidget(Qt::LeftDockWidgetArea, dock);
  // One click on a row chooses its page, Enter the highlighted one; a double click chooses once.
  topics_->viewport()->installEventFilter(new DoubleClickAsOne(topics_->viewport()));
  connect(topics_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { selectTopicRow(topics_->row(item)); });
  // Choosing a row twice would open its page a second time, because selectTopicRow() reopens a
  // page already shown. Activation while a mouse button is down, or under a style that activates
  // on a click, is therefore left to itemClicked.
  connect(topics_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (QGuiApplication::mouseButtons() == Qt::NoButton && !clickActivates(topics_)) selectTopicRow(topics_->row(item));
  });

  buildMenus();
  connect(&core_, &CVelliqorCore::menuChanged, this, &CMainWindow::rebuildMenu);
  connect(&core_, &CVelliqorCore::externalDevicesChanged, this, &CMainWindow::rebuildDevices);
  connect(core_.workspace(), &CWorkspace::currentPageChanged, this, &CMainWindow::rebuildTopics);
  connect(core_.workspace(), &CWorkspace::currentPageChanged, this, &CMainWindow::showPageNumber);
  connect(core_.workspace()->getCurrentDocument(), &CDocument::topicsChanged, this, &CMainWindow::rebuildTopics);
  connect(CControlSignalSource::get(), &CControlSignalSource::signalLanguageChanged, this, &CMainWindow::retitle);
  // Comes after buildMenus() and the strips, because it writes through the pointers they set. It
  // also fills the topic list and the page number for the first time.
  retitle();
  CDesktopStacking::prepareTranslucentBoard(this);
  stacking_ = std::make_unique<CDesktopStacking>(this);
}

CMainWindow::~CMainWindow() {
  // Only its own registration is withdrawn: a window that has been registered since then stays the
  // main window.
  if (core_.guiManager()->getMainWindow() == this) core_.guiManager()->setMainWindow(nullptr);
}

void CMainWindow::buildMenus() {
  editMenu_ = menuBar()->addMenu(QString());
  // Undo and redo act on the history of the page shown; their entries name its step in the user's
  // words and language.
  QUndoGroup* history = core_.workspace()->getCurrentDocument()->undoGroup();
  undo_ = editMenu_->addAction(QString(), history, &QUndoGroup::undo);
  undo_->setObjectName("edit.undo");
  undo_->setShortcut(QKeySequence::Undo);
  redo_ = editMenu_->addAction(QString(), history, &QUndoGroup::redo);
  redo_->setObjectName("edit.redo");
  redo_->setShortcut(QKeySequence::Redo);
  for (auto changed : {&QUndoGroup::undoTextChanged, &QUndoGroup::redoTextChanged})
    connect(history, changed, this, &CMainWindow::relabelHistory);
  // Two loops, because these signals carry a bool and those above a text: their pointer types
  // differ and cannot share one list. relabelHistory() takes neither value and asks the group
  // itself.
  for (auto changed : {&QUndoGroup::canUndoChanged, &QUndoGroup::canRedoChanged})
    connect(history, changed, this, &CMainWindow::relabelHistory);
  editMenu_->addSeparator();
  closePage_ = editMenu_->addAction(QString(), this, &CMainWindow::closePage);
  closePage_->setShortcut(QKeySequence::Close);
  editMenu_->addAction(core_.actionManager()->getAction(CRecognizeHandwritingAction::kName));
  for (const QString& id : core_.menuIds()) {
    QMenu* menu = menuBar()->addMenu(QString());
    // Entered before rebuildMenu() is called below, which finds the menu through this map and
    // would return without filling it.
    menus_.insert(id, menu);
    // Plug-in actions decide themselves whether they are offered right now.
    connect(menu, &QMenu::aboutToShow, this, [this, id] {
      for (const QString& name : core_.actionsUnder(id)) {
        // The names are looked up at each opening, so actions that came after the menu was built
        // are updated too.
        if (CAction* action = core_.actionManager()->getAction(name)) action->slotUpdate();
      }
    });
    rebuildMenu(id);
  }
  // The core's menu ids have to include "menu.settings", as the lookup gives null for an id it
  // does not hold. The submenu's entry is no CAction, so rebuildMenu() leaves it in place.
  languageMenu_ = menus_.value("menu.settings")->addMenu(QString());
  for (const auto& language : {qMakePair(QStringLiteral("en"), QStringLiteral("English")),
                               qMakePair(QStringLiteral("ja"), QString::fromUtf8("日本語"))}) {
    languageMenu_->addAction(language.second, this, [this, language] { core_.setLanguage(language.first); });
  }
  // The plug-ins' own pages: About, settings and help, as each offers them.
  aboutMenu_ = menuBar()->addMenu(QString());
  // Filled at each opening and not here: main.cpp builds the window before it loads the plug-ins,
  // so the list would still be empty. The texts follow the current language in this way too.
  connect(aboutMenu_, &QMenu::aboutToShow, this, [this] {
    aboutMenu_->clear();
    for (const auto& loaded : plugins_.plugins()) {
      IPlugin* plugin = loaded.plugin;
      QMenu* entry = aboutMenu_->addMenu(plugin->getPluginIcon(), velliqor::hostText(plugin->getPluginName()));
      if (plugin->hasAbout()) {
        entry->addAction(velliqor::hostText("About"), this, [this, plugin] { plugin->showAbout(this); });
      }
      if (plugin->hasSettingsUi()) {
        entry->addAction(velliqor::hostText("Settings"), this, [this, plugin] { plugin->showSettingsUi(this); });
      }
      if (plugin->hasHelp()) entry->addAction(velliqor::hostText("Help"), this, [this, plugin] { plugin->showHelp(this); });
      // A plug-in that offers none of the three pages is still listed by icon and name, but greyed
      // out.
      entry->setEnabled(!entry->actions().isEmpty());
    }
  });
}

// Replaces the registered actions of one menu and keeps its other entries. In a settings menu of
// A, B and the language submenu, A and B are taken out and the current actions go in before the
// submenu, in the core's order.
void CMainWindow::rebuildMenu(const QString& menuId) {
  QMenu* menu = menus_.value(menuId);
  if (!menu) return;
  // actions() returns a list of its own, so removing entries does not disturb the walk.
  // removeAction() does not delete the action, which other menus or the tool strip may show as
  // well.
  for (QAction* action : menu->actions()) {
    if (qobject_cast<CAction*>(action)) menu->removeAction(action);
  }
  // The first entry that stayed marks the place for the new ones. With none left it is null, and
  // insertAction() then appends.
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
  for (const QString& name : core_.actionsUnder(menuId)) {
    if (CAction* action = core_.actionManager()->getAction(name)) menu->insertAction(first, action);
  }
}

void CMainWindow::rebuildDevices() {
  devices_->clear();
  for (IExternalDeviceProvider* provider : core_.externalDevices()) {
    // A provider that is unavailable now gets no entry until a later rebuild finds it available.
    if (!provider->isAvailable()) continue;
    const QString actionName = provider->getActionName();
    QAction* entry = devices_->addAction(QIcon(provider->getIcon()), actionName);
    entry->setObjectName(actionName);
    // The entry says what its action says, in the user's language as the action follows it.
    if (const CAction* action = core_.actionManager()->getAction(actionName)) {
      entry->setText(action->text());
      connect(action, &QAction::changed, entry, [entry, action] { entry->setText(action->text()); });
    }
    // The action is triggered by name, so it is looked up at the click and not held from the time
    // the strip was built.
    connect(entry, &QAction::triggered, this, [this, actionName] { core_.actionManager()->triggerAction(actionName); });
  }
}

void CMainWindow::rebuildTopics() {
  CDocument* document = core_.workspace()->getCurrentDocument();
  topics_->clear();
  if (!document) return;
  // Row i has to be topic i: selectTopicRow() passes the row number straight to getTopicAt().
  for (int i = 0; i < document->getTopicCount(); ++i) {
    CTopic* topic = document->getTopicAt(i);
    // Only the whiteboard's name is a text of the host and gets translated; other topics keep the
    // name they carry.
    const QString name = topic == document->getWhiteboardTopic() ? velliqor::hostText(topic->getName()) : topic->getName();
    auto* item = new QListWidgetItem(topic->getIcon(), name, topics_);
    // This only moves the highlight. Pages are chosen on itemClicked and itemActivated, so marking
    // the row does not open the page again.
    if (topic == core_.workspace()->getCurrentTopic()) topics_->setCurrentItem(item);
  }
}

void CMainWindow::selectTopicRow(int row) {
  CTopic* topic = core_.workspace()->getCurrentDocument()->getTopicAt(row);
  if (!topic) return;
  CWorkspace* workspace = core_.workspace();
  CTopic* previous = workspace->getCurrentTopic();
  // Noted before the switch, because a switch that fails half-way may already have changed the
  // current page. It is -1 when no page is shown.
  const qint64 previousPage = workspace->getCurrentPaper() ? workspace->getCurrentPaper()->getID() : -1;
  // This runs from a signal, and Qt does not support exceptions that leave a slot, so whatever a
  // page throws while opening has to end here.
  try {
    // Choosing the page already shown opens it again: a user does so when its picture has stopped.
    if (topic == previous)
      workspace->reselectCurrentTopic();
    else
      workspace->setCurrentTopicAndPage(topic, -1, -1, true);
    return;
  } catch (const std::exception& e) {
    CLogSystem::write("ERROR", QStringLiteral("Cannot show topic %1: %2").arg(topic->getName(), e.what()));
  } catch (...) {
    CLogSystem::write("ERROR", QStringLiteral("Cannot show topic %1").arg(topic->getName()));
  }
  // A page that cannot open leaves the page shown before; one that cannot open again, the whiteboard.
  CTopic* fallback = previous != topic ? previous : workspace->getCurrentDocument()->getWhiteboardTopic();
  if (fallback && fallback != topic) {
    try {
      // The remembered page belongs to the previous topic only; the whiteboard as fallback gets -1
      // instead. A second failure is swallowed, as there is no further page to turn to.
      workspace->setCurrentTopicAndPage(fallback, fallback == previous ? previousPage : -1, -1, true);
    } catch (...) {
    }
  }
}

void CMainWindow::closePage() {
  try {
    core_.workspace()->closeCurrentTopic();
  } catch (...) {
    // Only a document without its whiteboard goes on to a page that can fail to open.
    CLogSystem::write("ERROR", QStringLiteral("Closed the page; the next one cannot be shown"));
  }
}

void CMainWindow::showPageNumber() { pageNumber_->setText(pageNumberText(*core_.workspace())); }

// Reads both entries afresh from the group, so it does not matter which of the four signals called
// it or in what order they come. Without a step the label gets an empty text.
void CMainWindow::relabelHistory() {
  const QUndoGroup* history = core_.workspace()->getCurrentDocument()->undoGroup();
  undo_->setText(velliqor::undoLabel(history->canUndo() ? history->undoText() : QString()));
  undo_->setEnabled(history->canUndo());
  redo_->setText(velliqor::redoLabel(history->canRedo() ? history->redoText() : QString()));
  redo_->setEnabled(history->canRedo());
}

void CMainWindow::retitle() {
  editMenu_->setTitle(title("menu.edit"));
  closePage_->setText(title("action.closepage"));
  // The menu ids double as keys of the title table.
  for (auto it = menus_.cbegin(); it != menus_.cend(); ++it) it.value()->setTitle(title(it.key()));
  languageMenu_->setTitle(title("menu.language"));
  aboutMenu_->setTitle(title("menu.about"));
  tools_->setWindowTitle(title("strip.tools"));
  devices_->setWindowTitle(title("strip.devices"));
  // No member holds the dock; it is found by the object name the constructor gave it, so the two
  // names have to stay the same.
  if (auto* dock = findChild<QDockWidget*>("topics")) dock->setWindowTitle(title("dock.topics"));
  for (auto it = toolEntries_.cbegin(); it != toolEntries_.cend(); ++it) {
    if (const CTool* tool = core_.toolManager()->getTool(it.key())) it.value()->setText(tool->getLabelText());
  }
  relabelHistory();
  // The list is built anew because the whiteboard's name in it is translated.
  rebuildTopics();
  showPageNumber();
}
