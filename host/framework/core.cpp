/*
 * Builds, holds and takes down the one host object of the process. The constructor creates the
 * managers, the view and the workspace in the order in which they need each other, then fills the
 * menus and opens a first page; the destructor closes the documents while all of these still
 * exist. A language choice goes to the settings file, or into a process-wide fallback when that
 * fails, and is then broadcast through CControlSignalSource. An event filter on the application
 * reports dialogs that open or close while the live desktop shows.
 */
#include "velliqor/core.h"
#include "velliqor/settingsstore.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QSettings>

#include "velliqor/action.h"
#include "velliqor/component.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/document.h"
#include "velliqor/gui.h"
#include "velliqor/handwritingconversion.h"
#include "velliqor/hosttext.h"
#include "velliqor/journal.h"
#include "velliqor/languagemanager.h"
#include "velliqor/messagebox.h"
#include "velliqor/pageturn.h"
#include "velliqor/paper.h"
#include "velliqor/privilegemanager.h"
#include "velliqor/recognizer.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/selectionmanager.h"
#include "velliqor/tools.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"

namespace {
// Hands out a reference, so the constructor and destructor set the same pointer that instance()
// reads.
CVelliqorCore*& current() {
  static CVelliqorCore* value = nullptr;
  return value;
}

const char kOrganization[] = "ZaviravOror";
const char kApplication[] = "Dravelin Software";

// The language chosen in this process while the settings file could not take it; empty once saved.
QString& unsavedLocale() {
  static QString value;
  return value;
}

// Said in the language just chosen, which is in force until the host ends.
void tellLanguageUnsaved() {
  const QString file = QDir::toNativeSeparators(userSettingsFile(kOrganization, kApplication));
  // The path is filled in after the translation, so a translated text has to keep its %1.
  const QString text = velliqor::hostText(QStringLiteral(
      "The language cannot be saved. It holds until the Dravelin Software ends. The settings file cannot be "
      "written:\n%1"));
  CActionUtilities::messageBox(CActionUtilities::MessageBoxWarning, CVelliqor::getGUIManager()->getMainWindow(),
                               QStringLiteral("Dravelin Software"), text.arg(file), QMessageBox::Ok, QMessageBox::Ok);
}

// Shows the desktop through the board. The board comes back when the entry is chosen again or a
// page is chosen; a page that shows the desktop by itself (the camera page) keeps its own mode.
class DesktopAction : public CAction {
public:
  explicit DesktopAction(CWorkspace& workspace) : CAction(QStringLiteral("topic.desktop"), QIcon(), nullptr) {
    setCheckable(true);
    // Choosing another page ends the mode through leave(), which does nothing unless this entry
    // started it.
    connect(&workspace, &CWorkspace::currentPageChanged, this, [this] { leave(); });
  }
  QString getLabelText() const override { return velliqor::hostText(QStringLiteral("Desktop")); }
  bool isCheckedImpl() const override { return showing_; }
  void exec(bool) override {
    if (showing_) {
      leave();
      return;
    }
    CVelliqorView* view = CVelliqor::getView();
    // If the mode is already on, the page owns it: showing_ stays false, the entry stays
    // unchecked, and leave() will not switch the mode off.
    if (!view->liveDesktopMode()) {
      view->setLiveDesktopMode(true, false);
      showing_ = true;
    }
    view->showLiveDesktop();
    slotUpdate();
  }

private:
  void leave() {
    if (!showing_) return;
    // Cleared before the view is told, so a page change signalled meanwhile returns at once
    // instead of leaving twice.
    showing_ = false;
    if (CVelliqorView* view = CVelliqor::getView()) view->setLiveDesktopMode(false, false);
    slotUpdate();
  }

  bool showing_ = false;  // the desktop shows because of this entry
};

// Board calibration lines a touch board's pen up with the picture. This host draws with the mouse
// or a tablet that the system has already mapped, so there is nothing to adjust: the user is told so
// rather than left wondering whether anything happened.
class CalibrateAction : public CAction {
public:
  CalibrateAction() : CAction(QStringLiteral("settings.calibrate"), QIcon(), nullptr) {}
  QString getLabelText() const override { return velliqor::hostText(QStringLiteral("Calibrate")); }
  void exec(bool) override {
    const QString text = velliqor::hostText(
        QStringLiteral("Calibration lines a touch board's pen up with the picture on the screen. No pen device that "
                       "needs calibrating is connected to this board, so there is nothing to adjust."));
    CActionUtilities::messageBox(CActionUtilities::MessageBoxInformation, CVelliqor::getGUIManager()->getMainWindow(),
                                 getLabelText(), text, QMessageBox::Ok, QMessageBox::Ok);
  }
};
}  // namespace

