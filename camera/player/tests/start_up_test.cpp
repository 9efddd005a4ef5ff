/*
 * Follows the player from its command line to its exit. The first tests need no application
 * object: they check what parsing leaves in the process-wide RootManager, and that arguments
 * joined into one line split into the same arguments again. The others run MemoApp::initInstance()
 * on the fixture's QApplication and look at the window, the camera source, the message boxes and
 * the single-instance mutex. Since the mutex and the RootManager are shared by the whole process,
 * an application object has to go before the next start is tried.
 */
#include <QMenuBar>
#include <functional>
#include <new>
#include <stdexcept>

#include "command_info.h"
#include "log_receiver.h"
#include "main_frame.h"
#include "memo_app.h"
#include "memo_logic.h"
#include "player_fixture.h"
#include "player_protocol.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/message_box.h"
#include "winsys/sync.h"
#include "wox/exception.h"
#include "wox/interproc_receiver.h"

using namespace memo;

namespace {

// A command line and what parsing it must leave in the RootManager.
struct CommandCase {
  const char* line;
  int type;
  const char* path;
  bool popup;
};

TEST(CommandLine, OptionsAndPlainTokens) {
  // An unknown option takes the next token with it: after "/foo bar" nothing is left, after "/foo
  // bar baz" the path is baz. The last token that sets a type wins, so "movie.vp /capture" ends as
  // 5 but keeps its path, while "/capture" followed by a path ends as 1. An empty quoted token
  // still counts as a path, which separates type 1 from type 0. Case does not matter in option
  // names.
  for (const CommandCase& c : {
           CommandCase{"ZamoPlayer", 0, "", true},
           CommandCase{"ZamoPlayer \"\"", 1, "", true},
           CommandCase{"ZamoPlayer /window", 0, "", false},
           CommandCase{"ZamoPlayer -window \"\"", 1, "", false},
           CommandCase{"ZamoPlayer /foo bar", 0, "", true},
           CommandCase{"ZamoPlayer /foo bar baz", 1, "baz", true},
           CommandCase{"ZamoPlayer /Capture", 5, "", true},
           CommandCase{"ZamoPlayer -CAPTURE", 5, "", true},
           CommandCase{"ZamoPlayer /RegServer", 7, "", true},
           CommandCase{"ZamoPlayer /unregserver", 6, "", true},
           CommandCase{"ZamoPlayer /DDE", 4, "", true},
           CommandCase{"ZamoPlayer movie.vp /capture", 5, "movie.vp", true},
           CommandCase{"ZamoPlayer /capture \"a b\"", 1, "a b", true},
           CommandCase{"ZamoPlayer /window \"a \\\"b\\\"\"", 1, "a \"b\"", false},
       }) {
    // Otherwise a path or a popup value of the case before could show up in this one.
    RootManager::instance().reset();
    MemoLogic logic;
    logic.parseCommandLine(c.line);
    EXPECT_EQ(RootManager::instance().commandType, c.type) << c.line;
    EXPECT_EQ(RootManager::instance().path, c.path) << c.line;
    EXPECT_EQ(RootManager::instance().popup, c.popup) << c.line;
  }
  RootManager::instance().reset();
}

// The command line joined from arguments, as CommandInfo hands its tokens back (options marked).
std::vector<std::pair<bool, std::string>> tokensOfJoined(const std::vector<std::string>& arguments) {
  // Holds pointers into the strings of arguments, which must stay unchanged while it is used.
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  CommandInfo info;
  info.init(joinCommandLine(static_cast<int>(argv.size()), argv.data()).c_str());
  std::vector<std::pair<bool, std::string>> tokens;
  bool isOption = false;
  const char* text = nullptr;
  // Only a null text ends the line; an empty argument arrives as a pointer to an empty string and
  // is kept.
  for (info.next(isOption, text); text; info.next(isOption, text)) tokens.emplace_back(isOption, text);
  return tokens;
}

TEST(CommandLine, ArgumentsComeBackThroughTheSplitter) {
  // The hard cases are backslashes before a quote or at the end of an argument, and arguments that
  // are empty or only blanks. "C:\Program Files\" needs quotes for its blank and ends in a
  // backslash, so it stands last in its line.
  const std::vector<std::vector<std::string>> cases = {
      {"/opt/zamo/ZamoPlayer", "", "a b", "say \"hi\"", "/window", "C:\\tmp"},
      {"/opt/my player/ZamoPlayer", "a b", "x\\"},
      {"p", "", "C:\\Program Files\\"},
      {"p", "dir\\", "a\"b\\", "\"\\", "x"},
      {"p", "a\\\\", "b\\\\\\", "c"},
      {"p", "\"", "\"\"", "\"quoted\"", "x"},
      {"p", "\"a b\"", "x"},
      {"p", "a\\\"b", "a \\\" b", "\\\"", "x"},
      {"p", "a\"", "a \"", "\" \"", " "},
      {"p", "", "", ""},
      {"p", "  ", "x  y", "x"},
      {"p", "-o", "/a b", "/x y\\"},
      {"p", "grüße", "日本 語\\"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    std::vector<std::pair<bool, std::string>> expected;
    // Starts at 1 because the splitter does not hand back the program name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      const std::string& a = arguments[i];
      // An option loses exactly one leading character: "/x y\" comes back marked, as "x y\".
      const bool option = !a.empty() && (a[0] == '-' || a[0] == '/');
      expected.emplace_back(option, option ? a.substr(1) : a);
    }
    EXPECT_EQ(tokensOfJoined(arguments), expected) << arguments[0] << " " << arguments[1];
  }
}

TEST(CommandLine, ArgumentThatCannotComeBackIsRefused) {
  // A quoted token cannot end in a backslash unless it ends the line.
  const char* argv[] = {"p", "a b\\", "x"};
  // The blank forces quotes and x follows, so joining throws instead of returning a line that
  // would split differently.
  EXPECT_THROW(joinCommandLine(3, argv), std::invalid_argument);
}

// Adds the application object to the fixture; the tests read the started window through it.
class StartUpTest : public playertest::PlayerFixture {
protected:
  void TearDown() override {
    // The application goes while the QApplication and the root manager, which the base tear-down
    // ends, still exist.
    app.reset();
    PlayerFixture::TearDown();
  }
  // False means that the program is to end at once, not necessarily that something failed.
  bool start(const std::string& line) {
    app = std::make_unique<MemoApp>();
    return app->initInstance(line);
  }
  static bool mutexIsFree() {
    HANDLE probe = CreateMutexA(nullptr, FALSE, kSingleInstanceMutex);
    // Read before CloseHandle(), which may change the last error. The name already exists as long
    // as some other handle to the mutex is open.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(probe);
    // A probe that could not be created counts as not free.
    return probe && !existed;
  }
  std::unique_ptr<MemoApp> app;
};

TEST_F(StartUpTest, NoArgumentGivesFrameViewAndReceiverButNoCamera) {
  ASSERT_TRUE(start("ZamoPlayer"));
  ASSERT_NE(app->mainWindow(), nullptr);
  EXPECT_TRUE(app->mainWindow()->isPopup());
  EXPECT_TRUE(app->mainWindow()->menuBar()->actions().isEmpty());
  EXPECT_TRUE(app->mainWindow()->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(app->mainWindow()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(app->mainWindow()->windowTitle(), QStringLiteral("Dravelin Software"));
  EXPECT_EQ(app->mainWindow()->view()->getState(), PLAYER_STATE_CLOSED);
  EXPECT_TRUE(RootManager::instance().logic()->isStarted());
  // Still null, so the view never asked the factory for a source.
  EXPECT_EQ(lastSource, nullptr);
}

TEST_F(StartUpTest, CommandsThatOpenTheCamera) {
  for (const char* line : {"ZamoPlayer \"\"", "ZamoPlayer /capture", "ZamoPlayer -Capture /window"}) {
    // The pointer of the round before would let the check below pass without a new source.
    lastSource = nullptr;
    ASSERT_TRUE(start(line)) << line;
    EXPECT_NE(lastSource, nullptr) << line;
    EXPECT_EQ(app->mainWindow()->view()->getState(), PLAYER_STATE_PLAYING) << line;
    // Gives up the mutex, which the next start would otherwise meet as a second instance.
    app.reset();
  }
}

TEST_F(StartUpTest, WindowOptionGivesTheFramedWindowWithMenus) {
  ASSERT_TRUE(start("ZamoPlayer /window"));
  MainFrame* frame = app->mainWindow();
  EXPECT_FALSE(frame->isPopup());
  QStringList texts;
  for (QAction* menu : frame->menuBar()->actions()) {
    texts << menu->text();
    // Puts titles, items with their command numbers, and separators into one list, so the
    // comparison also covers their order.
    for (QAction* item : menu->menu()->actions())
      texts << (item->isSeparator() ? QStringLiteral("-") : item->text() + "=" + item->data().toString());
  }
  EXPECT_EQ(texts, (QStringList{"ﾌｧｲﾙ(&F)", "開く(&O)...=57601", "保存(&S)...=32785", "-", "バージョン情報(&A)...=57664", "-",
                                "終了(&X)=57665", "再生(&P)", "再生/一時停止(&P)=32783", "停止(&S)=32784"}));
}

TEST_F(StartUpTest, CommandsThatEndTheProgramAtOnce) {
  for (const char* line : {"ZamoPlayer /RegServer", "ZamoPlayer /UnregServer", "ZamoPlayer /dde"}) {
    EXPECT_FALSE(start(line)) << line;
    EXPECT_EQ(app->mainWindow(), nullptr) << line;
    app.reset();
    // Checked once the application object is gone; the probe would also find a handle it still
    // held.
    EXPECT_TRUE(mutexIsFree()) << line;
  }
}

TEST_F(StartUpTest, SecondInstanceEndsBeforeCreatingAnyWindow) {
  ASSERT_TRUE(start("ZamoPlayer"));
  MemoApp second;
  // The running player's objects are the process's here, so the second one only meets the mutex.
  EXPECT_FALSE(second.initInstance("ZamoPlayer \"\""));
  EXPECT_FALSE(second.holdsInstanceMutex() && second.mainWindow());
  EXPECT_EQ(second.mainWindow(), nullptr);
  // The empty path would make a first instance open the camera, so a null source shows that the
  // command was not carried out.
  EXPECT_EQ(lastSource, nullptr);
}

// An application whose new-file command fails, as creating the main frame can: before the receiver.
class AppWithFailingFrame : public MemoApp {
public:
  explicit AppWithFailingFrame(std::function<void()> failure) : failure_(std::move(failure)) {}
  void newDocument() override { failure_(); }

private:
  std::function<void()> failure_;
};

TEST_F(StartUpTest, FailureBeforeTheReceiverIsReportedAndEndsStartUp) {
  winsys::RecordingMessageBoxSink boxes;
  winsys::ScopedMessageBoxSink scope(boxes);
  // The sink keeps the boxes of earlier cases; counting from an index picks out the new ones.
  const auto shownSince = [&](std::size_t from) {
    std::vector<std::string> texts;
    const auto all = boxes.boxes();
    for (std::size_t i = from; i < all.size(); ++i) texts.push_back(all[i].text);
    return texts;
  };
  struct Case {
    std::function<void()> failure;
    std::string text;
  };
  // A wox::Exception shows its own text, any text of bad_alloc is replaced by the general start-up
  // message, and both get the same code at the end.
  for (const Case& c : {Case{[] { throw wox::Exception("no frame"); }, "no frame-(e8020001)"},
                        Case{[] { throw std::bad_alloc(); }, "起動できませんでした。(VD002)-(e8020001)"}}) {
    SCOPED_TRACE(c.text);
    const std::size_t before = boxes.boxes().size();
    app = std::make_unique<AppWithFailingFrame>(c.failure);
    // The exception must not leave initInstance(): it becomes a message box and the result false.
    EXPECT_FALSE(app->initInstance("ZamoPlayer"));
    EXPECT_EQ(shownSince(before), std::vector<std::string>{c.text});
    EXPECT_FALSE(RootManager::instance().logic()->isStarted());
    // What the program does when start-up ended: the next player may start.
    app->exitInstance();
    // Asked while the application object still exists, so exitInstance() itself has to release the
    // mutex.
    EXPECT_TRUE(mutexIsFree());
    app.reset();
  }
}

TEST_F(StartUpTest, ExitTellsTheLogReceiverOnceThatThePlayerQuits) {
  // The second line ends start-up at once, and even then the exit has to be reported.
  for (const char* line : {"ZamoPlayer", "ZamoPlayer /RegServer"}) {
    logtest::LogReceiver logReceiver("zamoplayer", "1");
    ASSERT_TRUE(logReceiver.started());
    // As the program runs it: start, exit, and the application object goes.
    app = std::make_unique<MemoApp>();
    app->initInstance(line);
    EXPECT_TRUE(logReceiver.requests().empty()) << line;
    app->exitInstance();
    app.reset();
    // Read after the object is gone, so a second "Q" from its destructor would be noticed.
    EXPECT_EQ(logReceiver.requests(), std::vector<std::string>{"Q"}) << line;
  }
}

}  // namespace
