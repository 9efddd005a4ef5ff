#pragma once
// Controls and property pages that show themselves in a container's window. The container asks the
// object for this interface and lets it make its Qt window as a child of the container's. The window
// belongs to the container afterwards (Qt parent ownership) and holds a reference to its object, so
// the object and its module stay while the window exists.
#include "com/unknown.h"

class QWidget;

constexpr IID IID_IControlWindow = {0x6A0C52D4, 0x1E8B, 0x4F37, {0xA1, 0x5D, 0x70, 0x2C, 0x93, 0x4E, 0x11, 0x08}};

struct IControlWindow : IUnknown {
  // A new window of the object inside parent (null: a top-level window).
  virtual HRESULT CreateControlWindow(QWidget* parent, QWidget** window) = 0;

 protected:
  ~IControlWindow() = default;
};
