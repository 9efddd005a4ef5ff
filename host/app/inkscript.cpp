/*
 * Carries out the script commands that write, count, list and recognize ink on the page shown.
 * run() picks the helper by verb; a helper's findings go to standard output, and the reason why
 * ink was not written comes back in failure. Waiting is polled: isWaiting() counts the strokes
 * anew at each call and keeps only a timer between calls, and run() counts once more, which tells
 * a reached count from a lapsed wait.
 */
#include "inkscript.h"

#include <QPolygonF>
#include <cstdio>

#include "inkfile.h"

#include "velliqor/batchmodescope.h"

#include "velliqor/action.h"
#include "velliqor/component.h"
#include "velliqor/handwritingconversion.h"
#include "velliqor/inkstroke.h"
#include "velliqor/paper.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace {
constexpr qint64 kLongestWaitMs = 60000;

CPaper* shownPaper() { return CVelliqor::getView() ? CVelliqor::getView()->currentPaper() : nullptr; }

int inkStrokeCount() {
  int count = 0;
  if (CPaper* paper = shownPaper()) {
    for (const auto& component : paper->getComponents()) count += velliqor::isInkStroke(component.get()) ? 1 : 0;
  }
  return count;
}

// The count has to match exactly: with 3 wanted, a page of 4 strokes does not pass. A text that is
// no number never passes; without a page the count is 0.
bool inkCountReached(const QString& argument) {
  bool number = false;
  const int wanted = argument.toInt(&number);
  return number && inkStrokeCount() == wanted;
}

bool recognize() {
  auto* action =
      dynamic_cast<CRecognizeHandwritingAction*>(CVelliqor::getActionManager()->getAction(CRecognizeHandwritingAction::kName));
  if (!action || !CVelliqor::getActionManager()->triggerAction(CRecognizeHandwritingAction::kName)) return false;
  const QStringList candidates = action->conversion()->candidates();
  // Without candidates the line is still printed, as the bare word, and the command fails.
  std::printf("%s\n", qPrintable((QStringList(QStringLiteral("candidates")) + candidates).join('\t')));
  return !candidates.isEmpty();
}

// The file's strokes written with the handwriting pen, in one undo step; the failure otherwise.
QString addInk(const QString& path) {
  if (!shownPaper()) return QStringLiteral("no page is shown");
  const InkFile ink = readInkFile(path);
  if (!ink.failure.isEmpty()) return ink.failure;
  velliqor::InkStyle style;
  style.width = 3 * CPaper::lpPerPixel();
  style.colour = QStringLiteral("#0000c0");
  style.handwriting = true;
  // The scope spans all insertions. Only when every stroke was taken is the discard flag cleared;
  // the early return for a refused stroke leaves it as it was.
  CBatchModeScope step;
  for (const QPolygonF& points : ink.strokes) {
    if (!CVelliqor::invokeInsertCommand(velliqor::makeInkStroke(points, style), -1, -1)) return QStringLiteral("the page took no ink");
  }
  step.setDiscardFlag(false);
  return QString();
}

bool listComponents() {
  CPaper* paper = shownPaper();
  if (!paper) return false;
  for (const auto& component : paper->getComponents()) {
    QString line = QStringLiteral("component ") + component->getType();
    if (component->getType() == QLatin1String("text")) line += ' ' + component->getPropertyValue("text").toString();
    std::printf("%s\n", qPrintable(line));
  }
  return true;
}
}  // namespace

bool CInkScriptCommands::handles(const QString& verb) {
  return verb == QLatin1String("wait-ink") || verb == QLatin1String("recognize") || verb == QLatin1String("components") ||
         verb == QLatin1String("ink");
}

bool CInkScriptCommands::run(const QString& verb, const QString& argument, QString& failure) {
  if (verb == QLatin1String("wait-ink")) return inkCountReached(argument);
  if (verb == QLatin1String("recognize")) return recognize();
  if (verb == QLatin1String("ink")) {
    failure = addInk(argument);
    return failure.isEmpty();
  }
  return listComponents();
}

bool CInkScriptCommands::isWaiting(const QString& command) {
  if (command.section(' ', 0, 0) != QLatin1String("wait-ink")) return false;
  if (inkCountReached(command.section(' ', 1).trimmed())) {
    waiting_.invalidate();
    return false;
  }
  // The timer starts at the first unmet check and is invalidated on both ways out, so that the
  // next wait-ink gets its full time.
  if (!waiting_.isValid()) waiting_.start();
  if (waiting_.elapsed() < kLongestWaitMs) return true;
  waiting_.invalidate();
  return false;
}
