#pragma once
// Smooth scaling of the puzzle picture on the calling thread.
#include <QPixmap>
#include <QSize>

// Qt's smooth scaling hands the rows of a large picture to its thread pool and waits for them; a
// pool thread that cannot start (no memory for its stack, the process limit reached) takes its rows
// with it and the wait never ends. This scales without the pool, to `size` exactly.
QPixmap scaledOnThisThread(const QPixmap& picture, const QSize& size);
