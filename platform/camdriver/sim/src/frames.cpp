/*
 * Draws numbered pictures of a document, encodes them as JPEG with fixed tables and reads them
 * back. encodeFrame renders the pixels and then runs libjpeg; scanOffset finds where the header
 * ends, and fixedHeader builds a header that fits in front of a scan cut off there. renderPixels
 * and readCounter share cellSize and the same square positions, so a change to one needs the same
 * change in the other. libjpeg errors leave through longjmp and become an exception when encoding
 * and false when decoding.
 */
#include "camsim/frames.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>

#include "document_picture.h"
#include "picture_look.h"

namespace camsim {
namespace {

// The built-in quantisation tables, in zig-zag order.
constexpr unsigned kLumaZigZag[64] = {2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  3,  5,
                                      3,  3,  3,  3,  3,  6,  4,  4,  3,  5,  7,  6,  7,  7,  7,  6,
                                      7,  6,  8,  8,  11, 9,  8,  8,  10, 8,  6,  7,  9,  13, 9,  10,
                                      11, 11, 12, 12, 12, 7,  9,  13, 14, 13, 12, 14, 11, 12, 12, 12};
// Only the first 14 zig-zag entries differ; encodeFrame fills the other 50 with 12.
constexpr unsigned kChromaHead[14] = {2, 2, 2, 3, 2, 3, 6, 3, 3, 6, 12, 8, 7, 8};

// Position in natural (row-major) order of the k-th coefficient in zig-zag order.
constexpr int kZigZagToNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                      12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                      35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                      58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The picture carries just the low 24 bits, so a counter of 16777216 reads back as 0.
constexpr int kCounterBits = 24;
constexpr std::uint8_t kDark = 16;
constexpr std::uint8_t kLight = 235;

struct ErrorManager {
  // Has to stay the first member: libjpeg only knows the address of base, and onError casts that
  // pointer back to the whole ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control jumps to the setjmp in encodeFrame
// or decodeJpeg.
void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void quiet(j_common_ptr, int) {}

// Side of one counter square, or 0 when the picture is too small for them. The row takes 2 cells
// of margin, 2 reference squares and 24 bits, which leaves 4 cells free on the right. A width of
// 640 gives 640 / 32 = 20 pixels; below 128 the cell would be under 4.
int cellSize(int width, int height) {
  const int cell = width / (kCounterBits + 8);
  return cell < 4 || height < cell * 4 ? 0 : cell;
}

// The document under the camera, with sensor noise, and the counter as a row of light (1) and dark (0)
// squares above the page, least significant bit first, after a light and a dark reference square.
Bytes renderPixels(int width, int height, std::uint32_t counter, const PictureLook& look) {
  Bytes rgb = renderDocument(width, height, counter);
  // The look goes on before the grain and the squares, so zoom, blur and gain cannot move or smear
  // what readCounter looks for.
  applyLook(rgb, width, height, look);
  // Sensor noise gives pictures of a camera's size, several chunks long.
  std::uint32_t noise = 0x2545F491u ^ counter;
  for (std::size_t at = 0; at < rgb.size(); at += 3) {
    noise = noise * 1664525u + 1013904223u;
    // Ranges from -16 to 15 and is added to all three channels alike, so the grain is grey. The
    // seed depends only on the counter, which makes a picture repeatable.
    const int grain = static_cast<int>((noise >> 24) & 0x1F) - 16;
    for (std::size_t c = at; c < at + 3; ++c) rgb[c] = static_cast<std::uint8_t>(std::clamp(rgb[c] + grain, 0, 255));
  }
  const int cell = cellSize(width, height);
  if (!cell) return rgb;
  auto square = [&](int index, bool light) {
    for (int y = cell * 2; y < cell * 3; ++y)
      for (int x = cell * (2 + index); x < cell * (3 + index); ++x)
        std::memset(&rgb[(static_cast<std::size_t>(y) * width + x) * 3], light ? kLight : kDark, 3);
  };
  square(0, true);
  square(1, false);
  for (int bit = 0; bit < kCounterBits; ++bit) square(2 + bit, (counter >> bit) & 1u);
  return rgb;
}

struct MemoryOutput {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  // libjpeg's memory destination allocates with malloc, hence free and not delete.
  ~MemoryOutput() { std::free(data); }
};

}  // namespace

Bytes encodeFrame(int width, int height, std::uint32_t counter, const PictureLook& look) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) throw std::runtime_error("bad picture size");
  const Bytes rgb = renderPixels(width, height, counter, look);
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.emit_message = quiet;
  MemoryOutput output;
  // Armed before the first libjpeg call that can fail. The objects with destructors are declared
  // above it, so the jump skips none of them, and info starts zeroed so that it can be destroyed
  // even if its creation failed.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    throw std::runtime_error("JPEG encoder failed");
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &output.data, &output.size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Keeps the standard Huffman tables. Optimised ones would differ from picture to picture, and a
  // scan would no longer fit the header from fixedHeader.
  info.optimize_coding = FALSE;
  info.write_JFIF_header = FALSE;
  info.dct_method = JDCT_ISLOW;
  unsigned luma[64], chroma[64];
  for (int k = 0; k < 64; ++k) {
    // jpeg_add_quant_table expects natural order: entry 2 of the zig-zag list goes to index 8, the
    // start of the second row.
    luma[kZigZagToNatural[k]] = kLumaZigZag[k];
    chroma[kZigZagToNatural[k]] = k < 14 ? kChromaHead[k] : 12;
  }
  // A scale of 100 percent keeps the table values as they are.
  jpeg_add_quant_table(&info, 0, luma, 100, TRUE);
  jpeg_add_quant_table(&info, 1, chroma, 100, TRUE);
  // Chroma is stored at half the width and full height (4:2:2).
  info.comp_info[0].h_samp_factor = 2;
  info.comp_info[0].v_samp_factor = 1;
  for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(info.next_scanline) * width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return Bytes(output.data, output.data + output.size);
}

