#pragma once
// The action "zamo.open": opens the document camera as a page of the current document. It also owns
// the plug-in's translator, which follows the host's language for every text of the plug-in.
#include "velliqor/action.h"
#include "velliqor/pluginframe.h"

class CZamoOhcOpenAction : public CAction {
  Q_OBJECT
public:
  explicit CZamoOhcOpenAction(QObject* parent);
  ~CZamoOhcOpenAction() override;

  void connectSignals() const override;
  void disconnectSignals() const override;
  bool isAvailable() const override;
  QString getLabelText() const override;
  bool isEnabledImpl() const override;
  void exec(bool checked) override;

  const CPluginTranslation& translation() const { return m_translation; }

  // A camera page that cannot open: the reason goes to the log; the user is told with the failure
  // box, by the open action itself while it is showing the page, else (the host's own page list) once
  // the host has returned to the page shown before.
  static void reportOpenFailure(const QString& reason);

public slots:
  virtual void slottLanguageChanged();

private:
  // The device id to open; empty when nothing is to be opened.
  QString chooseDevice() const;
  void showDevice(const QString& deviceName);
  static void showOpenFailure();

  CPluginTranslation m_translation;
};
