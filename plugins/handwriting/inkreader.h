/*
 * Declares the object that the host creates through Qt's plug-in metadata and then drives through
 * setUp, tearDown and the dialog calls. Between those calls it holds pointers to the registered
 * recognizers, a CWinRecognizer and a translator, all null at first, with flags that start out
 * false. The identity strings and the has answers are constants, so they do not depend on setUp
 * having run.
 */
#pragma once
// The handwriting-recognition plug-in: puts the system's ink recognizers in place of the host's own.
#include <QObject>

#include "velliqor/plugin.h"

class CImeRecognizer;
class CRecognizer;
class CWinRecognizer;
class QTranslator;

class CInkReader : public CAbstractPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
  Q_INTERFACES(IPlugin)
public:
  bool setUp() override;
  void tearDown() override;
  QString getID() const override { return QStringLiteral("handwritingrecognition.plugin"); }
  QString getPluginName() const override { return QStringLiteral("HandwritingRecognition"); }
  QIcon getPluginIcon() const override;
  bool hasSettingsUi() const override { return true; }
  bool showSettingsUi(QWidget* parent) override;
  bool hasAbout() const override { return true; }
  bool showAbout(QWidget* parent) override;
  bool hasHelp() const override { return true; }
  bool showHelp(QWidget* parent) override;
  void onUninstallation() override;
  // Ignores both arguments, so a call from the host changes no text here.
  void retranslatePluginUi(const QString&, bool) override {}

public slots:
  virtual void slottLanguageChanged();

private:
  CRecognizer* m_pRegisteredRecognizer = nullptr;
  CImeRecognizer* m_pRegisteredImeRecognizer = nullptr;
  QTranslator* m_pTranslator = nullptr;
  bool m_bTranslatorInstalled = false;
  CWinRecognizer* m_pWinRecognizer = nullptr;
  bool m_bRegistered = false;
};
