#pragma once
// The control's property page. It binds no property: the control keeps none.
#include "windowed_object.h"

// The page object, made by its class factory.
class CZM_ZozivoravIvuPropPage final : public WindowedObject {
 public:
  explicit CZM_ZozivoravIvuPropPage(com::ModuleCounter& module);
  HRESULT CreateControlWindow(QWidget* parent, QWidget** window) override;

 private:
  ~CZM_ZozivoravIvuPropPage() override = default;
};

// The page as a window: caption "全般", 250 by 62 dialog units, one placeholder text, no input.
class CZM_ZozivoravIvuPropPageDialog : public ObjectWindow {
  Q_OBJECT

 public:
  CZM_ZozivoravIvuPropPageDialog(CZM_ZozivoravIvuPropPage& page, QWidget* parent);
};
