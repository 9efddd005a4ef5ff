#pragma once
// The frame reader: pulls a frame from its source every 200 ms, keeps its bytes and decoded picture in
// the source and fires the source's event (sender = the source, id 0), until told to stop or the
// camera is gone.
#include <atomic>
#include <memory>

#include "wox/uthread.h"
#include "zamo_frame_decoder.h"

class MovieCtl;
class QImage;

constexpr unsigned kFrameIntervalMs = 200;

class ReadImageThread : public wox::UThread {
public:
  explicit ReadImageThread(MovieCtl* source) : source_(source) {}
  // Waits for the loop to end; the owner sets the stop flag first.
  ~ReadImageThread() override { finish(true); }

  void setStop(bool stop) { stop_.store(stop ? 1 : 0); }
  bool stopRequested() const { return stop_.load() != 0; }
  // True while the thread has not ended.
  bool isRunning() const;
  // A frame's picture, or null when the bytes do not decode.
  static QImage* decode(const char* bytes, int size, std::unique_ptr<QImage> spare = nullptr);
  // The same, decoded where allocate says (see zamoprotocol::decodeFrame).
  static QImage* decode(const char* bytes, int size, const zamoprotocol::PictureAllocator& allocate);

protected:
  int run() override;

private:
  // After a failed frame: true when the loop goes on.
  bool recover();

  MovieCtl* const source_;
  std::atomic<int> stop_{0};
};
