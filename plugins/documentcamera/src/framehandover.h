#pragma once
// Reads the frame that the player handed over in the named blocks "ZAMODATA" (the JPEG bytes) and
// "ZAMOSIZE" (the byte count first, then the picture rectangle).
#include <QPixmap>

// False when either block is missing. Otherwise true, with picture holding the decoded frame, or null
// when the bytes do not decode or the byte count does not fit the data block.
bool readHandedOverFrame(QPixmap& picture);
