#pragma once
// Conversion of handwritten ink into text: the strokes go to the active handwriting recognizer
// (one point vector per stroke, page coordinates, in writing order); its candidates, best first,
// are offered beside the ink; the one picked replaces the strokes it reads by a text component in one
// undo step (ink it leaves unread stays as plain ink), and Escape keeps the ink.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "velliqor/action.h"

class CCandidatePopup;
class CComponent;
class CPaper;
class CRecognizer;

class CHandwritingConversion : public QObject {
  Q_OBJECT
public:
  enum Outcome { Offered, NoInk, NoRecognizer, NotRecognized };

  CHandwritingConversion();
  ~CHandwritingConversion() override;

  // The strokes to convert, in writing order: the selected ink strokes of the page, else those
  // written with the handwriting pen.
  static QList<CComponent*> strokesToConvert(const CPaper& paper);

  // Recognises the strokes of the shown page and offers the candidates; tells the user when there
  // is nothing to offer.
  Outcome start();
  QStringList candidates() const { return candidates_; }
  // The open list of candidates (null once answered).
  CCandidatePopup* popup() const;
  // Replaces the strokes the candidate reads by its text; false when there is no such candidate or the strokes
  // have gone meanwhile.
  bool choose(int index);
  // Keeps the ink as ink.
  void keepInk();

private:
  // The strokes (by id) the recognizer's candidate reads: all of them unless it tells.
  QList<qint64> strokesRead(CRecognizer* recognizer, int candidate) const;
  void closePopup();

  QList<qint64> strokeIds_;
  QStringList candidates_;
  QList<QList<qint64>> readIds_;  // per candidate, the strokes it reads
  std::unique_ptr<CCandidatePopup> popup_;
};

// The menu entry and toolbar button that start a conversion ("tool.recognizehandwriting").
class CRecognizeHandwritingAction : public CAction {
  Q_OBJECT
public:
  static const char kName[];

  CRecognizeHandwritingAction();
  ~CRecognizeHandwritingAction() override;
  QString getLabelText() const override;
  void exec(bool checked) override;
  // The last conversion started (null before the first).
  CHandwritingConversion* conversion() const { return conversion_.get(); }

private:
  std::unique_ptr<CHandwritingConversion> conversion_;
};
