#pragma once
// A frame source: the camera seen by the view. It reserves and opens the camera, runs its commands,
// and keeps the latest frame (its JPEG bytes and the decoded picture) for the view; a reader thread
// fills them and fires the source's event (sender = the source, id 0) after each frame.
#include <QImage>
#include <cstdint>
#include <memory>

#include "winsys/types.h"
#include "wox/event_source.h"
#include "wox/lockable.h"
#include "zamo_frame_decoder.h"

class ReadImageThread;

class MovieCtl : public wox::EventSource {
public:
  MovieCtl();
  ~MovieCtl() override;
  MovieCtl(const MovieCtl&) = delete;
  MovieCtl& operator=(const MovieCtl&) = delete;

  // 0 or -1.
  virtual int open(void* parameter);
  virtual int close();
  // 0 when the camera answers as connected (status 2), else -1.
  virtual int start(void* parameter);
  virtual int zoom(int direction);
  virtual int brightness(int direction);
  virtual int focus(int direction);
  virtual bool isConnected();
  // Called by the reader after a failed frame.
  virtual void onReadError();
  // A malloc'ed copy of the latest camera picture's bytes (the caller frees it); 0 or -1 (always -1
  // without a camera).
  virtual int getFrame(char** bytes, int* size);

  // -1 when not connected; otherwise the reader runs afterwards; 0.
  int startReading();
  // Stops the reader and waits for it; 0.
  int stopReading();
  bool isReading() const;
  // The picture's width and height, waiting for the first picture for at most 10 s; 0 or -1.
  int getSize(int out[2]);
  // A copy of the latest picture (the caller owns it); -1 when there is none, else 0.
  int getBitmapCopy(QImage** out);
  // The latest picture, sharing its pixels (the reader thread replaces pictures, never changes one);
  // a null image before the first.
  // sourceBytes (when given) tells the count of the frame bytes it was decoded from.
  QImage sharedPicture(int* sourceBytes = nullptr);
  // Replaces the latest picture (taking ownership), decoded from frame bytes of that count.
  // Gives back the picture it replaces, for its pixels to be used again.
  std::unique_ptr<QImage> setBitmap(QImage* picture, int sourceBytes = 0);
  // Where the reader decodes frames: pictures of the given size from the allocator when it has one
  // (the shared pictures of the hand-over); a null picture otherwise.
  void setPictureAllocator(zamoprotocol::PictureAllocator allocate);
  QImage reservePicture(const QSize& size);
  // Keeps a copy of the latest frame's bytes.
  void storeFrameBytes(const char* bytes, int size);
  // Keeps the latest frame's bytes themselves (malloc'ed; the source frees them): no copy per frame.
  void adoptFrameBytes(char* bytes, int size);
  int getCapabilities() const { return capabilities_; }
  int getFillColour() const { return 0; }

  int status() const { return status_; }
  // The frame bytes are read only under this lock.
  wox::LockableObject& frameLock() { return lock_; }
  const char* frameBytes() const { return frameBytes_; }
  int frameSize() const { return frameSize_; }

protected:
  ReadImageThread* reader_ = nullptr;
  QImage* picture_ = nullptr;
  int pictureSourceBytes_ = 0;
  zamoprotocol::PictureAllocator allocate_;
  int status_ = 0;
  int capabilities_ = 0x80;
  HANDLE cameraMutex_ = nullptr;
  wox::LockableObject lock_;
  char* frameBytes_ = nullptr;
  int frameSize_ = 0;
};

// Creates and opens the camera source; null when the open fails.
MovieCtl* createCameraSource(void* parameter);
