#pragma once
// The Tools menu entry that starts the companion product; offered only while it is installed.
#include "velliqor/action.h"

class QTranslator;

class CClickerAction : public CAction {
  Q_OBJECT
public:
  explicit CClickerAction(QObject* parent);
  ~CClickerAction() override;

  bool isAvailable() const override;
  QString getLabelText() const override;
  // Starts the companion's launcher; on success switches the host to its desktop page unless the
  // board already shows the desktop.
  void exec(bool checked) override;

  bool isTranslatorInstalled() const { return m_bTranslatorInstalled; }

public slots:
  void slottLanguageChanged();

private:
  QTranslator* m_pTranslator;
  bool m_bTranslatorInstalled = false;
};
