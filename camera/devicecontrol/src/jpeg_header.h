#pragma once
// The JPEG header that models 1, 3 and 4 leave to the host: start of image, the quantization and
// Huffman tables and a baseline start of frame for 1024 x 768, three components sampled 2x1, 1x1,
// 1x1. No scan header and no end of image: the camera's picture data completes the file.
#include <array>
#include <cstddef>

#include "winsys/types.h"

constexpr std::size_t kJpegHeaderSize = 575;
// Where the start-of-frame segment begins, and its height and width fields (big-endian).
constexpr std::size_t kJpegFrameOffset = 556;
constexpr std::size_t kJpegHeightOffset = 561;
constexpr std::size_t kJpegWidthOffset = 563;

extern const std::array<BYTE, kJpegHeaderSize> JpegHeaderTemplate;

// Writes a picture size into the start-of-frame fields of a header copy.
void patchJpegFrameSize(BYTE* header, WORD width, WORD height);
