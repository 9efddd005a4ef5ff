/*
 * A trigger ends in takeScreen() by one of two routes: exec() goes there directly when no tool
 * holds the screen, or it leaves a request in the shared block and lets timeout() poll until the
 * holder word is 0. The window is kept between triggers, so later ones show the same object again.
 */
#include "rndnumaction.h"

#include <QIcon>
#include <QTimer>

#include "randgene.h"
#include "sharedinfo.h"
#include "slotsettings.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/log.h"

CRndNumAction::CRndNumAction(QObject* parent)
    : CAction(QStringLiteral("slotdigits"), QIcon(QStringLiteral(":/randomnumber.png")), parent),
      m_translation(QStringLiteral("jp.zaviravoror.slotdigits-2.2"), QStringLiteral("slotdigits_")),
      m_pSharedInfo(std::make_unique<CSharedInfo>()),
      m_pWaitTimer(std::make_unique<QTimer>()) {
  // Each poll is armed by hand, so polling ends by itself once timeout() finds the screen free.
  m_pWaitTimer->setSingleShot(true);
  connect(m_pWaitTimer.get(), &QTimer::timeout, this, &CRndNumAction::timeout);
  connect(CControlSignalSource::get(), SIGNAL(signalLanguageChanged(QString, bool)), this,
          SLOT(slottLanguageChanged()));
  slottLanguageChanged();
}

// The window goes first: it may still give the screen up through its own accessor.
CRndNumAction::~CRndNumAction() { m_pRandGene.reset(); }

QString CRndNumAction::getLabelText() const { return tr("RandomNumber"); }

void CRndNumAction::slottLanguageChanged() { m_translation.reload(); }

void CRndNumAction::exec(bool) {
  VELLIQOR_TRACE_SCOPE("rndnumaction", "CRndNumAction::exec");
  const int holder = m_pSharedInfo->getMovementType();
  if (holder == CRandGene::kToolId) return;
  if (holder != 0) {
    // Ask the holder to give the screen up, then wait until it has.
    m_pSharedInfo->setPreviousShow(CRandGene::kToolId);
    m_pWaitTimer->start(kPollMs);
    return;
  }
  takeScreen();
}

void CRndNumAction::timeout() {
  if (m_pSharedInfo->getMovementType() != 0) {
    m_pWaitTimer->start(kPollMs);
    return;
  }
  takeScreen();
}

void CRndNumAction::takeScreen() {
  // The screen is claimed before the window appears, so other tools polling the block see it as
  // taken.
  m_pSharedInfo->setMovementType(CRandGene::kToolId);
  if (!m_pRandGene) m_pRandGene = std::make_unique<CRandGene>(nullptr);
  // Raised before show(), since the window is to pick up the stored drum count when it is shown.
  g_bUpdateValue = true;
  m_pRandGene->show();
}
