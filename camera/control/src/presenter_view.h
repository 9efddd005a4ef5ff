#pragma once
// The control's window: the control draws itself into it.
#include "windowed_object.h"

class CZM_ZozivoravIvuCtrl;

class CZM_ZozivoravIvuView : public ObjectWindow {
  Q_OBJECT

 public:
  CZM_ZozivoravIvuView(CZM_ZozivoravIvuCtrl& control, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CZM_ZozivoravIvuCtrl& control_;
};