// The view is a widget that the main window may adopt; whichever side goes first, it goes once.
struct CVelliqorCore::ViewHolder {
  QPointer<CVelliqorView> view;
  // The QPointer is null once a parent widget has deleted the view, and deleting null does
  // nothing.
  ~ViewHolder() { delete view.data(); }
};

CVelliqorCore::CVelliqorCore(const CHostOptions& options)
    : accessoriesEnabled_(options.withSceneAccessories) {
  if (current()) qFatal("Only one host may run in a process");
  current() = this;
  // The static outlives a host, so a choice left from an earlier host in this process is dropped
  // here.
  unsavedLocale().clear();
  QCoreApplication::setOrganizationName(kOrganization);
  QCoreApplication::setApplicationName(kApplication);
  resourceFolder_ = options.resourceFolder;
  // The folder comes from the options, then the environment variable, then a path beside the
  // program: a binary in /opt/velliqor/bin gives /opt/velliqor/share/velliqor.
  if (resourceFolder_.isEmpty()) resourceFolder_ = QString::fromLocal8Bit(qgetenv("VELLIQOR_RESOURCE_DIR"));
  if (resourceFolder_.isEmpty()) {
    resourceFolder_ = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/velliqor");
  }
  CComponent::registerBuiltinPrototypes();
  gui_ = std::make_unique<CGUIManager>();
  monitors_ = std::make_unique<CMultiMonitor>();
  privileges_ = std::make_unique<CPrivilegeManager>();
  selection_ = std::make_unique<CSelectionManager>();
  recognizers_ = std::make_unique<CRecognizerManager>();
  recognizers_->registerRecognizer(makeHostRecognizer());
  imeRecognizers_ = std::make_unique<CImeRecognizerManager>();
  imeRecognizers_->registerRecognizer(makeHostImeRecognizer());
  tools_ = std::make_unique<CToolManager>();
  actions_ = std::make_unique<CActionManager>();
  view_ = std::make_unique<ViewHolder>();
  view_->view = new CVelliqorView;
  // Needs the scene of the view, so the view has to be built first.
  accessories_ = std::make_unique<CSceneAccessoryManager>(view_->view->scene());
  workspace_ = std::make_unique<CWorkspace>(options.withWhiteboardTopic);
  // The menus must be declared before registerBuiltinActions(), because addActionToMenuUnder()
  // refuses an unknown menu. That call also needs actions_ and workspace_ to exist.
  for (const char* menu : {"menu.insert", "menu.tool", "menu.accessories", "menu.view", "menu.settings"}) {
    declareMenu(QString::fromLatin1(menu));
  }
  registerBuiltinActions();
  // A filter on the application object sees the events of the other objects in its thread, so
  // dialogs need no registration.
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  CDocument* document = workspace_->getCurrentDocument();
  // The whiteboard topic is preferred, then the first topic; a document with neither leaves no
  // page chosen here.
  if (CTopic* first = document->getWhiteboardTopic() ? document->getWhiteboardTopic() : document->getTopicAt(0)) {
    workspace_->setCurrentTopicAndPage(first, -1, -1, true);
  }
}

// The order matters: documents close while the view and managers still stand, and the accessories
// go before the view whose scene they were given. current() is cleared last, so instance() still
// answers during these steps.
CVelliqorCore::~CVelliqorCore() {
  shutDownDocuments();
  accessories_.reset();
  actions_->clear();
  recognizers_->clear();
  imeRecognizers_->clear();
  view_.reset();
  unsavedLocale().clear();
  current() = nullptr;
}

CVelliqorCore* CVelliqorCore::instance() { return current(); }

