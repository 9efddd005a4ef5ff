/*
 * Makes JPEG test data in memory with libjpeg. testImage draws the pixels, encodeLikeTheCamera
 * codes them with the caller's quantization tables, and scanOffset finds where the header segments
 * end in the result, so that a test can put another header in front of the scan.
 * standardHuffmanTable reads its tables from a fresh compressor, a reference that does not depend
 * on the header under test. A libjpeg error while encoding gives an empty vector.
 */
#include "jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

struct ErrorManager {
  // Must stay the first member: onError casts libjpeg's pointer to this base back to the whole
  // ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default ends the process; the jump goes
// back to the setjmp in encodeLikeTheCamera.
void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void onMessage(j_common_ptr) {}

// Stored (zig-zag) position k holds the coefficient at natural position kZigZag[k].
constexpr int kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

void addQuant(jpeg_compress_struct* info, int slot, const BYTE* stored) {
  unsigned int natural[64];
  // libjpeg wants natural order, so the zig-zag is undone: stored byte 2 goes to position 8, the
  // start of the second row.
  for (int k = 0; k < 64; ++k) natural[kZigZag[k]] = stored[k];
  // A scale of 100 percent keeps the values as given; TRUE limits them to the 1 to 255 of baseline
  // JPEG.
  jpeg_add_quant_table(info, slot, natural, 100, TRUE);
}

}  // namespace

RgbImage testImage(int width, int height, int seed) {
  RgbImage image{width, height, std::vector<BYTE>(static_cast<std::size_t>(width) * height * 3)};
  unsigned noise = static_cast<unsigned>(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<BYTE>(x * 255 / width);
      p[1] = static_cast<BYTE>(y * 255 / height);
      // Squares of 64 pixels alternate between 0 and 200, and the parity of seed swaps them: at x
      // 64, y 0, seed 0 gives 200 and seed 1 gives 0.
      p[2] = static_cast<BYTE>(((x / 64 + y / 64 + seed) % 2) * 200);
      // Fine noise in one corner, so that every coefficient of every table takes part.
      if (x < 256 && y < 128) {
        noise = noise * 1103515245u + 12345u;
        // The channels take bits 8 to 31. The lowest byte is left out because the low bits of such
        // a generator repeat after a few steps.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<BYTE>(noise >> (8 * c + 8));
      }
    }
  }
  return image;
}

std::vector<BYTE> encodeLikeTheCamera(const RgbImage& image, const BYTE* lumaQuant, const BYTE* chromaQuant) {
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.output_message = onMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<BYTE> out;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  info.write_JFIF_header = FALSE;
  // Must follow jpeg_set_defaults, which fills both slots with libjpeg's own tables.
  addQuant(&info, 0, lumaQuant);
  addQuant(&info, 1, chromaQuant);
  info.comp_info[0].h_samp_factor = 2;
  // The default is 2x2, so the vertical factor has to be lowered to halve the colour horizontally
  // only.
  info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, but the compressor only reads the row.
    auto* row = const_cast<JSAMPLE*>(image.pixels.data() + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The size is final only after jpeg_finish_compress. The buffer comes from libjpeg's malloc,
  // hence the free after copying.
  out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::size_t scanOffset(const std::vector<BYTE>& file) {
  // Starts behind the two-byte start-of-image marker, so 0 can never be a real result.
  std::size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    if (file[at + 1] == 0xDA) return at;
    // A segment's length counts its own two bytes but not the marker: length 132 at offset 2 leads
    // to 136.
    at += 2 + (static_cast<std::size_t>(file[at + 2]) << 8 | file[at + 3]);
  }
  return 0;
}

std::vector<BYTE> standardHuffmanTable(bool dc, bool chroma) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  info.in_color_space = JCS_RGB;
  info.input_components = 3;
  jpeg_set_defaults(&info);
  const JHUFF_TBL* table = dc ? info.dc_huff_tbl_ptrs[chroma ? 1 : 0] : info.ac_huff_tbl_ptrs[chroma ? 1 : 0];
  int values = 0;
  // bits[0] is unused in libjpeg; the counts for code lengths 1 to 16 add up to the number of
  // values.
  for (int i = 1; i <= 16; ++i) values += table->bits[i];
  std::vector<BYTE> stored(16 + static_cast<std::size_t>(values));
  std::copy(table->bits + 1, table->bits + 17, stored.begin());
  std::copy(table->huffval, table->huffval + values, stored.begin() + 16);
  // Frees the tables too, so the copies have to be made before it.
  jpeg_destroy_compress(&info);
  return stored;
}
