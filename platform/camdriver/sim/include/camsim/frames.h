#pragma once
// Pictures of the simulated camera: real JPEG files that show a frame counter.
//
// The pictures of the cameras that send only scan data are encoded with the tables those cameras
// have built in (8-bit quantisation tables, the standard Huffman tables, luma sampled 2x1), so that
// their scan data completes the constant 575-byte header the host puts in front.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace camsim {

using Bytes = std::vector<std::uint8_t>;

// How the camera's optics show the document: its scale about the picture's centre, the gain on its
// brightness, and the blur of a lens out of focus as a radius in parts of the picture's width.
struct PictureLook {
  double scale = 1.0;
  double gain = 1.0;
  double blurOfWidth = 0.0;
};

// A complete baseline JPEG file of width x height that shows the document as look shows it, with
// counter readable above it. Throws std::runtime_error when the encoder fails.
Bytes encodeFrame(int width, int height, std::uint32_t counter, const PictureLook& look = PictureLook());

// Offset of the start-of-scan marker in a file from encodeFrame (the data the camera sends from
// there on); the file size when there is none.
std::size_t scanOffset(const Bytes& jpeg);

// The 575-byte header (start of image, both quantisation tables, the four Huffman tables, the frame
// of width x height) that the scan data of encodeFrame completes.
Bytes fixedHeader(int width, int height);

// Reads the counter from decoded RGB pixels (3 bytes per pixel). False when the pattern is not there.
bool readCounter(const std::uint8_t* rgb, int width, int height, std::size_t stride, std::uint32_t* counter);

// Decodes a JPEG file into RGB with libjpeg. False on any decoder error.
bool decodeJpeg(const Bytes& jpeg, Bytes* rgb, int* width, int* height);

}  // namespace camsim