// Only watches: it returns false in every case, so the dialog still gets its event. Dialogs
// embedded in another widget are skipped, and so is the time before the view exists or after it is
// gone.
bool CVelliqorCore::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide) return false;
  auto* dialog = qobject_cast<QDialog*>(watched);
  if (!dialog || !dialog->isWindow() || !view() || !view()->liveDesktopMode()) return false;
  if (type == QEvent::Show) emit CControlSignalSource::get()->signalDialogDisplayedInLiveDesktopMode();
  else emit CControlSignalSource::get()->signalDialogHiddenInLiveDesktopMode();
  return false;
}

CVelliqorView* CVelliqorCore::view() const { return view_ ? view_->view.data() : nullptr; }

// The manager is built even when accessories are switched off; callers then get null and have to
// check for it.
CSceneAccessoryManager* CVelliqorCore::sceneAccessoryManager() const {
  return accessoriesEnabled_ ? accessories_.get() : nullptr;
}

void CVelliqorCore::registerBuiltinActions() {
  actions_->registerAction(boost::shared_ptr<CAction>(new DesktopAction(*workspace_)));
  actions_->registerAction(boost::shared_ptr<CAction>(new CalibrateAction));
  // Shown by the main window in its Edit menu and on the board tools' strip.
  actions_->registerAction(boost::shared_ptr<CAction>(new CRecognizeHandwritingAction));
  actions_->registerAction(boost::shared_ptr<CAction>(new CTurnPageAction(*workspace_, -1)));
  actions_->registerAction(boost::shared_ptr<CAction>(new CTurnPageAction(*workspace_, 1)));
  addActionToMenuUnder("menu.view", "topic.desktop");
  addActionToMenuUnder("menu.view", CTurnPageAction::kPrevious);
  addActionToMenuUnder("menu.view", CTurnPageAction::kNext);
  addActionToMenuUnder("menu.settings", "settings.calibrate");
}

// Declaring a menu again keeps its entries and its place in the order.
void CVelliqorCore::declareMenu(const QString& menuId) {
  if (menus_.contains(menuId)) return;
  menus_.insert(menuId, QStringList());
  menuOrder_.append(menuId);
}

// Fails for an undeclared menu or an unregistered action, so both must come first. Adding an
// action twice keeps one entry, yet still returns true and emits menuChanged.
bool CVelliqorCore::addActionToMenuUnder(const QString& menuId, const QString& actionName) {
  if (!menus_.contains(menuId) || !actions_->getAction(actionName)) return false;
  QStringList& names = menus_[menuId];
  if (!names.contains(actionName)) names.append(actionName);
  emit menuChanged(menuId);
  return true;
}

// Null and already listed providers are ignored without a signal. The list holds plain pointers,
// so a provider has to be removed before it is destroyed.
void CVelliqorCore::addExternalDevice(IExternalDeviceProvider* provider) {
  if (!provider || devices_.contains(provider)) return;
  devices_.append(provider);
  emit externalDevicesChanged();
}

void CVelliqorCore::removeExternalDevice(IExternalDeviceProvider* provider) {
  if (devices_.removeAll(provider) > 0) emit externalDevicesChanged();
}

// The fallback is set before the signal, so a listener that asks currentLocaleSetting() already
// gets the new choice. If "de" cannot be saved, unsavedLocale() holds "de" and the result is
// false, although the language is in force; a later successful save empties it again. The warning
// comes after the signal so that it appears in the new language.
bool CVelliqorCore::setLanguage(const QString& locale) {
  const bool saved = saveUserSetting(kOrganization, kApplication, "locale", locale);
  unsavedLocale() = saved ? QString() : locale;
  CHostJournal::record("language " + locale);
  emit CControlSignalSource::get()->signalLanguageChanged(locale, false);
  if (!saved) tellLanguageUnsaved();
  return saved;
}

void CVelliqorCore::announceLanguage() {
  emit CControlSignalSource::get()->signalLanguageChanged(CLanguageManager().currentLocale(), true);
}

// An unsaved choice outranks the file, which still holds the older one. An empty result means that
// no locale is stored or that the settings cannot be used.
QString CVelliqorCore::currentLocaleSetting() {
  if (!unsavedLocale().isEmpty()) return unsavedLocale();
  if (!userSettingsUsable(kOrganization, kApplication)) return QString();
  return QSettings(kOrganization, kApplication).value("locale").toString();
}

// The destructor calls this as well, so after an earlier call closeDocument() runs a second time.
void CVelliqorCore::shutDownDocuments() {
  if (workspace_) workspace_->closeDocument();
}