// Gives the offset of the start of scan marker, or the size of the data when there is none.
std::size_t scanOffset(const Bytes& jpeg) {
  // Walk the marker segments after the start of image up to the start of scan.
  for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
    if (jpeg[at + 1] == 0xDA) return at;
    // The big-endian length counts its own two bytes but not the marker: a segment at 2 with
    // length 67 is followed by one at 2 + 2 + 67 = 71.
    at += 2 + ((std::size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
  }
  return jpeg.size();
}

// The result stops before the start of scan segment, so data cut at scanOffset can follow it
// directly. The size given here ends up in the frame segment.
Bytes fixedHeader(int width, int height) {
  // The encoder writes the same tables for every size; collect its segments into one of each kind.
  const Bytes sample = encodeFrame(width, height, 0);
  const std::size_t scan = scanOffset(sample);
  Bytes tables, huffman, frame;
  for (std::size_t at = 2; at < scan;) {
    const std::uint8_t marker = sample[at + 1];
    const std::size_t length = (std::size_t(sample[at + 2]) << 8) | sample[at + 3];
    const Bytes body(sample.begin() + at + 4, sample.begin() + at + 2 + length);
    // Tables can be joined in one segment because each starts with its own identifying byte.
    if (marker == 0xDB) tables.insert(tables.end(), body.begin(), body.end());
    if (marker == 0xC4) huffman.insert(huffman.end(), body.begin(), body.end());
    if (marker == 0xC0) frame = body;
    at += 2 + length;
  }
  Bytes header = {0xFF, 0xD8};
  auto segment = [&header](std::uint8_t marker, const Bytes& body) {
    // Two 8-bit quantisation tables of 65 bytes each give 130 + 2 = 132, written as 0x00 0x84.
    const std::size_t length = body.size() + 2;
    header.insert(header.end(), {0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length & 0xFF)});
    header.insert(header.end(), body.begin(), body.end());
  };
  segment(0xDB, tables);
  segment(0xC4, huffman);
  segment(0xC0, frame);
  return header;
}

// stride is the bytes from one row to the next, so padded rows work. counter is written only on
// success.
bool readCounter(const std::uint8_t* rgb, int width, int height, std::size_t stride, std::uint32_t* counter) {
  const int cell = cellSize(width, height);
  if (!cell) return false;
  auto luma = [&](int index) {
    // Averages the 3 by 3 pixels at the centre of a square. Even with the smallest cell of 4 these
    // stay inside it, away from edges that JPEG smears.
    const int cx = cell * (2 + index) + cell / 2, cy = cell * 2 + cell / 2;
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const std::uint8_t* p = rgb + static_cast<std::size_t>(cy + dy) * stride + static_cast<std::size_t>(cx + dx) * 3;
        sum += (p[0] + p[1] + p[2]) / 3;
      }
    return sum / 9;
  };
  const int light = luma(0), dark = luma(1);
  // Without a clear difference between the reference squares there is no counter to read. As drawn
  // they are 235 and 16, a difference of 219 with the threshold at 125.
  if (light - dark < 100) return false;
  const int threshold = (light + dark) / 2;
  std::uint32_t value = 0;
  for (int bit = 0; bit < kCounterBits; ++bit)
    if (luma(2 + bit) > threshold) value |= 1u << bit;
  *counter = value;
  return true;
}

// On failure width and height are untouched, but rgb may already hold part of a picture.
bool decodeJpeg(const Bytes& jpeg, Bytes* rgb, int* width, int* height) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.emit_message = quiet;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
  // The output size is known only after jpeg_start_decompress.
  rgb->assign(stride * info.output_height, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb->data() + static_cast<std::size_t>(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace camsim
