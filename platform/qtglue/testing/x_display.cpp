/*
 * Gives tests an X server of their own, runs programs on it and asks it about its windows. Program
 * starts a child with pipes on its stdin and stdout. VirtualDisplay starts Xvfb, learns the
 * display name from it and keeps a client connection for the queries; the window manager, the
 * compositor and other clients are Programs with DISPLAY set to that name. WindowProgram learns
 * its window's ids from the first line its child prints, while the other start-ups are polled for
 * with eventually.
 */
#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "test_env.h"

extern char** environ;

namespace xtest {
namespace {

constexpr std::uint32_t kIconicState = 3;

// The current environment with extra laid over it. An inherited entry of the same name is left
// out, since with two of them the child might find the old one: DISPLAY=:0 with the extra
// DISPLAY=:5 leaves only DISPLAY=:5.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string item = *entry;
    const std::string name = item.substr(0, item.find('='));
    bool replaced = false;
    for (const std::string& e : extra) replaced = replaced || e.substr(0, e.find('=')) == name;
    if (!replaced) result.push_back(item);
  }
  result.insert(result.end(), extra.begin(), extra.end());
  return result;
}

// The pointers lead into the strings of items, which must stay alive and unchanged until the spawn
// call returns. The null at the end is what marks the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& items) {
  std::vector<char*> result;
  for (std::string& item : items) result.push_back(item.data());
  result.push_back(nullptr);
  return result;
}

// Ends a program. One asked to end by another signal gets a few seconds, then is killed: an X server
// that takes SIGTERM just before it goes to sleep sleeps on without ending.
void reap(pid_t& pid, int signal = SIGKILL) {
  // kill takes 0 and -1 for whole groups of processes, so a child that never started or is already
  // collected must stop here.
  if (pid <= 0) return;
  ::kill(pid, signal);
  int status = 0;
  const auto givenUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  pid_t ended = 0;
  // With SIGKILL the loop is passed over and ended stays 0, so the block below does the blocking
  // wait. A negative result means there is no child to wait for, and that block is skipped.
  while (signal != SIGKILL && (ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < givenUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  // Makes a second call do nothing; the number may by then belong to another process.
  pid = -1;
}

template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply) {
  return std::unique_ptr<Reply, decltype(&std::free)>(reply, &std::free);
}

// The 0 has the server create a name it does not know yet, so an atom fetched before a window
// manager or compositor starts is already the right one.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  auto reply = owned(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  auto reply = owned(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
  // The length is in bytes, and 4 of them hold one window id.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return XCB_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The order is that of native_window_program's argv: title, x, y, width, height, then the optional
// report word.
std::vector<std::string> windowProgramArguments(const std::string& title, int x, int y, int width, int height,
                                               Reports reports) {
  std::vector<std::string> arguments = {testenv::binPath("native_window_program"), title, std::to_string(x),
                                        std::to_string(y), std::to_string(width), std::to_string(height)};
  if (reports == Reports::Covering) arguments.push_back("watch");
  if (reports == Reports::Keys) arguments.push_back("keys");
  return arguments;
}

}  // namespace

// Failure leaves no exception: without pipes nothing is started, and a failed spawn sets pid_ to
// -1. The parent closes its copies of the child's ends, so reading out_ comes to an end once the
// child's side is closed.
Program::Program(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  int input[2], output[2];
  // Close-on-exec keeps these descriptors out of other children. One that inherited the write end
  // of this stdin would hold it open, and the program would not see it close. The copies dup2
  // makes on 0 and 1 do not carry the flag.
  if (::pipe2(input, O_CLOEXEC) != 0) return;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environmentWith(extraEnv);
  std::vector<char*> argp = pointers(args), envp = pointers(env);
  if (posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  in_ = input[1];
  out_ = output[0];
}

Program::~Program() {
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  reap(pid_);
}

// Returns the line without its newline, or an empty string on timeout, end of output or error. The
// rest stays in buffered_: after a chunk "a\nb\n" the first call gives "a" and the next gives "b"
// without reading. An unfinished line is kept for the next call too.
std::string Program::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    // The time left is worked out anew each round, so output that arrives in small pieces cannot
    // stretch the timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd descriptor{out_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) return std::string();
    char chunk[256];
    const ssize_t length = ::read(out_, chunk, sizeof chunk);
    if (length <= 0) return std::string();
    buffered_.append(chunk, static_cast<std::size_t>(length));
  }
}

// Starts with what readLine had read but not handed out. A result means that the program closed
// its output and exited with 0; a timeout, a read error, a signal or another exit code gives
// nullopt.
std::optional<std::string> Program::outputToEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string output = std::move(buffered_);
  buffered_.clear();
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd descriptor{out_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t length = ::read(out_, chunk, sizeof chunk);
    if (length < 0) return std::nullopt;
    if (length == 0) break;
    output.append(chunk, static_cast<std::size_t>(length));
  }
  int status = 0;
  if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  // The child is collected, so the destructor must not signal its number again.
  pid_ = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

void Program::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(in_, text.data(), text.size()) < 0) return;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  // Xvfb picks a free display number and writes it to the descriptor once it accepts clients.
  int numberPipe[2];
  // No close-on-exec here: the server has to inherit the write end, whose number it gets on its
  // command line.
  if (::pipe(numberPipe) != 0) return;
  const std::string fd = std::to_string(numberPipe[1]);
  std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0",
                                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
  std::vector<char*> argp = pointers(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, numberPipe[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&server_, argp[0], &actions, nullptr, argp.data(), environ) != 0) server_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(numberPipe[1]);
  // The server writes the number and then a newline: read both before closing, or its second write fails.
  std::string number;
  pollfd descriptor{numberPipe[0], POLLIN, 0};
  char c = 0;
  // Each byte may take up to 20 seconds. If the server dies, the write end closes with it and the
  // read returns 0, which ends the loop.
  while (server_ > 0 && number.find('\n') == std::string::npos && ::poll(&descriptor, 1, 20000) > 0 &&
         ::read(numberPipe[0], &c, 1) == 1)
    number += c;
  ::close(numberPipe[0]);
  // Only a number followed by its newline counts: "7\n" gives ":7". Otherwise name_ stays empty
  // and no connection is made.
  if (!number.empty() && number.back() == '\n') name_ = ":" + std::to_string(std::atoi(number.c_str()));
  if (name_.empty()) return;
  int screen = 0;
  connection_ = xcb_connect(name_.c_str(), &screen);
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

