/*
 * Turns pages backward or forward by action and words the page number. The sign of the step given
 * to CTurnPageAction picks its id, shortcut and label, while the workspace decides whether there
 * is a page to turn to. Each change of the current page triggers slotUpdate.
 */
#include "velliqor/pageturn.h"

#include <QKeySequence>

#include "velliqor/hosttext.h"
#include "velliqor/paper.h"
#include "velliqor/topic.h"
#include "velliqor/workspace.h"

const char CTurnPageAction::kPrevious[] = "page.previous";
const char CTurnPageAction::kNext[] = "page.next";

CTurnPageAction::CTurnPageAction(CWorkspace& workspace, int step)
    : CAction(QLatin1String(step < 0 ? kPrevious : kNext), QIcon(), nullptr), workspace_(workspace), step_(step) {
  setShortcut(QKeySequence(step < 0 ? Qt::Key_PageUp : Qt::Key_PageDown));
  connect(&workspace, &CWorkspace::currentPageChanged, this, &CAction::slotUpdate);
}

QString CTurnPageAction::getLabelText() const {
  return velliqor::hostText(step_ < 0 ? QStringLiteral("Previous page") : QStringLiteral("Next page"));
}

bool CTurnPageAction::isEnabledImpl() const { return workspace_.pageAfter(step_) != nullptr; }

void CTurnPageAction::exec(bool) { workspace_.turnPage(step_); }

QString pageNumberText(const CWorkspace& workspace) {
  CTopic* topic = workspace.getCurrentTopic();
  CPaper* paper = workspace.getCurrentPaper();
  if (!topic || !paper) return QString();
  // The index counts from 0: index 2 among 5 pages reads "page 3 of 5".
  const int number = topic->getPaperIndex(paper->getID()) + 1;
  const int count = topic->getPaperCount();
  return velliqor::hostText(QStringLiteral("page %1 of %2")).arg(number).arg(count);
}
