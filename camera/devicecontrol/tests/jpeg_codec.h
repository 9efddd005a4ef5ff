#pragma once
// libjpeg in memory for the tests: encode a test picture the way the cameras do.
#include <vector>

#include "winsys/types.h"

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<BYTE> pixels;  // RGB, row after row
};

// A picture with a gradient and a mark that depends on seed.
RgbImage testImage(int width, int height, int seed);

// Baseline JPEG with the cameras' quantization tables (stored order), standard Huffman tables,
// Y sampled 2x1, no JFIF segment.
std::vector<BYTE> encodeLikeTheCamera(const RgbImage& image, const BYTE* lumaQuant, const BYTE* chromaQuant);

// The offset of the start-of-scan marker in a JPEG file, or 0 when there is none.
std::size_t scanOffset(const std::vector<BYTE>& file);

// The standard Huffman table that libjpeg codes with by default, in the stored form (16 counts,
// then the values): dc true for a DC table, chroma true for table 1.
std::vector<BYTE> standardHuffmanTable(bool dc, bool chroma);
