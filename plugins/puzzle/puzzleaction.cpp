/*
 * Opens puzzle windows and keeps its texts in the current language. The windows have no parent, so
 * this action's list is what their deletion relies on.
 */
#include "puzzleaction.h"

#include <QIcon>

#include "puzzlewindow.h"
#include "velliqor/controlsignalsource.h"

CPuzzleAction::CPuzzleAction(QObject* parent)
    : CAction(QStringLiteral("jigsawtool"), QIcon(QStringLiteral(":/images/puzzle.png")), parent),
      m_translation(QStringLiteral("jp.zaviravoror.jigsawtool-2.2"), QStringLiteral("jigsawtool_")) {
  connect(CControlSignalSource::get(), SIGNAL(signalLanguageChanged(QString, bool)), this,
          SLOT(slottLanguageChanged()));
  // The signal reports later changes only, so the language already in force is loaded here.
  slottLanguageChanged();
}

CPuzzleAction::~CPuzzleAction() { qDeleteAll(m_openWindows); }

QString CPuzzleAction::getLabelText() const { return tr("Puzzle"); }

void CPuzzleAction::exec(bool) {
  auto* window = new PuzzleWindow(nullptr);
  window->show();
  m_openWindows.append(window);
}

void CPuzzleAction::slottLanguageChanged() { m_translation.reload(); }
