#pragma once
// The "Puzzle" entry of the Tools menu: each trigger opens a new puzzle window of the current page.
#include <QList>

#include "velliqor/action.h"
#include "velliqor/pluginframe.h"

class QWidget;

class CPuzzleAction : public CAction {
  Q_OBJECT
public:
  explicit CPuzzleAction(QObject* parent);
  // Deletes every window it opened, hidden ones included.
  ~CPuzzleAction() override;

  QString getLabelText() const override;
  void exec(bool checked) override;

  // The windows opened so far, in the order they were opened.
  QList<QWidget*> openWindows() const { return m_openWindows; }

public slots:
  void slottLanguageChanged();

private:
  QList<QWidget*> m_openWindows;
  CPluginTranslation m_translation;
};
