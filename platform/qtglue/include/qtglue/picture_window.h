#pragma once
// A window that shows a live picture beneath another program's board (the camera player's frame).
// It carries a marker property on its X window, so that the board can keep itself directly above
// such windows and nowhere else; and it comes up at the bottom of the window order, under the board
// that will show it, instead of covering the screen on its way.
#include <QWidget>

namespace qtglue {

// The property on the X window of every picture window (any type, any value).
constexpr const char kPictureWindowProperty[] = "_ZAMO_PICTURE_WINDOW";
// The property on the X window of a board that belongs directly above the picture windows: bringing
// a picture window to the front brings such boards along above it, in one step.
constexpr const char kPictureCoverProperty[] = "_ZAMO_PICTURE_COVER";

// Marks the widget's top-level window, now and whenever it gets a new native window.
void markPictureWindow(QWidget* widget);
void markPictureCover(QWidget* widget);

// Shows the top-level window without activating it; a window that is not yet mapped is put at the
// bottom of the window order first (where no window manager places it, the X server keeps that place).
void showUnderOthers(QWidget* widget);

}  // namespace qtglue
