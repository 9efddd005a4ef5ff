#pragma once
// The board view: shows the current page in the host's one scene and runs the active tool on it.
#include <QGraphicsView>
#include <QPointF>
#include <QRectF>
#include <boost/shared_ptr.hpp>
#include <memory>

class CComponent;
class CInkTool;
class CPaper;
class CTopic;
class QMimeData;

class CVelliqorView : public QGraphicsView {
  Q_OBJECT
public:
  explicit CVelliqorView(QWidget* parent = nullptr);
  ~CVelliqorView() override;

  // Live-desktop mode: the board turns into a sheet over the desktop (the main window keeps itself
  // directly above the live pictures beneath, CDesktopStacking). Where the window is translucent (a compositor runs) the desktop shows through
  // the board and in place of the page's pictures; elsewhere the page shows its pictures. While the
  // mode is on, the desktop is either shown (the board's content hidden) or hidden.
  bool liveDesktopMode() const { return liveDesktopMode_; }
  void setLiveDesktopMode(bool on, bool animate);
  void showLiveDesktop();
  void hideLiveDesktop();
  bool isLiveDesktopShown() const { return liveDesktopShown_; }
  void updateLiveDesktop(const QRectF& rect);
  // True while the desktop shows through the board (live-desktop mode in a translucent window).
  bool seesThroughToDesktop() const;

  // Logical units per device pixel of the unscaled view (1 unless set), and the view's zoom.
  double getLPtoDPRatio() const { return lpToDp_; }
  void setLPtoDPRatio(double ratio) { lpToDp_ = ratio; }
  double getCurrentScale() const;

  // Shows a page (null: none).
  void showPaper(CTopic* topic, CPaper* paper);
  CPaper* currentPaper() const { return paper_; }

signals:
  void liveDesktopChanged();

protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void fitPaper();
  void alignPaperWithScreen();
  // Lets the desktop through, or not, as the mode and the window allow.
  void applySeeThrough();
  void setPicturesVisible(CPaper* paper, bool visible);
  // Where opaque pictures of the page cover the viewport whole (viewport pixels, a pixel inside their
  // edges): nothing under them shows.
  QRegion opaquePictureArea() const;
  void fillBackground(QPainter* painter, const QRectF& rect);
  // Hands a left press to the active pen or eraser; false when neither takes it.
  bool startInkGesture(QMouseEvent* event);
  bool acceptsDrop(const QMimeData* mime) const;

  QGraphicsScene scene_;
  CTopic* topic_ = nullptr;
  CPaper* paper_ = nullptr;
  bool liveDesktopMode_ = false;
  bool liveDesktopShown_ = false;
  bool seeThrough_ = false;
  double lpToDp_ = 1.0;
  std::unique_ptr<CInkTool> ink_;
};

// Makes a text component from dropped text or HTML at a scene point; null when the data holds
// neither.
boost::shared_ptr<CComponent> makeTextComponentFromMime(const QMimeData* mime, const QPointF& scenePos);
