/*
 * Opens a document camera as a page of the current document. exec settles on a device, asking the
 * user only when there are several, and showDevice reuses the page that document already has for
 * it or adds one, then makes it current. If that throws, showDevice removes a page it added, goes
 * back to the earlier topic and tells the user. A process-wide flag is up while the page is being
 * shown, so that reportOpenFailure only logs and the user gets one message.
 */
#include "zamoopenaction.h"

#include <QIcon>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include "devicelist.h"
#include "packagepaths.h"
#include "selectvideosourcedialog.h"
#include "topiczamoohc.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/document.h"
#include "velliqor/gui.h"
#include "velliqor/log.h"
#include "velliqor/messagebox.h"
#include "velliqor/paper.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"

namespace {

const char kTrace[] = "zamoactions";
const char kDevicePrefix[] = "@Zamo";

// Set while the open action shows a page: it reports a failure itself.
bool& actionIsShowing() {
  static bool value = false;
  return value;
}

// The topic of the current document with that id; null when it has gone.
CTopic* topicWithId(qint64 id) {
  // Works on the document that is current at the time of the call, which may differ from the one
  // where the id was noted. The pointer is not owned.
  CWorkspace* workspace = CVelliqor::getWorkspace();
  CDocument* document = workspace ? workspace->getCurrentDocument() : nullptr;
  for (int i = 0; document && i < document->getTopicCount(); ++i) {
    if (document->getTopicAt(i)->getID() == id) return document->getTopicAt(i);
  }
  return nullptr;
}

}  // namespace

CZamoOhcOpenAction::CZamoOhcOpenAction(QObject* parent)
    : CAction(QStringLiteral("zamo.open"), QIcon(QStringLiteral(":images/zamodevice.png")), parent),
      m_translation(QLatin1String(zamopaths::kPackageFolder), QStringLiteral("zamotopicplugin_")) {
  // The device lookup already runs during construction, so the action starts out enabled only when
  // a camera is found.
  setEnabled(CZamoOhcOpenAction::isEnabledImpl());
  connect(CControlSignalSource::get(), &CControlSignalSource::signalLanguageChanged, this,
          &CZamoOhcOpenAction::slottLanguageChanged);
  // The signal comes only when the language changes, so the first translation is loaded by hand.
  slottLanguageChanged();
}

CZamoOhcOpenAction::~CZamoOhcOpenAction() = default;

void CZamoOhcOpenAction::slottLanguageChanged() { m_translation.reload(); }

QString CZamoOhcOpenAction::getLabelText() const { return tr("Zamo Device"); }

bool CZamoOhcOpenAction::isAvailable() const {
  const CTopic* topic = CVelliqor::getWorkspace()->getCurrentTopic();
  return topic && topic->typeName().compare(QLatin1String("powerpoint"), Qt::CaseInsensitive) != 0;
}

// Looks the devices up anew on each call; a failed lookup counts as no device.
bool CZamoOhcOpenAction::isEnabledImpl() const {
  VELLIQOR_TRACE_SCOPE(kTrace, "CZamoOhcOpenAction::isEnabledImpl");
  DeviceList devices;
  return lookUpDevices(devices) == 0 && !devices.empty();
}

// Has slotUpdate run whenever some action is triggered, on top of the base class's connections.
// disconnectSignals must undo the same pair.
void CZamoOhcOpenAction::connectSignals() const {
  VELLIQOR_TRACE_SCOPE(kTrace, "CZamoOhcOpenAction::connectSignals");
  connect(CControlSignalSource::get(), &CControlSignalSource::signalActionTriggered, this, &CAction::slotUpdate);
  CAction::connectSignals();
}

void CZamoOhcOpenAction::disconnectSignals() const {
  VELLIQOR_TRACE_SCOPE(kTrace, "CZamoOhcOpenAction::disconnectSignals");
  disconnect(CControlSignalSource::get(), &CControlSignalSource::signalActionTriggered, this, &CAction::slotUpdate);
  CAction::disconnectSignals();
}

