#pragma once
// The decoded pictures of the latest frames, beside the hand-over block, so that the camera page need
// neither decode a frame a second time nor copy its pixels: the player decodes each frame straight into
// a free slot of the section "ZAMOPICTURES" and publishes that slot; the page shows the published slot's
// pixels in place.
//
// No lock between the processes. A slot is written only while nobody holds it and it is not the
// published one; a picture (QImage) over a slot holds it until the last copy of that picture is gone, so
// the pixels under a picture never change. A page's hold names its process: a page that dies holding a
// picture leaves the slot free for the player again. Each publication names the slot and the count of the JPEG
// bytes the picture was decoded from; "none" tells readers to decode the JPEG bytes themselves.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>

#include "winsys/types.h"
#include "zamo_frame_bound.h"

namespace zamoprotocol {

constexpr const char* kFramePixelsSection = "ZAMOPICTURES";
// Room in each slot for the largest picture a frame may declare.
constexpr int kFramePixelsMaxWidth = kLargestFrameWidth;
constexpr int kFramePixelsMaxHeight = kLargestFrameHeight;
// The published picture, the player's newest one, the page's and the one being written, with one to
// spare while the page changes over.
constexpr int kFramePixelsSlots = 5;

struct PixelsMapping;

// The writer's side (the player): holds the section for its lifetime. Safe to use from any thread.
class FramePixels {
public:
  FramePixels();
  ~FramePixels();
  FramePixels(const FramePixels&) = delete;
  FramePixels& operator=(const FramePixels&) = delete;

  // A picture (Format_RGB32) over a free slot, to decode a frame into; null when the size does not
  // fit, no slot is free or the section cannot be mapped.
  QImage reserve(const QSize& size);
  // Publishes the slot under picture (one from reserve) as decoded from jpegBytes bytes; a picture that
  // lies in no slot publishes "none". False when nothing was published.
  bool publish(const QImage& picture, std::int32_t jpegBytes);
  // The latest frame has no picture in the section.
  void publishNone();

private:
  std::shared_ptr<PixelsMapping> mapping_;
};

// The reader's side (the camera page): keeps the section open and mapped from one frame to the next,
// and opens it anew when the writer has gone and another one came.
class FramePixelsReader {
public:
  FramePixelsReader();
  ~FramePixelsReader();
  FramePixelsReader(const FramePixelsReader&) = delete;
  FramePixelsReader& operator=(const FramePixelsReader&) = delete;

  // The published picture, sharing the section's pixels and holding its slot while any copy of it
  // lives, when it was decoded from exactly jpegBytes bytes; null otherwise (no section, "none", a
  // picture of another frame, a header that does not fit the section).
  QImage take(std::int32_t jpegBytes);

private:
  QImage takeFrom(const std::shared_ptr<PixelsMapping>& mapping, std::int32_t jpegBytes);
  std::shared_ptr<PixelsMapping> mapping_;
};

}  // namespace zamoprotocol
