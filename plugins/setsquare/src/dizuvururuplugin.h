#pragma once
// The set-square plug-in: registers the menu action and the scene accessory, and removes them.
#include "velliqor/plugin.h"

class CDizuvururuPlugIn : public CAbstractPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
  Q_INTERFACES(IPlugin)
public:
  CDizuvururuPlugIn() = default;
  // True exactly when the host took the action; the menu entry and the accessory are requested
  // whatever it answered.
  bool setUp() override;
  void tearDown() override;
  QString getID() const override;
  QString getPluginName() const override;
};
