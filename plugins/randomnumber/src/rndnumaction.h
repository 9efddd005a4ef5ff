#pragma once
// The menu entry of the random-number tool: asks the other full-screen drawing tools for the screen
// through the shared screen block, then shows the slot machine (made at the first trigger).
#include <memory>

#include "velliqor/action.h"
#include "velliqor/pluginframe.h"

class CRandGene;
class CSharedInfo;
class QTimer;

class CRndNumAction : public CAction {
  Q_OBJECT
public:
  static constexpr int kPollMs = 100;

  explicit CRndNumAction(QObject* parent);
  ~CRndNumAction() override;

  QString getLabelText() const override;
  void exec(bool checked) override;

  CRandGene* window() const { return m_pRandGene.get(); }
  QTimer* waitTimer() const { return m_pWaitTimer.get(); }

public slots:
  void timeout();
  virtual void slottLanguageChanged();

private:
  void takeScreen();

  std::unique_ptr<CRandGene> m_pRandGene;
  CPluginTranslation m_translation;
  std::unique_ptr<CSharedInfo> m_pSharedInfo;
  std::unique_ptr<QTimer> m_pWaitTimer;
};
