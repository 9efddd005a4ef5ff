#pragma once
// Reads the frame that the player handed over in the named blocks "ZAMODATA" (the JPEG bytes) and
// "ZAMOSIZE" (the byte count first, then the picture rectangle).
#include <QPixmap>

#include "zamo_frame_pixels.h"

// False when either block is missing. Otherwise true, with picture holding the decoded frame, or null
// when the bytes do not decode or the byte count does not fit the data block. The player's own decode
// is taken through pixels, which keeps its view of the player's picture for the next frame.
bool readHandedOverFrame(QPixmap& picture, zamoprotocol::FramePixelsReader& pixels);
bool readHandedOverFrame(QPixmap& picture);
