/*
 * Turns ink strokes on the shown page into a text component. start() gathers the strokes, has the
 * active recognizer read them and offers its candidates in a popup beside the ink. The popup's
 * answer leads either to choose(), which swaps the strokes for text in one undo step, or to
 * keepInk(), which leaves them as plain ink. Between the two steps strokes are remembered by id,
 * and candidates_ and readIds_ run in parallel, one list of stroke ids per candidate.
 */
#include "velliqor/handwritingconversion.h"

#include <QGraphicsItem>
#include <QMimeData>

#include "commands.h"
#include "velliqor/batchmodescope.h"
#include "velliqor/candidatepopup.h"
#include "velliqor/component.h"
#include "velliqor/core.h"
#include "velliqor/gui.h"
#include "velliqor/hosttext.h"
#include "velliqor/inkstroke.h"
#include "velliqor/messagebox.h"
#include "velliqor/paper.h"
#include "velliqor/recognizer.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace {
QString caption() { return velliqor::hostText(QStringLiteral("Handwriting Recognition")); }

void tellUser(const QString& english) {
  const QString text = velliqor::hostText(english);
  CGUIManager* gui = CVelliqor::getGUIManager();
  CActionUtilities::messageBox(CActionUtilities::MessageBoxInformation, gui ? gui->getMainWindow() : nullptr,
                               caption(), text, QMessageBox::Ok, QMessageBox::Ok);
}

CPaper* shownPaper() {
  CVelliqorView* view = CVelliqor::getView();
  return view ? view->currentPaper() : nullptr;
}

QRectF inkRect(const QList<CComponent*>& strokes) {
  QRectF rect;
  for (CComponent* stroke : strokes) rect = rect.united(stroke->graphicsItem()->sceneBoundingRect());
  return rect;
}

// Text of about the ink's height and in its colour, its top left where the ink began: each of its
// lines takes its share of the height.
boost::shared_ptr<CComponent> makeText(const QString& text, const QList<CComponent*>& strokes) {
  const QRectF ink = inkRect(strokes);
  const int lineCount = text.count(QLatin1String("\r\n")) + 1;
  // The ink height is turned from page units into pixels, cut to 80 percent and shared among the
  // lines: ink 200 pixels high with two lines gives 200 * 0.8 / 2 = 80 pixels a line. The bounds
  // keep tiny or huge ink between 12 and 400.
  const double pixels = qBound(12.0, ink.height() / CPaper::lpPerPixel() * 0.8 / lineCount, 400.0);
  // Escaping comes before the line breaks are put in, otherwise the break tags would be escaped
  // too and show as text.
  QString lines = text.toHtmlEscaped();
  lines.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
  const QString colour = strokes.first()->getPropertyValue("pencolor").toString().toHtmlEscaped();
  QMimeData html;
  html.setHtml(QStringLiteral("<span style=\"font-size:%1px; color:%2\">%3</span>")
                   .arg(qRound(pixels))
                   .arg(colour, lines));
  return makeTextComponentFromMime(&html, ink.topLeft());
}
}  // namespace

CHandwritingConversion::CHandwritingConversion() = default;

CHandwritingConversion::~CHandwritingConversion() = default;

QList<CComponent*> CHandwritingConversion::strokesToConvert(const CPaper& paper) {
  QList<CComponent*> selected;
  QList<CComponent*> handwritten;
  for (const boost::shared_ptr<CComponent>& component : paper.getComponents()) {
    if (!velliqor::isInkStroke(component.get())) continue;
    if (component->graphicsItem()->isSelected()) selected.append(component.get());
    if (component->getPropertyValue("handwriting").toBool()) handwritten.append(component.get());
  }
  // A selection wins: strokes marked as handwriting are taken when no ink is selected.
  return selected.isEmpty() ? handwritten : selected;
}