// An empty string means there is nothing to open, whether the lookup failed, no device was found
// or the user cancelled.
QString CZamoOhcOpenAction::chooseDevice() const {
  DeviceList devices;
  if (lookUpDevices(devices) != 0 || devices.empty()) return QString();
  if (devices.size() == 1) return QString::fromStdU16String(devices.front().deviceId);
  // Declared before the dialog, so it is released only after the dialog has been destroyed.
  const CModalBlock block;
  CSelectVideoSourceDialog dialog(devices, CTopLevelWidgetParentHelper::get()->getCurrentParent());
  if (dialog.exec() == QDialog::Rejected) return QString();
  const int index = dialog.currentIndex();
  // With three devices only 0 to 2 pass; a negative index means nothing was selected.
  if (index < 0 || static_cast<std::size_t>(index) >= devices.size()) return QString();
  const QString device = QString::fromStdU16String(devices[static_cast<std::size_t>(index)].deviceId);
  // The 5 is the length of the prefix and must change with it. Case counts: "@Zamo1" passes,
  // "@zamo1" does not.
  return device.left(5) == QLatin1String(kDevicePrefix) ? device : QString();
}

void CZamoOhcOpenAction::exec(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CZamoOhcOpenAction::exec");
  const QString device = chooseDevice();
  if (device.isEmpty()) return;
  // Looked up after the dialog, whose event loop may have let the document change. showDevice uses
  // both without checking them again.
  CWorkspace* workspace = CVelliqor::getWorkspace();
  if (!workspace || !workspace->getCurrentDocument()) return;
  showDevice(device);
}

void CZamoOhcOpenAction::showDevice(const QString& deviceName) {
  // The page's start-up serves the host's events: a second open meanwhile is refused.
  if (actionIsShowing()) return;
  CWorkspace* workspace = CVelliqor::getWorkspace();
  CDocument* document = workspace->getCurrentDocument();
  const CTopic* previousTopic = workspace->getCurrentTopic();
  // Ids are kept instead of pointers, because the topic or paper may be deleted while the camera
  // page starts.
  const qint64 previousTopicId = previousTopic ? previousTopic->getID() : -1;
  CPaper* previousPaper = workspace->getCurrentPaper();
  const qint64 previousPaperId = previousPaper ? previousPaper->getID() : -1;
  CTopicZamoOhc* shown = nullptr;
  for (int i = 0; i < document->getTopicCount() && !shown; ++i) {
    CTopic* topic = document->getTopicAt(i);
    auto* camera = dynamic_cast<CTopicZamoOhc*>(topic);
    if (topic && topic->typeName() == QLatin1String("ZAMO OHC") && camera && camera->getDeviceName() == deviceName)
      shown = camera;
  }
  const bool created = !shown;
  if (created) {
    shown = new CTopicZamoOhc(deviceName);
    // The document's shared pointer owns the page from here on; shown is only a plain view of it
    // and must not be deleted.
    document->addTopic(boost::shared_ptr<CTopic>(shown));
  }
  // Whatever the user closed while the page opened is looked up again afterwards, never assumed.
  const QPointer<CTopicZamoOhc> page(shown);
  try {
    // The flag falls back when the try block is left, by an exception too, so it is already down
    // when the failure is handled below.
    const QScopedValueRollback<bool> showing(actionIsShowing(), true);
    workspace->setCurrentTopicAndPage(shown, -1, -1, true);
    return;
  } catch (...) {
  }
  // Closed by the user meanwhile: nothing failed that the user should hear of.
  if (!page) return;
  // The camera could not be opened: the document is left as it was and the user is told.
  workspace = CVelliqor::getWorkspace();
  document = workspace ? workspace->getCurrentDocument() : nullptr;
  // Stays -1 when no document is left; nothing is deleted then.
  const int index = document ? document->getTopicIndex(page) : -1;
  // A page that was in the document before this call is kept even though it failed to open.
  if (created && index >= 0) workspace->deleteTopic(index);
  CTopic* previous = topicWithId(previousTopicId);
  // Skipped when the camera page itself was current before, since selecting it again would repeat
  // the failed start.
  if (previous && previous != page) workspace->setCurrentTopicAndPage(previous, previousPaperId, -1, true);
  showOpenFailure();
}

// The reason goes to the log only; the user sees a fixed text.
void CZamoOhcOpenAction::reportOpenFailure(const QString& reason) {
  CLogSystem::write(QStringLiteral("ERROR"), QStringLiteral("Cannot open the camera page: %1").arg(reason));
  if (actionIsShowing()) return;
  // The message box waits for the next turn of the event loop, so it does not open inside the call
  // that reported the failure.
  QTimer::singleShot(0, [] { showOpenFailure(); });
}

void CZamoOhcOpenAction::showOpenFailure() {
  CActionUtilities::messageBox(0, CTopLevelWidgetParentHelper::get()->getCurrentParent(),
                               QStringLiteral("Dravelin Software"),
                               tr("Cannot open zamo device. Please make sure it is connected."), QMessageBox::Ok,
                               QMessageBox::Ok);
}
