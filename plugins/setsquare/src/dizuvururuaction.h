#pragma once
// The menu entry that puts one more set square on the page.
#include "velliqor/action.h"

class CDizuvururuAction : public CSceneAccessoryAction {
  Q_OBJECT
public:
  explicit CDizuvururuAction(QObject* parent);
  // Not on the live desktop, and only while the host lets one more set square be placed.
  bool isAvailable() const override;
  QString getLabelText() const override;
};
