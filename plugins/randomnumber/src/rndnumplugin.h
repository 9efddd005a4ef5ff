#pragma once
// The random-number plug-in: one menu entry under Tools that opens the slot machine, a settings
// dialog for the drum count and an About box.
#include <QList>
#include <QString>

#include "velliqor/plugin.h"

class CAction;

class CRndNumPlugIn : public CAbstractPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
  Q_INTERFACES(IPlugin)
public:
  bool setUp() override;
  void tearDown() override;
  QString getID() const override { return QStringLiteral("jp.zaviravoror.slotdigits-2.2"); }
  QString getPluginName() const override { return QStringLiteral("slotdigits"); }
  QIcon getPluginIcon() const override;
  bool hasSettingsUi() const override { return true; }
  bool showSettingsUi(QWidget* parent) override;
  bool hasAbout() const override { return true; }
  bool showAbout(QWidget* parent) override;

  static QList<CAction*> m_listActions;
  // Component prototypes the plug-in would remove at tear-down; it registers none.
  static QList<QString> m_prototypeList;
};
