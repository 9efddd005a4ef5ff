#pragma once
// The small list of recognition candidates shown next to the ink, best first and numbered 1 to 9.
// A click, a digit key or Enter (the highlighted one, at first the best) picks one; Escape or a
// click elsewhere closes it without a choice.
#include <QListWidget>
#include <QRect>
#include <QStringList>

class CCandidatePopup : public QListWidget {
  Q_OBJECT
public:
  static constexpr int kMaximumCandidates = 9;

  explicit CCandidatePopup(const QStringList& candidates);
  // Shows the list beside the rectangle (global coordinates): to its right, else to its left, on
  // the screen that holds it.
  void showBeside(const QRect& globalRect);

signals:
  void chosen(int index);
  void dismissed();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void choose(int index);

  bool answered_ = false;
};
