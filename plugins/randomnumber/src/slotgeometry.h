#pragma once
// The slot machine's outline: every polygon and rectangle of the machine for a drum count, placed
// at the case's top-left corner. Figures in pixels; drum pitch 100, face and case height 150, lever
// cell 150 wide.
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>

namespace slotgeometry {

constexpr int kFaceHeight = 150;   // F
constexpr int kDrumPitch = 100;    // P
constexpr int kCaseHeight = 150;   // H
constexpr int kLeverCell = 150;    // L

// Width of the machine with digits drums: the drums' pitch plus the lever cell.
int machineWidth(int digits);

QPolygon casePolygon(QPoint origin, int digits);
QPolygon facePolygon(QPoint origin, int digits);
QPolygon sidePolygon(QPoint origin, int digits);
// Top-left of the coin tray, the close button.
QPoint closePoint(QPoint origin, int digits);
QPolygon increaseButton(QPoint origin, int digits);
QPolygon decreaseButton(QPoint origin, int digits);
// Where drum i (0 = rightmost) is drawn from; origin itself for an index outside the drums.
QPoint drumBase(QPoint origin, int digits, int drum);
// The lever's pivot relative to the origin (before the lever cell's slant).
QPoint leverPivot(int digits);
// The lever's arm and hub hit areas in lever coordinates (pivot at 0, 0; y grows downwards).
QPolygon leverArm();
QPolygon leverHub();

}  // namespace slotgeometry
