#pragma once
// A plug-in built only for the host's tests: three actions in the common frame and an About box.
#include <QList>

#include "velliqor/action.h"
#include "velliqor/externaldevice.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginframe.h"
#include "velliqor/topic.h"

class CHostTestPlugIn : public CAbstractPlugin, public IExternalDeviceProvider {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "jp.zaviravoror.dravelin.cpluginex/1.3")
  Q_INTERFACES(IPlugin)
public:
  bool setUp() override;
  void tearDown() override;
  QString getID() const override { return QStringLiteral("jp.zaviravoror.hosttest-1.0"); }
  QString getPluginName() const override { return QStringLiteral("hosttest"); }
  bool hasAbout() const override { return true; }
  bool showAbout(QWidget* parent) override;
  // Records what the host passes, in the host's journal.
  void retranslatePluginUi(const QString& locale, bool initial) override;

  bool isAvailable() const override { return true; }
  QPixmap getIcon() const override;
  QString getActionName() const override { return QStringLiteral("hosttest.stamp"); }
  int getDeviceType() const override { return 2; }

  static QList<CAction*> m_listActions;
};

// Puts a text component reading "stamp" (translated) on the current page.
class CStampAction : public CAction {
  Q_OBJECT
public:
  explicit CStampAction(QObject* parent);
  QString getLabelText() const override { return tr("Stamp"); }
  void exec(bool checked) override;

public slots:
  virtual void slottLanguageChanged();

private:
  CPluginTranslation translation_;
};

// Shows a host message box.
class CGreetAction : public CAction {
  Q_OBJECT
public:
  explicit CGreetAction(QObject* parent);
  QString getLabelText() const override { return tr("Greet"); }
  void exec(bool checked) override;
};

// Sends a request to a receiver of its own whose listener refuses it: the receiver shows its error box.
class CFailingRequestAction : public CAction {
  Q_OBJECT
public:
  explicit CFailingRequestAction(QObject* parent);
  QString getLabelText() const override { return QStringLiteral("Failing request"); }
  void exec(bool checked) override;
};

// A page type of the plug-in's own; leaving and destroying it are journalled.
class CHostTestPage : public CTopic {
public:
  CHostTestPage();
  ~CHostTestPage() override;
  QString typeName() const override { return QStringLiteral("hosttest page"); }
  void leaveTopic() override;
};

// Adds a page of the plug-in's own type to the document and shows it.
class CPageAction : public CAction {
  Q_OBJECT
public:
  explicit CPageAction(QObject* parent);
  QString getLabelText() const override { return QStringLiteral("Test page"); }
  void exec(bool checked) override;
};