CHandwritingConversion::Outcome CHandwritingConversion::start() {
  CPaper* paper = shownPaper();
  const QList<CComponent*> strokes = paper ? strokesToConvert(*paper) : QList<CComponent*>();
  if (strokes.isEmpty()) {
    tellUser(QStringLiteral("Select the ink to recognize, or write it with the handwriting pen."));
    return NoInk;
  }
  QList<QVector<QPointF>> ink;
  for (CComponent* stroke : strokes) {
    // Both lists grow in the same order, so an index the recognizer reports into ink is also an
    // index into strokeIds_. The ids are appended without clearing, so start() relies on a fresh
    // object, which exec() supplies each time.
    strokeIds_.append(stroke->getID());
    ink.append(velliqor::inkStrokePoints(*stroke));
  }
  CRecognizer* recognizer = CVelliqor::getRecognizerManager()->getActiveRecognizer();
  candidates_ = recognizer ? recognizer->recognize(ink) : QStringList();
  // The cut comes before the loop below, so readIds_ gets exactly one entry per candidate on
  // offer.
  candidates_ = candidates_.mid(0, CCandidatePopup::kMaximumCandidates);
  readIds_.clear();
  for (int i = 0; i < candidates_.size(); ++i) readIds_.append(strokesRead(recognizer, i));
  if (candidates_.isEmpty()) {
    const bool ownRecognizer = !recognizer || isHostRecognizer(recognizer);
    tellUser(ownRecognizer ? QStringLiteral("No handwriting recognizer is available.")
                           : QStringLiteral("The handwriting could not be recognized."));
    return ownRecognizer ? NoRecognizer : NotRecognized;
  }
  popup_ = std::make_unique<CCandidatePopup>(candidates_);
  connect(popup_.get(), &CCandidatePopup::chosen, this, [this](int index) { choose(index); });
  connect(popup_.get(), &CCandidatePopup::dismissed, this, &CHandwritingConversion::keepInk);
  CVelliqorView* view = CVelliqor::getView();
  const QRect onView = view->mapFromScene(inkRect(strokes)).boundingRect();
  popup_->showBeside(QRect(view->viewport()->mapToGlobal(onView.topLeft()), onView.size()));
  return Offered;
}

QList<qint64> CHandwritingConversion::strokesRead(CRecognizer* recognizer, int candidate) const {
  const auto* known = dynamic_cast<const CRecognizedStrokes*>(recognizer);
  QVector<int> indices;
  // A recognizer that cannot tell which strokes a candidate covers is taken to have read them all,
  // and so is one whose indices are all out of range. With five strokes, indices 0, 2 and 7 give
  // the ids of the first and third.
  if (!known || !known->strokesRead(candidate, &indices)) return strokeIds_;
  QList<qint64> ids;
  for (int index : indices) {
    if (index >= 0 && index < strokeIds_.size()) ids.append(strokeIds_[index]);
  }
  return ids.isEmpty() ? strokeIds_ : ids;
}

CCandidatePopup* CHandwritingConversion::popup() const {
  return popup_ && popup_->isVisible() ? popup_.get() : nullptr;
}

void CHandwritingConversion::closePopup() {
  if (!popup_) return;
  // The connections are cut before hiding, so that a signal sent by the popup as it closes cannot
  // run keepInk() in the middle of a choice.
  popup_->disconnect(this);
  popup_->hide();
}

bool CHandwritingConversion::choose(int index) {
  closePopup();
  CPaper* paper = shownPaper();
  if (index < 0 || index >= candidates_.size() || !paper) return false;
  const QList<qint64>& read = readIds_[index];
  QList<CComponent*> strokes;
  // Every stroke is looked up again by id before anything changes, so one that has gone ends the
  // choice with the page untouched.
  for (qint64 id : read) {
    CComponent* stroke = paper->getComponent(id);
    if (!stroke) return false;
    strokes.append(stroke);
  }
  boost::shared_ptr<CComponent> text = makeText(candidates_[index], strokes);
  if (!text) return false;
  CBatchModeScope step;
  velliqor::nameBatch(QStringLiteral("Convert Handwriting"));
  for (qint64 id : read) CVelliqor::invokeRemoveCommand(id);
  if (!CVelliqor::invokeInsertCommand(text, -1, -1)) return false;  // the scope rolls the removals back
  // What the candidate left unread stays where it was, as plain ink, in the same step.
  for (qint64 id : strokeIds_) {
    if (!read.contains(id)) CVelliqor::invokeUpdatePropertyCommand(id, QStringLiteral("handwriting"), false);
  }
  // Until this line the scope discards its work on leaving, so it must stay after the last
  // command.
  step.setDiscardFlag(false);
  strokeIds_.clear();
  return true;
}

void CHandwritingConversion::keepInk() {
  // Kept ink is plain ink: the next conversion does not take it again unless it is selected.
  closePopup();
  CPaper* paper = shownPaper();
  for (qint64 id : strokeIds_) {
    if (CComponent* stroke = paper ? paper->getComponent(id) : nullptr) stroke->setPropertyValue("handwriting", false);
  }
  strokeIds_.clear();
}

const char CRecognizeHandwritingAction::kName[] = "tool.recognizehandwriting";

CRecognizeHandwritingAction::CRecognizeHandwritingAction() : CAction(QLatin1String(kName), QIcon(), nullptr) {}

CRecognizeHandwritingAction::~CRecognizeHandwritingAction() = default;

QString CRecognizeHandwritingAction::getLabelText() const {
  return velliqor::hostText(QStringLiteral("Recognize Handwriting"));
}

void CRecognizeHandwritingAction::exec(bool) {
  // Held in a member so that the popup can still signal it once this call returns; running the
  // action again replaces it, and the old popup goes with it.
  conversion_ = std::make_unique<CHandwritingConversion>();
  conversion_->start();
}
