/*
 * Declares the class that the host's plug-in loader finds through Qt's metadata and uses through
 * IPlugin. Settings and help are reported as absent, while the icon, About and the action's
 * registration are implemented in the source file.
 */
#pragma once
// The companion-launcher plug-in: one action under the host's Tools menu.
#include <QList>

#include "velliqor/plugin.h"

class CAction;

class CSideLauncher : public CAbstractPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
  Q_INTERFACES(IPlugin)
public:
  bool setUp() override;
  void tearDown() override;
  QString getID() const override { return QStringLiteral("jp.zaviravoror.sidelauncher-2.3"); }
  QString getPluginName() const override { return QStringLiteral("Dravelin QM-R5"); }
  QIcon getPluginIcon() const override;
  bool hasSettingsUi() const override { return false; }
  bool showSettingsUi(QWidget*) override { return false; }
  bool hasAbout() const override { return true; }
  bool showAbout(QWidget* parent) override;
  bool hasHelp() const override { return false; }
  bool showHelp(QWidget*) override { return true; }

  // Static, hence shared by all instances: setUp fills it and tearDown reads it.
  static QList<CAction*> m_listActions;
};