// The clients go before the server they are connected to: first the compositor and the window
// manager, then our own connection.
VirtualDisplay::~VirtualDisplay() {
  compositor_.reset();
  windowManager_.reset();
  if (connection_) xcb_disconnect(connection_);
  reap(server_, SIGTERM);  // the server removes its lock file and socket
}

// False when openbox is not installed or does not announce itself in time. A started process is
// not enough, as windows shown before it manages the display would be handled differently.
bool VirtualDisplay::startWindowManager() {
  if (::access("/usr/bin/openbox", X_OK) != 0) return false;
  windowManager_ = std::make_unique<Program>(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                                             std::vector<std::string>{"DISPLAY=" + name_});
  return eventually([this] { return windowManagerRuns(); }, kStartTimeout);
}

bool VirtualDisplay::startCompositor() {
  if (::access("/usr/bin/xcompmgr", X_OK) != 0) return false;
  compositor_ = std::make_unique<Program>(std::vector<std::string>{"/usr/bin/xcompmgr"},
                                          std::vector<std::string>{"DISPLAY=" + name_});
  // A compositing manager owns the selection _NET_WM_CM_S<screen>.
  const xcb_atom_t selection = atom(connection_, "_NET_WM_CM_S0");
  // Owning the selection is the sign that the compositor is at work; its process starts earlier
  // than that.
  return eventually([this, selection] {
    auto owner = owned(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
  }, kStartTimeout);
}

bool VirtualDisplay::windowManagerRuns() {
  const xcb_atom_t check = atom(connection_, "_NET_SUPPORTING_WM_CHECK");
  const xcb_window_t window = windowProperty(connection_, root_, check);
  // The root's property can outlast the window manager that set it. The window it names must
  // therefore still exist and name itself.
  return window != XCB_NONE && windowProperty(connection_, window, check) == window;
}

// A client that runs past the timeout is killed when client goes out of scope.
std::optional<std::string> VirtualDisplay::run(const std::vector<std::string>& argv,
                                               std::chrono::milliseconds timeout) const {
  Program client(argv, {"DISPLAY=" + name_});
  if (!client.running()) return std::nullopt;
  return client.outputToEnd(timeout);
}

// The root's children, bottom first, as the server lists them; unmapped ones are included.
std::vector<xcb_window_t> VirtualDisplay::stacking() {
  auto tree = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// Climbs until the parent is the root: for a client inside a window manager's frame this gives the
// frame, for an unmanaged window the window itself. If the window is gone, the last id reached is
// returned.
xcb_window_t VirtualDisplay::topLevelOf(xcb_window_t window) {
  for (;;) {
    auto tree = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree || tree->parent == root_ || tree->parent == XCB_NONE) return window;
    window = tree->parent;
  }
}

// Compares the top-level windows, since only children of the root share one stacking order. False
// also when either is missing or both lie in the same frame, so a false result does not prove that
// b is above a.
bool VirtualDisplay::isAbove(xcb_window_t a, xcb_window_t b) {
  const std::vector<xcb_window_t> order = stacking();
  const xcb_window_t topA = topLevelOf(a), topB = topLevelOf(b);
  int indexA = -1, indexB = -1;
  for (int i = 0; i < static_cast<int>(order.size()); ++i) {
    if (order[i] == topA) indexA = i;
    if (order[i] == topB) indexB = i;
  }
  return indexA >= 0 && indexB >= 0 && indexA > indexB;
}

bool VirtualDisplay::viewable(xcb_window_t window) {
  auto attributes = owned(
      xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
  // Viewable means that the window and all its ancestors are mapped, so a mapped client in an
  // unmapped frame does not count.
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Does a window manager's part where none runs: marks the window iconic, then unmaps it. WM_STATE
// is both the name and the type of the property, and its second item, the icon window, is none.
void VirtualDisplay::iconifyByHand(xcb_window_t window) {
  const xcb_atom_t state = atom(connection_, "WM_STATE");
  const std::uint32_t iconic[2] = {kIconicState, XCB_NONE};
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, state, state, 32, 2, iconic);
  xcb_unmap_window(connection_, window);
  // No reply is awaited here, so without the flush the requests could stay in the buffer.
  xcb_flush(connection_);
}

WindowProgram::WindowProgram(const VirtualDisplay& display, const std::string& title, int x, int y, int width,
                             int height, Reports reports)
    : program_(windowProgramArguments(title, x, y, width, height, reports),
               {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb"}) {
  // The program answers "<window id> <native id>" once its window is on the screen.
  const std::string line = program_.readLine();
  unsigned long id = 0, native = 0;
  // After a timeout the line is empty, nothing matches and neither id is set.
  if (std::sscanf(line.c_str(), "%lu %lu", &id, &native) == 2) {
    window_ = hwndFromId(static_cast<DWORD>(id));
    native_ = static_cast<xcb_window_t>(native);
  }
}

// The condition is tried before the clock is looked at, so it runs at least once even with a
// timeout of zero. The timeout does not interrupt a condition that itself takes long.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace xtest
