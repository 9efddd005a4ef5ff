/*
 * Gives the host a plug-in whose actions each use a different part of it: inserting a component, a
 * message box, a request between processes that fails, and a page type of the plug-in's own.
 * setUp() fills the static action list and registers it with the common frame,
 * retranslatePluginUi() reads its first entry, and tearDown() hands the same list back. What the
 * actions leave behind is seen on the page or on screen, while language changes and the end of a
 * page are written to the host's journal.
 */
#include "hosttestplugin.h"

#include "aboutappwnd.h"
#include "velliqor/component.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/gui.h"
#include "velliqor/journal.h"
#include "velliqor/messagebox.h"
#include "velliqor/document.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"
#include "wox/exception.h"
#include "wox/interproc_listener.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"

VELLIQOR_PLUGIN_VERIFICATION()

QList<CAction*> CHostTestPlugIn::m_listActions;

CAboutAppContent aboutAppContent() {
  return {makeAboutRichText(":/hosttest.png", "hosttest", "Host Test ", "Exercises the host.", 2), QSize(420, 210)};
}

bool CHostTestPlugIn::setUp() {
  // The list is static and outlives a plug-in object, so without this a second setUp() would
  // append four new actions behind the old ones.
  m_listActions.clear();
  // The stamp action has to stay first, because retranslatePluginUi() takes the list's first entry
  // for it.
  m_listActions.append(new CStampAction(nullptr));
  m_listActions.append(new CGreetAction(nullptr));
  m_listActions.append(new CFailingRequestAction(nullptr));
  m_listActions.append(new CPageAction(nullptr));
  const bool registered = CPluginFrame::setUpActions(m_listActions, QStringLiteral("menu.tool"));
  // The actions are set up first: getActionName() gives the device the id "hosttest.stamp", which
  // belongs to one of them. The device is added even when registering failed, and only the result
  // of registering is returned.
  CVelliqor::addExternalDeviceIntoWorkspace(this);
  return registered;
}

QPixmap CHostTestPlugIn::getIcon() const {
  return QPixmap(CVelliqor::getResourceFilePath("builtingui/workspace/documentcamera.png"));
}

void CHostTestPlugIn::tearDown() { CPluginFrame::tearDownActions(m_listActions); }

bool CHostTestPlugIn::showAbout(QWidget* parent) { return showAboutAppWnd(parent); }

void CHostTestPlugIn::retranslatePluginUi(const QString& locale, bool initial) {
  // The label the action shows by now tells whether its translator reloaded first.
  QAction* stamp = m_listActions.isEmpty() ? nullptr : m_listActions.first();
  // The flag is written as 1 or 0, so a later change to Japanese could read "retranslatePluginUi
  // ja 0" followed by the label. With an empty list the label is empty.
  CHostJournal::record(QStringLiteral("retranslatePluginUi %1 %2 %3").arg(locale).arg(initial).arg(stamp ? stamp->text() : ""));
}

CStampAction::CStampAction(QObject* parent)
    : CAction(QStringLiteral("hosttest.stamp"), QIcon(), parent),
      translation_(QStringLiteral("jp.zaviravoror.hosttest-1.0"), QStringLiteral("hosttest_")) {
  // This form of connect looks the slot up by its text at run time, so the name must match the
  // header's spelling, double t included. The slot takes fewer arguments than the signal, which Qt
  // allows.
  connect(CControlSignalSource::get(), SIGNAL(signalLanguageChanged(QString, bool)), this,
          SLOT(slottLanguageChanged()));
  // Called once by hand, so the translation is loaded without waiting for a first language change.
  slottLanguageChanged();
}

void CStampAction::slottLanguageChanged() { translation_.reload(); }

void CStampAction::exec(bool) {
  boost::shared_ptr<CComponent> text = CComponent::create(QStringLiteral("text"));
  // Translated when the action runs, so the text follows the language loaded at that moment.
  text->setPropertyValue("text", tr("stamp"));
  text->setPropertyValue("position", QPointF(500, 500));
  text->setPropertyValue("boundingrect", QRectF(0, 0, 400, 100));
  CVelliqor::invokeInsertCommand(text, -1, -1);
}

CGreetAction::CGreetAction(QObject* parent) : CAction(QStringLiteral("hosttest.greet"), QIcon(), parent) {}

void CGreetAction::exec(bool) {
  CSimpleMessageBox box(tr("Host Test"), tr("Hello"), QMessageBox::Information, QMessageBox::Ok | QMessageBox::Default,
                        0, 0, CTopLevelWidgetParentHelper::get()->getCurrentParent(), Qt::Dialog);
  box.exec();
}

CFailingRequestAction::CFailingRequestAction(QObject* parent)
    : CAction(QStringLiteral("hosttest.failingrequest"), QIcon(), parent) {}

void CFailingRequestAction::exec(bool) {
  // The listener is declared before the receiver and so destroyed after it; the receiver holds a
  // pointer to it.
  struct Refusing : wox::InterProcMsgListener {
    void onRequest(const std::vector<char>&, std::vector<char>&, unsigned) override {
      throw wox::LogicError(WOX_LOCATED("request refused"));
    }
  } listener;
  wox::InterProcMsgReceiver receiver("hosttest", "failing", true);
  // When the receiver does not start, nothing is sent and no error box appears.
  if (!receiver.start(nullptr, nullptr, &listener)) return;
  std::vector<char> reply;
  wox::InterProcMsgSender("hosttest", "failing", 16).request({'q'}, reply, 10000);
}

CHostTestPage::CHostTestPage() : CTopic(QStringLiteral("Test page")) { appendNewPaper(); }

CHostTestPage::~CHostTestPage() { CHostJournal::record(QStringLiteral("~CHostTestPage")); }

void CHostTestPage::leaveTopic() { CHostJournal::record(QStringLiteral("CHostTestPage::leaveTopic")); }

CPageAction::CPageAction(QObject* parent) : CAction(QStringLiteral("hosttest.page"), QIcon(), parent) {}

void CPageAction::exec(bool) {
  // This pointer keeps the page alive until the end of the function, so the raw pointer passed
  // below stays valid. The page joins the document before it is made the current one.
  const boost::shared_ptr<CTopic> page(new CHostTestPage);
  CVelliqor::getWorkspace()->getCurrentDocument()->addTopic(page);
  CVelliqor::getWorkspace()->setCurrentTopicAndPage(page.get(), -1, -1, true);
}
