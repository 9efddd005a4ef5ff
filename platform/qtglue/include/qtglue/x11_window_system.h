#pragma once
// The windows layer's native window system over an X11 display (own xcb connection): a plain raise
// and input focus where no window manager runs, the window manager's requests where one does.
#include <memory>

#include "winsys/foreground.h"

namespace qtglue {

// Null when the display cannot be opened.
std::unique_ptr<winsys::NativeWindowSystem> openX11WindowSystem(const char* displayName);

}  // namespace qtglue
