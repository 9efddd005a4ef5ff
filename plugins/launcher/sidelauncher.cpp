/*
 * Connects the plug-in to the host. setUp creates the action and registers it through CPluginFrame
 * under menu.tool, and tearDown passes the same static list back.
 */
#include "sidelauncher.h"

#include "aboutappwnd.h"
#include "clickeraction.h"
#include "velliqor/pluginframe.h"

VELLIQOR_PLUGIN_VERIFICATION()

QList<CAction*> CSideLauncher::m_listActions;

CAboutAppContent aboutAppContent() {
  return {makeAboutRichText(QStringLiteral(":/res/clickericon.ico"), QStringLiteral("Dravelin QM-R5 Lancher"),
                            QStringLiteral("Dravelin QM-R5 Launcher "), QString(), 0),
          QSize(420, 190)};
}

bool CSideLauncher::setUp() {
  // Drops pointers left by an earlier setUp without deleting the actions, so a repeated setUp
  // registers one action, not two.
  m_listActions.clear();
  m_listActions.append(new CClickerAction(nullptr));
  return CPluginFrame::setUpActions(m_listActions, QStringLiteral("menu.tool"));
}

void CSideLauncher::tearDown() { CPluginFrame::tearDownActions(m_listActions); }

QIcon CSideLauncher::getPluginIcon() const { return QIcon(QStringLiteral(":/res/clickericon.ico")); }

bool CSideLauncher::showAbout(QWidget* parent) { return showAboutAppWnd(parent); }
