/*
 * Creates the two named memory blocks, fills them with a frame as the player would, and makes the
 * one-colour JPEGs used as frames. publish writes the count, then the rectangle behind it, then
 * the JPEG bytes. The views and handles last as long as the object, and a block that could not be
 * created or mapped is skipped by the writes.
 */
#include "handover.h"

#include <QBuffer>
#include <QImage>
#include <cstring>

FrameHandOver::FrameHandOver(unsigned dataSize, unsigned recordSize)
    : data_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, dataSize, "ZAMODATA")),
      record_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, recordSize, "ZAMOSIZE")),
      dataSize_(dataSize),
      recordSize_(recordSize) {
  if (data_) dataView_ = static_cast<char*>(MapViewOfFile(data_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (record_) recordView_ = static_cast<char*>(MapViewOfFile(record_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
}

FrameHandOver::~FrameHandOver() {
  if (dataView_) UnmapViewOfFile(dataView_);
  if (recordView_) UnmapViewOfFile(recordView_);
  if (data_) CloseHandle(data_);
  if (record_) CloseHandle(record_);
}

void FrameHandOver::writeCount(std::int32_t count) {
  if (recordView_ && recordSize_ >= 4) std::memcpy(recordView_, &count, 4);
}

void FrameHandOver::publish(const QByteArray& jpeg) {
  writeCount(jpeg.size());
  const std::int32_t rect[4] = {180, 60, 640, 480};
  // The record takes 20 bytes: 4 for the count and 4 x 4 for the rectangle. A smaller record keeps
  // just the count, provided it has room for 4 bytes.
  if (recordView_ && recordSize_ >= 20) std::memcpy(recordView_ + 4, rect, sizeof rect);
  // The copy stops at the size of the block while the count keeps the full length: 100 bytes into
  // a block of 60 record 100 and copy 60.
  if (dataView_) std::memcpy(dataView_, jpeg.constData(), std::min<std::size_t>(jpeg.size(), dataSize_));
}

QByteArray jpegOf(int width, int height, Qt::GlobalColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}
