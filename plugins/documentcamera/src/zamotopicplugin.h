#pragma once
// The document-camera plug-in: the open action under the Insert menu and the host's external-device
// entry that leads to it; registers the camera control when the package is installed.
#include "velliqor/externaldevice.h"
#include "velliqor/plugin.h"

class CZamoOhcTopicPlugIn : public CAbstractPlugin, public IExternalDeviceProvider {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
  Q_INTERFACES(IPlugin)
public:
  CZamoOhcTopicPlugIn() = default;
  ~CZamoOhcTopicPlugIn() override;

  bool setUp() override;
  void tearDown() override;
  QString getID() const override;
  QString getPluginName() const override { return QStringLiteral("zamotopicplugin"); }
  QIcon getPluginIcon() const override;
  bool hasSettingsUi() const override { return false; }
  bool showSettingsUi(QWidget*) override { return false; }
  bool hasAbout() const override { return true; }
  bool showAbout(QWidget* parent) override;
  void onInstallation() override;
  void onUninstallation() override;

  bool isAvailable() const override { return true; }
  QPixmap getIcon() const override;
  QString getActionName() const override { return QStringLiteral("zamo.open"); }
  int getDeviceType() const override { return 2; }

private:
  void writeRegistrationScripts();
};
