// ZamoPlayer: serves the document-camera page's requests and publishes the camera's frames.
#include <QApplication>
#include <malloc.h>
#include <cstdio>
#include <stdexcept>

#include "command_info.h"
#include "memo_app.h"
#include "qtglue/message_box.h"
#include "qtglue/message_pump.h"
#include "qtglue/native_windows.h"
#include "velliqor/offscreen.h"
#include "winsys/runtime.h"

int main(int argc, char** argv) {
  std::string commandLine;
  try {
    commandLine = memo::joinCommandLine(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "ZamoPlayer: %s\n", e.what());
    return 2;
  }
  // Every frame allocates and frees buffers of a few hundred KiB (the camera's transfer, the frame's
  // bytes): kept in the heap they are used again, where mapping them anew for each frame would cost a
  // page fault per page.
  mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  qtglue::preferX11Platform();
  // Objects that earlier players left when they were killed would stay for ever.
  winsys::removeStaleRuntimeObjects();
  QApplication application(argc, argv);
  // Boxes of the system's libraries (the receiver's errors, the start-up failure) are Qt boxes.
  qtglue::installQtMessageBoxSink();
  application.setQuitOnLastWindowClosed(false);
  qtglue::NativeWindows nativeWindows;
  int code = 0;
  {
    qtglue::MessagePump pump;
    memo::MemoApp app;
    if (app.initInstance(commandLine)) code = application.exec();
    app.exitInstance();
  }
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) releaseOffscreenScreens();
  return code;
}
