#pragma once
// The largest picture that a camera frame may declare: that of a picture slot of the hand-over
// (zamo_frame_pixels.h), larger than any camera's picture. A frame's header comes from another process
// or a device: a frame that declares more is refused before anything is allocated for its picture.
namespace zamoprotocol {

constexpr int kLargestFrameWidth = 2048;
constexpr int kLargestFrameHeight = 1536;

constexpr bool frameSizeAllowed(long long width, long long height) {
  return width > 0 && height > 0 && width <= kLargestFrameWidth && height <= kLargestFrameHeight;
}

}  // namespace zamoprotocol
