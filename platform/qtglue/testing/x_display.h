#pragma once
// A private X server (Xvfb) for tests of what a user sees: its display name, an optional window
// manager or compositor, the X stacking order, X clients run on it (xdotool, import, xwininfo), and
// programs with windows started on it.
#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "winsys/window.h"

namespace xtest {

// A started program; killed and reaped on destruction.
class Program {
public:
  // argv[0] is a path or a name looked up in PATH; extraEnv entries are NAME=value. Its stdout and
  // stdin are pipes.
  Program(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool running() const { return pid_ > 0; }
  // One line of its output (without the newline); empty when none came in time.
  std::string readLine(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void writeLine(const std::string& line);
  // Everything it prints until it ends, when it ends within the time with exit code 0.
  std::optional<std::string> outputToEnd(std::chrono::milliseconds timeout);

private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffered_;
};

class VirtualDisplay {
public:
  explicit VirtualDisplay(int width = 1024, int height = 768);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ready() const { return connection_ != nullptr; }
  const std::string& name() const { return name_; }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }

  // Starts openbox and waits until it manages the screen; false when it is not installed or fails.
  bool startWindowManager();
  // Starts xcompmgr and waits until it composites the screen; false when it is not installed or fails.
  bool startCompositor();
  bool windowManagerRuns();

  // Runs an X client on this display to its end: its output, or nothing when it failed or did not end
  // in time.
  std::optional<std::string> run(const std::vector<std::string>& argv,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  // The children of the root window, bottom first.
  std::vector<xcb_window_t> stacking();
  // The child of the root that holds the window (its window-manager frame, or itself).
  xcb_window_t topLevelOf(xcb_window_t window);
  // True when a's top-level stands above b's.
  bool isAbove(xcb_window_t a, xcb_window_t b);
  bool viewable(xcb_window_t window);
  // What a window manager does to minimise a window: unmap it and mark it iconic.
  void iconifyByHand(xcb_window_t window);

private:
  std::string name_;
  pid_t server_ = -1;
  std::unique_ptr<Program> windowManager_;
  std::unique_ptr<Program> compositor_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

// What the test window program reports (nextReport).
enum class Reports {
  Nothing,
  Covering,  // "covered" and "uncovered" when its window becomes covered whole or no longer is
  Keys,      // "key <text>" for each key typed into its window
};

// The test window program (a Qt window published under a window handle), on the display.
class WindowProgram {
public:
  WindowProgram(const VirtualDisplay& display, const std::string& title, int x, int y, int width, int height,
                Reports reports = Reports::Nothing);

  bool ready() const { return window_ != nullptr; }
  HWND window() const { return window_; }
  xcb_window_t native() const { return native_; }
  // Asks the program to minimise its window the Qt way.
  void minimize() { program_.writeLine("minimize"); }
  // The next line the program printed; empty when none came in time.
  std::string nextReport(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return program_.readLine(timeout);
  }

private:
  Program program_;
  HWND window_ = nullptr;
  xcb_window_t native_ = 0;
};

// Polls until the condition holds or the time is up (the X server and window manager work on their own).
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// How long a helper program (window manager, compositor) may take to come up on a busy machine.
constexpr std::chrono::seconds kStartTimeout{30};

}  // namespace xtest
