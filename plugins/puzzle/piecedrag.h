#pragma once
// What a dragged puzzle piece carries, and how a drag of one runs.
#include <QPixmap>
#include <QPoint>
#include <Qt>
#include <functional>

class QDrag;
class QMimeData;

namespace PieceDrag {

constexpr char kMimeType[] = "image/x-puzzle-piece";

bool hasPiece(const QMimeData* mime);
// The piece's pixmap followed by its home cell, in Qt's default stream form.
QMimeData* encode(const QPixmap& pixmap, const QPoint& home);
// False when the data lacks the format or does not hold a whole piece with a home cell on the board.
bool decode(const QMimeData* mime, QPixmap* pixmap, QPoint* home);
// Only the home cell (the hint needs no pixmap).
bool decodeHome(const QMimeData* mime, QPoint* home);

// Runs the drag as a move and answers the action the drop target chose. The drag object is
// released afterwards.
Qt::DropAction exec(QDrag* drag);

// Tests stand in for the window system's drag loop: the runner gets each drag and answers the
// drop action. An empty runner restores the real loop.
using Runner = std::function<Qt::DropAction(QDrag*)>;
void setRunner(Runner runner);

}  // namespace PieceDrag
