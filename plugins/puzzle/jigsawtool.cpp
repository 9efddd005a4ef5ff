/*
 * Registers the puzzle action with the host and passes language changes on to its windows. setUp
 * creates the action, which from then on opens and tracks the windows. On a language change
 * retranslatePluginUi looks the action up in the host and retitles the windows it lists.
 */
#include "jigsawtool.h"

#include "aboutappwnd.h"
#include "puzzleaction.h"
#include "puzzlewindow.h"
#include "velliqor/action.h"
#include "velliqor/pluginframe.h"
#include "velliqor/velliqor.h"

VELLIQOR_PLUGIN_VERIFICATION()

QList<CAction*> CJigsawTool::m_listActions;

CAboutAppContent aboutAppContent() {
  return {makeAboutRichText(QStringLiteral(":/images/puzzle.png"), QStringLiteral("puzzle"),
                            QStringLiteral("Picture Puzzle "),
                            QStringLiteral("Generates a 25 piece puzzle of the page displayed. The pieces can be "
                                           "dragged and dropped to its appropriate positions, to complete the puzzle. "),
                            2),
          QSize(420, 210)};
}

bool CJigsawTool::setUp() {
  // Only the pointers are dropped, not the actions, so a repeated setUp does not register an old
  // action again.
  m_listActions.clear();
  m_listActions.append(new CPuzzleAction(nullptr));
  return CPluginFrame::setUpActions(m_listActions, QStringLiteral("menu.tool"));
}

void CJigsawTool::tearDown() { CPluginFrame::tearDownActions(m_listActions); }

QIcon CJigsawTool::getPluginIcon() const { return QIcon(QStringLiteral(":/images/puzzle.png")); }

bool CJigsawTool::showAbout(QWidget* parent) { return showAboutAppWnd(parent); }

void CJigsawTool::retranslatePluginUi(const QString&, bool) {
  // An empty list means setUp has not run, so there is no action to look for.
  if (m_listActions.isEmpty()) return;
  // After tearDown the host may have destroyed the action that the list still names, so the
  // action is taken from the host, which holds it while it lives.
  auto* action = qobject_cast<CPuzzleAction*>(CVelliqor::getActionManager()->getAction(QStringLiteral("jigsawtool")));
  // Null when the host has no action of that ID or it is of another class. The ID has to stay
  // equal to the one CPuzzleAction passes to its base.
  if (!action) return;
  // The cast holds because CPuzzleAction::exec adds nothing but PuzzleWindow objects to the list.
  for (QWidget* window : action->openWindows()) static_cast<PuzzleWindow*>(window)->retitle();
}
