#pragma once
// The player's view: owns the camera source, keeps the player state, lays out where the picture is
// shown and at which display zoom, and publishes every new frame through the hand-over block.
#include <QSize>
#include <QWidget>
#include <functional>
#include <string>

#include "winsys/rect.h"
#include "winsys/types.h"
#include "wox/event_source.h"
#include "wox/lockable.h"
#include "zamo_frame_handover.h"
#include "zamo_frame_pixels.h"

class QImage;
class MovieCtl;

namespace memo {

class MovieView : public QWidget, public wox::EventListener {
  Q_OBJECT
public:
  // Makes the source that open uses (the camera source unless a test replaces it).
  using SourceFactory = std::function<MovieCtl*()>;
  static void setSourceFactory(SourceFactory factory);

  explicit MovieView(QWidget* parent = nullptr);
  ~MovieView() override;

  // Closes, then opens the camera (the name is not used); 0 or the failure code.
  int open(const std::string& sourceName);
  int close();
  int play();
  int pause();
  int stop();
  // Pauses when the source can pause (or is paused already), else stops; 0.
  int pauseOrStop();
  int getState() const { return state_; }
  void setState(int state);
  int getCapabilities(int* flags) const;
  int getFillColour(int* colour) const;
  int getBitmapCopy(QImage** out) const;
  std::string getSourceName() const;
  int releaseSource(const std::string& name) { return 0; }
  int getImageInfo(int size[2], RECT* shown) const;
  int lastOpenResult() const { return lastOpenResult_; }

  // mode 0: fitted into the client area and centred (fit) or at its top-left corner; mode 1: scaled
  // to fit and centred. E_FAIL without a source.
  int layout(int mode, bool fit);
  // Shows the laid-out picture at factor times its size, centred.
  int setZoom(double factor);

  // The current source (null when closed); used on the user-interface thread only.
  MovieCtl* source() const { return source_; }
  RECT clientRect() const;
  const RECT& shownRect() const { return shown_; }
  const RECT& layoutRect() const { return layout_; }
  QSize scrollSizes() const { return scrollSizes_; }

  // From the source's reader thread: a new frame is ready.
  int onEvent(void* sender, int eventId, void* param) override;
  // While other windows cover the view's window whole, new frames are not painted.
  void setCovered(bool covered);
  // Publishes the source's latest frame and notifies; runs on the user-interface thread.
  void publishFrame(WPARAM wParam);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void publishPixels();
  int openSource();
  void fire(int eventCode);

  MovieCtl* source_ = nullptr;
  int pictureSize_[2] = {0, 0};
  RECT layout_{};
  RECT shown_{};
  RECT spare_{};
  int state_;
  int lastOpenResult_ = 0;
  mutable wox::LockableObject lock_;
  zamoprotocol::FrameHandOver handOver_;
  bool covered_ = false;
  zamoprotocol::FramePixels pixels_;
  QSize scrollSizes_;
};

}  // namespace memo
