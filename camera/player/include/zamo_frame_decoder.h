#pragma once
// Decodes a camera frame (JPEG bytes) into a picture of 32 bits per pixel (0xffRRGGBB). Colour frames go
// straight from the decoder into the picture's rows, in the byte order the picture keeps; other frames
// (grey, CMYK) go through the toolkit's reader. The pixels are those the toolkit's reader gives.
#include <QImage>
#include <cstddef>
#include <functional>

namespace zamoprotocol {

// A null picture when the bytes are no JPEG picture, break off before the picture's last row, or
// declare a picture larger than a frame may be (zamo_frame_bound.h): the header is read first, and
// nothing is allocated for a picture that is refused by it. A colour frame goes into spare's pixels
// when nothing else shares them and the size fits: a fresh picture per frame costs a page fault per page.
QImage decodeFrame(const char* bytes, std::size_t size, QImage spare = QImage());

// Where a colour frame of this size is to be decoded: a Format_RGB32 picture of the size, whose pixels
// nobody else sees change; a null picture (or one that does not fit) lets the decoder make its own.
using PictureAllocator = std::function<QImage(const QSize& size)>;
QImage decodeFrame(const char* bytes, std::size_t size, const PictureAllocator& allocate);

}  // namespace zamoprotocol
