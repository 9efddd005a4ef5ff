#pragma once
// Turning the pages of the topic shown: previous and next page (View menu, Page Up and Page Down,
// the board tools' strip) and the "page n of m" the window shows.
#include <QString>

#include "velliqor/action.h"

class CWorkspace;

class CTurnPageAction : public CAction {
  Q_OBJECT
public:
  static const char kPrevious[];
  static const char kNext[];

  // step -1: the previous page; 1: the next one.
  CTurnPageAction(CWorkspace& workspace, int step);
  QString getLabelText() const override;
  bool isEnabledImpl() const override;
  void exec(bool checked) override;

private:
  CWorkspace& workspace_;
  int step_;
};

// "page n of m" of the page shown, in the user-interface language; empty while none is shown.
QString pageNumberText(const CWorkspace& workspace);
