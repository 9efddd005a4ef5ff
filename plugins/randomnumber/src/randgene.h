#pragma once
// The slot machine: a top-level window over the whole desktop, masked to the outline of a small
// machine with one to seven digit drums, a lever, a coin tray that closes it and two buttons that add
// or remove a drum. Pull the lever or click its hub to spin; drag the drawn number off the face.
#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <memory>
#include <random>

#include "slotsettings.h"

class CSharedInfo;
class QDrag;
class QTimer;
class QTranslator;

class CRandGene : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMaxDrums = kMaxDigits;
  // The digit strip's wrap position: the section showing 0 at its bottom.
  static constexpr int kStripWrap = 750;
  // The tool's identifier in the shared screen block.
  static constexpr int kToolId = 4;
  static constexpr int kSpinTickMs = 45;
  static constexpr int kWatchMs = 300;

  explicit CRandGene(QWidget* parent);
  ~CRandGene() override;

  bool isDrumBusy() const { return m_nTimerId != -1 && m_nTimerId != 0; }

  // Layout.
  void init();
  void adjustLeverOven();
  void adjustFrameCase(bool caseOnly);
  void adjustFrameUnderEye();
  QPoint DrumBasePt(int drum) const;
  QPoint computeRotateAxis() const;
  QTransform getTransformMatrix() const;

  // The digits the drums show, leftmost first.
  void makeDigiStr(QString* out) const;

  // Runs a drag offering the given actions to its end; replaceable so that a drag can be completed
  // without a pointer device.
  using DragRunner = std::function<Qt::DropAction(QDrag*, Qt::DropActions)>;
  static void setDragRunner(DragRunner runner);
  // Replaces the random generator's draws (a null function restores the generator).
  void setRandomSource(std::function<int()> source) { m_randomSource = std::move(source); }

  // State, for the machine's own tools and tests.
  int digits() const { return m_nDigits; }
  QPoint origin() const { return m_ptCenter; }
  int leverAngle() const { return m_nLeverAngle; }
  int tickCount() const { return m_nTickCount; }
  int spinTimerId() const { return m_nTimerId; }
  bool isStopPhase() const { return m_bStopPhase; }
  bool isStopAllowed() const { return m_bStopAllowed; }
  int drumPosition(int drum) const { return m_nDrumPos[drum]; }
  int stopPosition(int drum) const { return m_nStopPos[drum]; }
  bool isMoving() const { return m_bMoving; }
  bool isLeverGrabbed() const { return m_bLeverGrabbed; }
  bool isClosing() const { return m_bClosing; }
  QColor knobColor() const { return m_clrKnob; }
  QRect closeRect() const { return m_rcClose; }
  QRect increaseRect() const { return m_rcIncrease; }
  QRect decreaseRect() const { return m_rcDecrease; }
  QPolygon casePolygon() const { return m_polyCase; }
  QPolygon facePolygon() const { return m_polyFace; }
  QPolygon increasePolygon() const { return m_polyIncrease; }
  QPolygon decreasePolygon() const { return m_polyDecrease; }
  QTimer* watchTimer() const { return m_pWatchTimer.get(); }
  // The section of the digit strip that a drum at position shows (its top row).
  static int stripSection(int position);

protected:
  void timerEvent(QTimerEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

public slots:
  void launchTimeout();
  void waitShowTimeout();

private slots:
  void setValueTremor(int iFlame);

private:
  // Painting.
  void drawFlameCase(QPainter* painter);
  void drawLeverOven(QPainter* painter);
  // Pointer.
  void hoverMouseEvents(QPoint point);
  QTransform leverHitTransform() const;
  bool inArm(QPoint point) const;
  bool inHub(QPoint point) const;
  void changeDigits(int delta);
  // Animation and draw.
  void firstMoveAct();
  void startSpinFromHub();
  void releaseLever();
  void restartSpinTimer();
  void setDrumCtlPos();
  void setstopPos(int drum);
  int nextRandom();
  void startDrag();
  // Translation.
  void loadTranslation();
  QString getLocale() const;
  void retranslateUI();
  bool hostDialogActive() const;

  QPixmap m_pmDigitBar;
  QPixmap m_pmPockets;
  int m_nTimerId = -1;
  int m_nLeverAngle = 0;
  int m_nTickCount = 0;
  bool m_bStopPhase = false;
  bool m_bStopAllowed = false;
  int m_nStopPos[kMaxDrums] = {};
  int m_nDrumPos[kMaxDrums] = {};
  QPoint m_ptPress;
  bool m_bMoving = false;
  bool m_bSeeded = false;
  QPoint m_ptCenter;
  QPoint m_ptLast;
  QPolygon m_polyArm;
  QPolygon m_polyCase;
  QPolygon m_polyFace;
  QPolygon m_polySide;
  QPolygon m_polyHub;
  QPoint m_ptClose;
  QRect m_rcClose;
  int m_nDigits = 3;
  // Strip values: wrap position, floor and digit step.
  int m_nStripWrap = kStripWrap;
  int m_nStripFloor = 0;
  int m_nDigitStep = 75;
  QPolygon m_polyIncrease;
  QPolygon m_polyDecrease;
  QRect m_rcIncrease;
  QRect m_rcDecrease;
  QDateTime m_dtCreated;
  QTranslator* m_pTranslator = nullptr;
  bool m_bLeverGrabbed = false;
  QColor m_clrKnob;
  std::unique_ptr<QTimer> m_pWatchTimer;
  std::unique_ptr<CSharedInfo> m_pSharedInfo;
  bool m_bClosing = false;

  std::mt19937 m_generator;
  std::function<int()> m_randomSource;
};
