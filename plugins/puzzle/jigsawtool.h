#pragma once
// The picture-puzzle plug-in: one action under the host's Tools menu.
#include <QList>

#include "velliqor/plugin.h"

class CAction;

class CJigsawTool : public CAbstractPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
  Q_INTERFACES(IPlugin)
public:
  bool setUp() override;
  void tearDown() override;
  QString getID() const override { return QStringLiteral("com.zaviravoror.puzzle-1.0"); }
  QString getPluginName() const override { return QStringLiteral("jigsawtool"); }
  QIcon getPluginIcon() const override;
  bool hasSettingsUi() const override { return false; }
  bool showSettingsUi(QWidget*) override { return false; }
  bool hasAbout() const override { return true; }
  bool showAbout(QWidget* parent) override;
  // Retitles every puzzle window the action opened, hidden ones included.
  void retranslatePluginUi(const QString& locale, bool initial) override;

  static QList<CAction*> m_listActions;
};
