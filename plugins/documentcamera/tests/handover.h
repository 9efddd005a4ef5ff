#pragma once
// The player's side of the frame hand-over for tests: the blocks "ZAMODATA" and "ZAMOSIZE", written
// as the player writes them, kept while the object lives.
#include <QByteArray>
#include <cstdint>

#include "winsys/handles.h"
#include "winsys/section.h"

class FrameHandOver {
public:
  explicit FrameHandOver(unsigned dataSize = 10000000, unsigned recordSize = 20);
  ~FrameHandOver();
  FrameHandOver(const FrameHandOver&) = delete;
  FrameHandOver& operator=(const FrameHandOver&) = delete;

  // Writes the record (count and rectangle) and then the bytes, as the player does.
  void publish(const QByteArray& jpeg);
  // Writes a record whose count says anything at all, bytes unchanged.
  void writeCount(std::int32_t count);
  unsigned dataSize() const { return dataSize_; }

private:
  HANDLE data_;
  HANDLE record_;
  char* dataView_ = nullptr;
  char* recordView_ = nullptr;
  unsigned dataSize_;
  unsigned recordSize_;
};

// A w x h JPEG of one colour.
QByteArray jpegOf(int width, int height, Qt::GlobalColor colour);
