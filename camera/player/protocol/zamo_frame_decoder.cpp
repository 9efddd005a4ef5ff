#include "zamo_frame_decoder.h"

#include <QSysInfo>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "zamo_frame_bound.h"

namespace zamoprotocol {
namespace {

// libjpeg reports a broken stream by calling error_exit, which must not return: it jumps back to the
// call that was decoding. Only plain C data lives in the frames that the jump leaves.
struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1); }
void stayQuiet(j_common_ptr) {}

// Data that ends before the picture's last row (the bytes end, or a marker comes where the rows'
// data should go on) is only a warning to libjpeg, which then fills the rows left with grey: here it
// breaks the frame off like an error.
void refuseEarlyEnd(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) jumpBack(info);
}

class Decompressor {
public:
  Decompressor() {
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpBack;
    error.manager.output_message = stayQuiet;
    error.manager.emit_message = refuseEarlyEnd;
    jpeg_create_decompress(&info);
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct info{};
  ErrorJump error{};
};

// The header alone: nothing is allocated for the picture yet. False when the stream is broken or
// declares a picture larger than a frame may be.
bool readHeader(Decompressor& d, const unsigned char* bytes, std::size_t size) {
  if (setjmp(d.error.back)) return false;
  jpeg_mem_src(&d.info, bytes, static_cast<unsigned long>(size));
  return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK && frameSizeAllowed(d.info.image_width, d.info.image_height);
}

bool isColour(const jpeg_decompress_struct& info) {
  return info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB);
}

// Asks for rows of 4 bytes per pixel in the picture's own byte order.
bool startColour(Decompressor& d) {
  if (setjmp(d.error.back)) return false;
  d.info.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&d.info);
  return d.info.output_components == 4;
}

bool readRows(Decompressor& d, unsigned char* bits, std::size_t bytesPerLine) {
  if (setjmp(d.error.back)) return false;
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = bits + bytesPerLine * d.info.output_scanline;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

// Reads every row, in the stream's own colours, into one row's room that libjpeg owns (nothing here
// may need freeing when an error jumps back): true when the data holds them all.
bool holdsEveryRow(Decompressor& d) {
  if (setjmp(d.error.back)) return false;
  jpeg_start_decompress(&d.info);
  JSAMPARRAY row = (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
                                               d.info.output_width * static_cast<JDIMENSION>(d.info.output_components), 1);
  while (d.info.output_scanline < d.info.output_height)
    if (jpeg_read_scanlines(&d.info, row, 1) != 1) return false;
  jpeg_finish_decompress(&d.info);
  return true;
}

// The resolution the toolkit's reader takes from the stream; where it names none, that of a new picture.
void setResolution(QImage& picture, const jpeg_decompress_struct& info) {
  const double perMeter = info.density_unit == 1 ? 100.0 / 2.54 : info.density_unit == 2 ? 100.0 : 0.0;
  if (perMeter == 0.0) {
    static const QImage fresh(1, 1, QImage::Format_RGB32);
    picture.setDotsPerMeterX(fresh.dotsPerMeterX());
    picture.setDotsPerMeterY(fresh.dotsPerMeterY());
    return;
  }
  picture.setDotsPerMeterX(static_cast<int>(perMeter * info.X_density));
  picture.setDotsPerMeterY(static_cast<int>(perMeter * info.Y_density));
}

}  // namespace

QImage decodeFrame(const char* bytes, std::size_t size, QImage spare) {
  return decodeFrame(bytes, size, [&spare](const QSize&) {
    // Sole owner: no other copy can see the pixels change.
    return spare.isDetached() ? std::move(spare) : QImage();
  });
}

QImage decodeFrame(const char* bytes, std::size_t size, const PictureAllocator& allocate) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes);
  if (!data || size == 0) return QImage();
  Decompressor decompressor;
  if (!readHeader(decompressor, data, size)) return QImage();
  if (!isColour(decompressor.info)) {
    // Pictures that no camera sends (grey, CMYK) go to the toolkit's reader once libjpeg has found
    // every row in them.
    QImage other;
    if (holdsEveryRow(decompressor)) other.loadFromData(data, static_cast<int>(size), "JPEG");
    return other;
  }
  if (!startColour(decompressor)) return QImage();
  const QSize dimensions(static_cast<int>(decompressor.info.output_width),
                         static_cast<int>(decompressor.info.output_height));
  QImage picture = allocate ? allocate(dimensions) : QImage();
  if (picture.format() != QImage::Format_RGB32 || picture.size() != dimensions)
    picture = QImage(dimensions, QImage::Format_RGB32);
  if (picture.isNull() || !readRows(decompressor, picture.bits(), static_cast<std::size_t>(picture.bytesPerLine())))
    return QImage();
  setResolution(picture, decompressor.info);
  return picture;
}

}  // namespace zamoprotocol
