/*
 * Connects the tool to the host: set-up creates the menu action and registers it, tear-down hands
 * the same list back, and the settings and About windows are opened on request. The action list is
 * static, so it is shared by all instances and has to be emptied at both ends.
 */
#include "rndnumplugin.h"

#include <QIcon>

#include "aboutappwnd.h"
#include "rndnumaction.h"
#include "settingswnd.h"
#include "velliqor/component.h"
#include "velliqor/log.h"
#include "velliqor/pluginframe.h"

VELLIQOR_PLUGIN_VERIFICATION()

QList<CAction*> CRndNumPlugIn::m_listActions;
QList<QString> CRndNumPlugIn::m_prototypeList;

CAboutAppContent aboutAppContent() {
  // The "up to 7 digits" in this text has to follow kMaxDigits in slotsettings.h.
  return {makeAboutRichText(QStringLiteral(":/randomnumber.png"), QStringLiteral("randomnumber"),
                            QStringLiteral("Random Number Generator "),
                            QStringLiteral("Adds a slot machine tool, which generates up to 7 digits of random numbers. "
                                           "The generated number can be dragged and dropped to the DVK window as "
                                           "text objects."),
                            2),
          QSize(420, 210)};
}

bool CRndNumPlugIn::setUp() {
  VELLIQOR_TRACE_SCOPE("rndnumplugin", "CRndNumPlugIn::setUp");
  m_listActions.clear();
  m_listActions.append(new CRndNumAction(nullptr));
  return CPluginFrame::setUpActions(m_listActions, QStringLiteral("menu.tool"));
}

void CRndNumPlugIn::tearDown() {
  VELLIQOR_TRACE_SCOPE("rndnumplugin", "CRndNumPlugIn::tearDown");
  CPluginFrame::tearDownActions(m_listActions);
  // Cleared only after tearDownActions() has received the pointers.
  m_listActions.clear();
  for (const QString& name : m_prototypeList) CComponent::removePrototype(name);
}

QIcon CRndNumPlugIn::getPluginIcon() const { return QIcon(QStringLiteral(":/randomnumber.png")); }

bool CRndNumPlugIn::showSettingsUi(QWidget* parent) {
  auto* dialog = new CSettingsWnd(parent);
  // Closing only hides the dialog; it goes with its parent, or when closed if it has none.
  if (!parent) dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  // show() does not wait for the user, so true means the dialog was opened, not that a setting was
  // accepted.
  return true;
}

bool CRndNumPlugIn::showAbout(QWidget* parent) { return showAboutAppWnd(parent); }
