#pragma once
// JPEG frames for the tests of the frame decoder's callers: a real picture (made by libjpeg) with
// other dimensions written into its start-of-frame segment, so that its header promises rows that its
// data does not hold.
#include <QByteArray>

namespace frametest {

// The picture with its baseline start-of-frame segment declaring width x height; the picture unchanged
// when it has no such segment.
QByteArray declaringSize(QByteArray jpeg, int width, int height);

}  // namespace frametest
