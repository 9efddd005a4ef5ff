#pragma once
// The message-system window of a main frame: messages to it reach MainFrame::windowProc on the
// frame's thread.
#include "winsys/window.h"

namespace memo {

class MainFrame;

HWND createFrameWindow(MainFrame* frame);
void destroyFrameWindow(HWND window);

}  // namespace memo
