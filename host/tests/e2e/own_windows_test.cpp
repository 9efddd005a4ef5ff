// The real host on a virtual X screen, without and with a window manager: while the board is kept
// above the other programs (the desktop shows through it, or a camera page plays), the windows the
// host opens itself, a plug-in's window and a message box without a parent, come up above the board
// where the user can see them.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "test_env.h"
#include "x_display.h"

namespace {

using xtest::eventually;

// The name a window carries for the window manager (empty when none).
std::string windowName(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
  if (!reply) return std::string();
  const std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return name;
}

// The viewable client window with this name: a child of the root, or of a window manager's frame.
xcb_window_t findWindow(xtest::VirtualDisplay& display, const std::string& name) {
  xcb_connection_t* connection = display.connection();
  xcb_query_tree_reply_t* top = xcb_query_tree_reply(connection, xcb_query_tree(connection, display.root()), nullptr);
  if (!top) return XCB_NONE;
  xcb_window_t found = XCB_NONE;
  const xcb_window_t* children = xcb_query_tree_children(top);
  for (int i = 0; i < xcb_query_tree_children_length(top) && found == XCB_NONE; ++i) {
    if (windowName(connection, children[i]) == name && display.viewable(children[i])) found = children[i];
    xcb_query_tree_reply_t* frame = xcb_query_tree_reply(connection, xcb_query_tree(connection, children[i]), nullptr);
    if (!frame) continue;
    const xcb_window_t* inner = xcb_query_tree_children(frame);
    for (int j = 0; j < xcb_query_tree_children_length(frame) && found == XCB_NONE; ++j) {
      if (windowName(connection, inner[j]) == name && display.viewable(inner[j])) found = inner[j];
    }
    std::free(frame);
  }
  std::free(top);
  return found;
}

class HostWindowsOverTheBoard : public testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    ASSERT_TRUE(display.ready()) << "no X server";
    if (GetParam() && !display.startWindowManager()) GTEST_SKIP() << "no window manager installed";
    const std::string home = testenv::testDirectory();
    host = std::make_unique<xtest::Program>(
        std::vector<std::string>{testenv::binPath("Velliqor"), "--script", "-"},
        std::vector<std::string>{"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb", "QT_XCB_GL_INTEGRATION=none",
                                 "ZAMO_PLUGIN_DIR=" + testenv::binPath("../plugins"), "XDG_CONFIG_HOME=" + home + "/config",
                                 "XDG_DATA_HOME=" + home + "/data"});
    ASSERT_TRUE(host->running());
  }
  void TearDown() override {
    if (host) host->writeLine("quit");
  }

  // Runs a script command; the lines it printed before its "ok" (false: it failed or never ended).
  bool ask(const std::string& command, std::string* answer = nullptr) {
    host->writeLine(command);
    for (std::string line = host->readLine(std::chrono::seconds(60)); !line.empty(); line = host->readLine(std::chrono::seconds(60))) {
      if (line == "ok " + command) return true;
      if (line == "FAILED " + command) return false;
      if (answer && line.rfind(command + ' ', 0) == 0) *answer = line.substr(command.size() + 1);
    }
    return false;
  }
  xcb_window_t board() {
    std::string where;
    if (!ask("where window", &where)) return XCB_NONE;
    std::istringstream fields(where);
    long x, y, w, h;
    unsigned long native = 0;
    fields >> x >> y >> w >> h >> native;
    return static_cast<xcb_window_t>(native);
  }
  bool shownAboveTheBoard(const std::string& name, xcb_window_t boardWindow) {
    return eventually([&] {
      const xcb_window_t window = findWindow(display, name);
      return window != XCB_NONE && display.isAbove(window, boardWindow);
    });
  }

  xtest::VirtualDisplay display;
  std::unique_ptr<xtest::Program> host;
};

TEST_P(HostWindowsOverTheBoard, APluginsWindowAndItsMessageBoxComeUpAboveTheBoard) {
  ASSERT_TRUE(ask("wait 0"));
  const xcb_window_t boardWindow = board();
  ASSERT_NE(boardWindow, XCB_NONE);
  // The companion launcher's way: the desktop through the board, which is kept above the programs.
  ASSERT_TRUE(ask("trigger topic.desktop"));
  // A puzzle of the empty page: first the box "No image." (no parent, modal), then the puzzle window.
  host->writeLine("trigger jigsawtool");
  EXPECT_TRUE(shownAboveTheBoard("Puzzle", boardWindow)) << "the box is out of sight";
  std::string box;
  ASSERT_TRUE(ask("box", &box));
  EXPECT_EQ(box, "Puzzle: No image.");
  ASSERT_TRUE(ask("dialog accept"));
  ASSERT_TRUE(ask("wait 200"));
  EXPECT_TRUE(shownAboveTheBoard("Puzzle", boardWindow)) << "the puzzle window is out of sight";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, HostWindowsOverTheBoard, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "None"; });

}  // namespace
