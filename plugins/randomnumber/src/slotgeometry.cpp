/*
 * Computes the machine's shapes from the drum count alone, with no state. Points are laid out
 * relative to the case's top-left corner, those on the right side measured back from
 * machineWidth(), and then moved to the origin. Painting and hit tests agree only if they pass the
 * same origin and count.
 */
#include "slotgeometry.h"

#include <QVector>

namespace slotgeometry {
namespace {

constexpr int F = kFaceHeight;
constexpr int P = kDrumPitch;
constexpr int H = kCaseHeight;
constexpr int L = kLeverCell;
// The buttons' step: a tenth of the case height.
constexpr int kStep = H / 10;

QPolygon placed(const QVector<QPoint>& points, QPoint origin) { return QPolygon(points).translated(origin); }

QPolygon rectangleCorners(const QRect& rect) {
  return QPolygon({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
}

// A 27 x 27 box along the case's bottom row followed by an arrow triangle; direction -1 points
// the arrow towards the smaller x (the box then lies left of the anchor), +1 towards the larger x.
QPolygon button(int anchor, int direction, QPoint origin) {
  // For anchor 48 and direction -1, the box spans x 21 to 48 and y 122 to 149, with the arrow's
  // tip at (27, 139).
  const int bottom = H - 1;
  const int top = bottom - 27;
  const int tipRow = bottom - 10;
  const int d = -direction;
  return placed({{anchor - d * 27, bottom}, {anchor - d * 27, top}, {anchor, top}, {anchor, bottom},
                 {anchor - d * 3, bottom}, {anchor - d * 21, tipRow}, {anchor - d * 3, top + 3},
                 {anchor - d * 3, bottom}},
                origin);
}

}  // namespace

// Three drums give 2 * 100 + 150 = 350; the rightmost drum lies within the lever cell.
int machineWidth(int digits) { return (digits - 1) * P + L; }

QPolygon casePolygon(QPoint origin, int digits) {
  const int w = machineWidth(digits);
  return placed({{P / 4, 0}, {0, 2 * F / 3}, {P / 5, H - 1}, {w - 1, H - 1}, {w - 1, 0}}, origin);
}

QPolygon facePolygon(QPoint origin, int digits) {
  const int w = machineWidth(digits);
  return placed({{31, 6}, {6, 94}, {w - 57, 94}, {w - 32, 6}}, origin);
}

QPolygon sidePolygon(QPoint origin, int digits) {
  const int w = machineWidth(digits);
  // The slanted left edge runs 6 pixels to the right of the face's right edge, leaving a gap
  // between the two.
  return placed({{w - 51, 94}, {w - 32, 143}, {w - 7, 143}, {w - 7, 6}, {w - 26, 6}}, origin);
}

QPoint closePoint(QPoint origin, int digits) { return origin + QPoint(machineWidth(digits) - 1 - P, 2 * F / 3 + 12); }

QPolygon increaseButton(QPoint origin, int digits) {
  const int single = (machineWidth(1) - 1) / 2 - 2 * kStep + 3;
  const int anchor = digits > 1 ? L / 2 - 2 * kStep + 3 : single;
  return button(anchor, -1, origin);
}

QPolygon decreaseButton(QPoint origin, int digits) {
  // With one drum both buttons share anchor 47 and stand back to back, x 20 to 47 and 47 to 74;
  // with three, this one starts at 197.
  const int single = (machineWidth(1) - 1) / 2 - 2 * kStep + 3;
  const int anchor = digits > 1 ? machineWidth(digits) - 1 - (L / 2 + P / 2) - 2 * kStep + 3 : single;
  return button(anchor, +1, origin);
}

QPoint drumBase(QPoint origin, int digits, int drum) {
  if (drum < 0 || drum >= digits) return origin;
  const int height = drum == 0 ? H : F;  // both 150
  // Drum 0 takes the largest x: of three drums it starts at (225, 25) and drum 2 at (25, 25).
  return origin + QPoint((digits - 1 - drum) * P + P - 3 * P / 4, height - 5 * height / 6);
}

QPoint leverPivot(int digits) { return QPoint((digits - 1) * P + 5 * L / 6, 5 * H / 8); }

// The arm ends at y -20, exactly where the hub begins, so the two areas meet without a gap.
QPolygon leverArm() { return rectangleCorners(QRect(QPoint(-10, -60), QPoint(10, -20))); }

QPolygon leverHub() { return rectangleCorners(QRect(QPoint(-20, -20), QPoint(20, 20))); }

}  // namespace slotgeometry
