// The slot machine window: construction, layout, showing and hiding, translation.
#include "randgene.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QDialog>
#include <QRegion>
#include <QTimer>
#include <QTranslator>

#include "sharedinfo.h"
#include "slotgeometry.h"
#include "slotsettings.h"
#include "velliqor/gui.h"
#include "velliqor/pluginframe.h"
#include "velliqor/velliqor.h"

namespace {
const char kPackageFolder[] = "jp.zaviravoror.slotdigits-2.2";
const char kTranslationPrefix[] = "slotdigits_";
}  // namespace

CRandGene::CRandGene(QWidget* parent) : QWidget(parent, Qt::Tool) {
  m_pmDigitBar = QPixmap(tr(":/images/digitbar.PNG"));
  m_pmPockets = QPixmap(tr(":/images/pockets.PNG"));
  m_clrKnob = Qt::darkCyan;
  m_pSharedInfo = std::make_unique<CSharedInfo>();
  m_pWatchTimer = std::make_unique<QTimer>();
  connect(m_pWatchTimer.get(), &QTimer::timeout, this, &CRandGene::launchTimeout);

  setPalette(QPalette(Qt::gray));
  init();
  adjustLeverOven();
  adjustFrameCase(false);
  m_dtCreated = QDateTime::currentDateTime();

  const QSize desktop = QApplication::desktop()->size();
  setGeometry(0, 0, desktop.width(), desktop.height());
  setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
  setMouseTracking(true);
  setWindowState(Qt::WindowActive);

  m_pTranslator = new QTranslator(this);
  loadTranslation();
  QCoreApplication::installTranslator(m_pTranslator);
  setWindowTitle(tr("RandomNumber"));

  firstMoveAct();
  m_bClosing = false;
}

CRandGene::~CRandGene() {
  // A machine that goes while it holds the screen gives it up, or no tool could take it again.
  if (m_pSharedInfo->getMovementType() == kToolId) m_pSharedInfo->setHideInfo();
}

void CRandGene::init() {
  m_ptCenter = QPoint(0, 0);
  m_bMoving = false;
  m_bLeverGrabbed = false;
  m_bSeeded = false;
  setPalette(QPalette(QColor(188, 188, 188)));
  setAutoFillBackground(true);
  m_nDigits = readStoredDigits();
  g_settingsDigit = m_nDigits;
  m_nStripWrap = kStripWrap;
  m_nStripFloor = 0;
  m_nDigitStep = 75;
  const QSize desktop = QApplication::desktop()->size();
  m_ptCenter = QPoint(desktop.width() / 2, desktop.height() / 2);
  m_nLeverAngle = 0;
  m_nTickCount = 0;
  m_ptLast = m_ptCenter;
}

void CRandGene::adjustLeverOven() {
  m_polyArm = slotgeometry::leverArm();
  m_polyHub = slotgeometry::leverHub();
}

void CRandGene::adjustFrameCase(bool caseOnly) {
  if (!caseOnly) {
    m_polyFace = slotgeometry::facePolygon(m_ptCenter, m_nDigits);
    m_polySide = slotgeometry::sidePolygon(m_ptCenter, m_nDigits);
    m_ptClose = slotgeometry::closePoint(m_ptCenter, m_nDigits);
    m_rcClose = QRect(m_ptClose, m_pmPockets.size());
    adjustFrameUnderEye();
  }
  m_polyCase = slotgeometry::casePolygon(m_ptCenter, m_nDigits);
  setMask(QRegion(m_polyCase, Qt::OddEvenFill));
}

void CRandGene::adjustFrameUnderEye() {
  m_polyIncrease = slotgeometry::increaseButton(m_ptCenter, m_nDigits);
  m_polyDecrease = slotgeometry::decreaseButton(m_ptCenter, m_nDigits);
  m_rcIncrease = m_nDigits >= kMaxDrums ? QRect() : m_polyIncrease.boundingRect();
  m_rcDecrease = m_nDigits <= 1 ? QRect() : m_polyDecrease.boundingRect();
}

QPoint CRandGene::DrumBasePt(int drum) const { return slotgeometry::drumBase(m_ptCenter, m_nDigits, drum); }

QPoint CRandGene::computeRotateAxis() const { return slotgeometry::leverPivot(m_nDigits); }

QTransform CRandGene::getTransformMatrix() const {
  QTransform transform;
  transform.translate(m_ptCenter.x(), m_ptCenter.y());
  const QPoint axis = computeRotateAxis();
  transform.translate(axis.x(), axis.y());
  transform.rotate(45, Qt::YAxis);
  return transform;
}

void CRandGene::showEvent(QShowEvent* event) {
  // A close from the coin tray leaves its flag behind; a new showing starts without it.
  m_bClosing = false;
  if (g_bUpdateValue) {
    g_bUpdateValue = false;
    m_nDigits = g_settingsDigit >= 1 && g_settingsDigit <= kMaxDrums ? g_settingsDigit : kDefaultDigits;
    adjustLeverOven();
    adjustFrameCase(false);
    update();
  }
  m_pWatchTimer->start(kWatchMs);
  event->accept();
}

bool CRandGene::hostDialogActive() const {
  // A modal box of no window (the tool's own error box) counts too: the machine stays above other
  // windows and would cover its button.
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal->isActiveWindow()) return true;
  QWidget* mainWindow = CVelliqor::getGUIManager()->getMainWindow();
  if (!mainWindow) return false;
  for (QDialog* dialog : mainWindow->findChildren<QDialog*>()) {
    if (dialog->isActiveWindow()) return true;
  }
  return false;
}

void CRandGene::launchTimeout() {
  if (m_pSharedInfo->getReservedStart() == 0) {
    if (hostDialogActive()) hide();
    return;
  }
  // Another drawing tool asks for the screen.
  m_pSharedInfo->setHideInfo();
  m_pWatchTimer->stop();
  hide();
}

void CRandGene::hideEvent(QHideEvent* event) {
  if (!m_bClosing && m_pSharedInfo->getMovementType() == kToolId) {
    // Only a host dialog hid the machine: it keeps the screen and comes back after the dialog.
    QTimer::singleShot(kWatchMs, this, &CRandGene::waitShowTimeout);
  } else {
    m_pSharedInfo->setHideInfo();
    // The screen is given up: a machine that is gone must not clear the requests and holds of
    // the tools that come after it. The next show starts watching again.
    m_pWatchTimer->stop();
  }
  if (isDrumBusy()) {
    killTimer(m_nTimerId);
    m_nTimerId = -1;
  }
  event->accept();
}

void CRandGene::waitShowTimeout() {
  // Once the screen went to another tool or was given up, the machine waits for the next trigger.
  if (isVisible() || m_pSharedInfo->getMovementType() != kToolId) return;
  if (hostDialogActive()) {
    QTimer::singleShot(kWatchMs, this, &CRandGene::waitShowTimeout);
    return;
  }
  show();
}

void CRandGene::closeEvent(QCloseEvent* event) { event->accept(); }

void CRandGene::dragEnterEvent(QDragEnterEvent*) {}
void CRandGene::dragMoveEvent(QDragMoveEvent*) {}
void CRandGene::dropEvent(QDropEvent*) {}

void CRandGene::loadTranslation() {
  const CPluginTranslation names(kPackageFolder, kTranslationPrefix);
  m_pTranslator->load(names.fileName(getLocale()), QString(), QString(), QString());
  retranslateUI();
}

QString CRandGene::getLocale() const { return CPluginTranslation::hostLanguage(); }

void CRandGene::retranslateUI() { setWindowTitle(tr("RandomNumber")); }
