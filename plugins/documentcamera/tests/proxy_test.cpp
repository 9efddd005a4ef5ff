// The player link against a stand-in player: connect, start and retry, requests and notifications in
// their exact bytes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>

#include "doccamfixture.h"
#include "fakeplayer.h"
#include "topiczamoohc.h"
#include "winsys/clock.h"
#include "wox/exception.h"

namespace {

// The link's waits on a test clock while alive.
class ScopedProxyClock {
public:
  // Only the clock's address is handed over, so the clock must outlive this object: declare it
  // first, and reverse destruction order clears the pointer in time.
  explicit ScopedProxyClock(winsys::Clock& clock) { VideoPlayerProxy::setClock(&clock); }
  // Resets to null, not to the clock set before, so two of these must not be nested.
  ~ScopedProxyClock() { VideoPlayerProxy::setClock(nullptr); }
  // A copy's destructor would take the test clock away while the original still relies on it.
  ScopedProxyClock(const ScopedProxyClock&) = delete;
  ScopedProxyClock& operator=(const ScopedProxyClock&) = delete;
};


class ProxyTest : public DocCamTest {
protected:
  // Holds the shared instance for the whole test, so the link's state carries over from one call
  // to the next.
  boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
};

TEST_F(ProxyTest, ConnectsToARunningPlayerWithItsReceiverName) {
  FakePlayer player;
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  ASSERT_TRUE(proxy->hasReceiver());
  const std::string part = proxy->receiverName();
  // rfind with position 0 matches only at the start, so this is a prefix test; the rest of the
  // name varies between connects.
  EXPECT_EQ(part.rfind("AUTONAME", 0), 0u) << part;
  ASSERT_EQ(player.requests().size(), 1u);
  // The connect message is a single 0 byte followed by the receiver's name, which tells the player
  // where to send its notifications.
  EXPECT_EQ(player.requests()[0], wire({0}) + wireString(part));

  // Connected: no second message.
  EXPECT_EQ(proxy->connectPlayer(nullptr), 0);
  EXPECT_EQ(player.requests().size(), 1u);
}

TEST_F(ProxyTest, APlayerThatHasGoneIsStartedAgainAtTheNextConnect) {
  // Without the program in place the launcher is never called, as FailedStartsKeepNoReceiver
  // shows.
  putPlayerProgram();
  winsys::ManualClock clock;
  ScopedProxyClock useClock(clock);
  auto player = std::make_unique<FakePlayer>();
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  const std::string first = proxy->receiverName();
  int launches = 0;
  // Creating the fake inside the launcher plays the part of the new process: from here on there is
  // something to answer the next try.
  VideoPlayerProxy::setLauncher([&](const QString&, const QStringList&) {
    ++launches;
    player = std::make_unique<FakePlayer>();
    return true;
  });

  // The proxy is not told. It still holds its receiver, so the next connect has to find out for
  // itself that nobody answers.
  player.reset();  // the player exits while the link is kept
  EXPECT_EQ(proxy->connectPlayer(nullptr), 0);
  EXPECT_EQ(launches, 1);
  ASSERT_TRUE(player);
  // The restarted player gets a fresh receiver name; the old one belonged to the link that was
  // lost.
  EXPECT_NE(proxy->receiverName(), first);
  EXPECT_EQ(player->connectedReceiver(), proxy->receiverName());
  EXPECT_EQ(proxy->play(), 0);
}

TEST_F(ProxyTest, StartsTheProgramOnceAndRetriesEvery500msUntilItAnswers) {
  putPlayerProgram();
  winsys::ManualClock clock;
  ScopedProxyClock useClock(clock);
  std::unique_ptr<FakePlayer> player;
  QStringList started;
  VideoPlayerProxy::setLauncher([&](const QString& program, const QStringList& arguments) {
    started << program << arguments;
    FakePlayer::Settings settings;
    settings.refuseConnects = 2;  // still starting up for the first two tries
    player.reset(new FakePlayer(settings));
    return true;
  });
  EXPECT_EQ(proxy->connectPlayer(nullptr), 0);
  EXPECT_EQ(started, QStringList({zamopaths::playerFolder() + "/ZamoPlayer", QString()}));
  EXPECT_EQ(player->connects(), 3);
  // Worked through: after the launch, tries one and two are refused and each is followed by 500
  // ms; the third is accepted and followed by the 300 ms settling time. That makes three connects
  // and 1300 ms on the test clock.
  EXPECT_EQ(clock.sleeps(), std::vector<DWORD>({500, 500, 300}));
  EXPECT_TRUE(proxy->hasReceiver());
  EXPECT_EQ(player->connectedReceiver(), proxy->receiverName());
}

TEST_F(ProxyTest, FirstRetrySucceedingStillSettles300ms) {
  putPlayerProgram();
  winsys::ManualClock clock;
  ScopedProxyClock useClock(clock);
  std::unique_ptr<FakePlayer> player;
  VideoPlayerProxy::setLauncher([&](const QString&, const QStringList&) {
    player.reset(new FakePlayer);
    return true;
  });
  EXPECT_EQ(proxy->connectPlayer(nullptr), 0);
  // The first try after the launch comes without a wait, so no 500 appears, only the settling
  // time.
  EXPECT_EQ(clock.sleeps(), std::vector<DWORD>({300}));
}

TEST_F(ProxyTest, FailedStartsKeepNoReceiver) {
  struct Case {
    const char* what;
    bool program;
    bool launches;
  } cases[] = {{"no program", false, true}, {"start refused", true, false}};
  // The order of the cases matters: the program file, once put in place, stays for the rest of the
  // test, so the case without it must run first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.program) putPlayerProgram();
    winsys::ManualClock clock;
    ScopedProxyClock useClock(clock);
    int launches = 0;
    VideoPlayerProxy::setLauncher([&](const QString&, const QStringList&) {
      ++launches;
      return c.launches;
    });
    EXPECT_NE(proxy->connectPlayer(nullptr), 0);
    EXPECT_FALSE(proxy->hasReceiver());
    // Retrying makes sense only after a successful launch, so neither failure may spend time
    // waiting.
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(launches, c.program ? 1 : 0);
  }
}

TEST_F(ProxyTest, GivesUpAfterAMinuteWithoutAnAnswer) {
  putPlayerProgram();
  winsys::ManualClock clock;
  ScopedProxyClock useClock(clock);
  // Reports a successful launch but creates no player, so every retry goes unanswered.
  VideoPlayerProxy::setLauncher([](const QString&, const QStringList&) { return true; });
  EXPECT_EQ(proxy->connectPlayer(nullptr), E_FAIL);
  EXPECT_FALSE(proxy->hasReceiver());
  const std::vector<DWORD> sleeps = clock.sleeps();
  ASSERT_FALSE(sleeps.empty());
  // All sleeps are retry waits; the 300 ms settling time would show up here if a connect had
  // wrongly counted as successful.
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 500u), static_cast<long>(sleeps.size()));
  // Time passes only in the sleeps: the last try comes just after the 60000 ms limit.
  EXPECT_EQ(sleeps.size(), 121u);
}

TEST_F(ProxyTest, AfterClosingTheNextConnectUsesANewReceiver) {
  FakePlayer player;
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  const std::string first = proxy->receiverName();
  EXPECT_EQ(proxy->closePlayer(), 0);
  EXPECT_FALSE(proxy->hasReceiver());
  // Closing is an ordinary action message with code 3. The fake keeps running after it, so the
  // second connect reaches the same player without a launch.
  EXPECT_EQ(player.requests().back(), wire({1, 3, 0}));
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  EXPECT_NE(proxy->receiverName(), first);
  EXPECT_EQ(player.connectedReceiver(), proxy->receiverName());
}

TEST_F(ProxyTest, EveryOperationSendsItsBytes) {
  FakePlayer::Settings settings;
  // Events would disturb the count: an opened event, for one, makes the proxy ask for the state,
  // and each case must see exactly one request.
  settings.eventsOnActions = false;
  FakePlayer player(settings);
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  int colour = 0;
  int window = 0;
  int size[2];
  RECT rect;
  // The expected bytes follow two patterns: actions are 1, code, 0, with any text appended, and
  // queries are 3, code. Every call must come out as 0, so the state case maps the expected state
  // 1 to 0.
  struct Case {
    const char* what;
    std::function<int()> call;
    Bytes sent;
  } cases[] = {
      {"play", [&] { return proxy->play(); }, wire({1, 4, 0})},
      {"pause", [&] { return proxy->pause(); }, wire({1, 5, 0})},
      {"stop", [&] { return proxy->stop(); }, wire({1, 6, 0})},
      {"show", [&] { return proxy->showWindow(); }, wire({1, 1, 0})},
      {"hide", [&] { return proxy->hideWindow(); }, wire({1, 2, 0})},
      {"scale up", [&] { return proxy->scaleUp(); }, wire({1, 16, 0})},
      {"scale down", [&] { return proxy->scaleDown(); }, wire({1, 17, 0})},
      {"brighten", [&] { return proxy->brighten(); }, wire({1, 26, 0})},
      {"darken", [&] { return proxy->darken(); }, wire({1, 27, 0})},
      {"auto focus", [&] { return proxy->autoFocus(); }, wire({1, 28, 0})},
      {"zoom in", [&] { return proxy->zoomIn(); }, wire({1, 29, 0})},
      {"zoom out", [&] { return proxy->zoomOut(); }, wire({1, 30, 0})},
      {"open", [&] { return proxy->openSource("@Zamo"); }, wire({1, 9, 0}) + wireString("@Zamo")},
      {"release", [&] { return proxy->releaseSource("@Zamo"); }, wire({1, 25, 0}) + wireString("@Zamo")},
      {"save", [&] { return proxy->saveImage("/tmp/still.png"); }, wire({1, 0, 0}) + wireString("/tmp/still.png")},
      {"state", [&] { return proxy->getState() == 1 ? 0 : -1; }, wire({3, 0})},
      {"fill colour", [&] { return proxy->getFillColor(colour); }, wire({3, 5})},
      {"image rect", [&] { return proxy->getImageRect(size, rect); }, wire({3, 8})},
      {"main window", [&] { return proxy->getMainWindow(window); }, wire({3, 6})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player.clearRequests();
    EXPECT_EQ(c.call(), 0);
    ASSERT_EQ(player.requests().size(), 1u);
    EXPECT_EQ(player.requests()[0], c.sent);
  }
}

TEST_F(ProxyTest, QueryAnswersAreReadOnlyWhenComplete) {
  FakePlayer player;
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  player.configure([](FakePlayer::Settings& s) {
    s.fillColour = 0x00332211;
    s.mainWindow = 77;
    s.state = 3;
  });
  // Starting at -1 makes an output that was never written differ from both a real answer and the 0
  // of a refusal.
  int colour = -1;
  int window = -1;
  int size[2] = {-1, -1};
  RECT rect{-1, -1, -1, -1};
  EXPECT_EQ(proxy->getFillColor(colour), 0);
  EXPECT_EQ(colour, 0x00332211);
  EXPECT_EQ(proxy->getMainWindow(window), 0);
  EXPECT_EQ(window, 77);
  EXPECT_EQ(proxy->getState(), 3);
  EXPECT_EQ(proxy->getImageRect(size, rect), 0);
  EXPECT_EQ(size[0], 640);
  EXPECT_EQ(size[1], 480);
  EXPECT_EQ(rect.left, 180);
  EXPECT_EQ(rect.bottom, 540);

  // A refusing player leaves the outputs at 0 (state: 0 whatever the value).
  player.configure([](FakePlayer::Settings& s) {
    s.fillResult = E_FAIL;
    s.mainWindowResult = E_FAIL;
    s.stateResult = E_FAIL;
  });
  EXPECT_EQ(proxy->getFillColor(colour), E_FAIL);
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(proxy->getMainWindow(window), E_FAIL);
  EXPECT_EQ(window, 0);
  // getState() returns the state itself and has no separate error result, so a refusal can only
  // show as 0.
  EXPECT_EQ(proxy->getState(), 0);

  // Short replies count as none; the rectangle outputs stay as they were.
  player.configure([](FakePlayer::Settings& s) { s.truncateQueries = true; });
  // Fresh marker values: a partly read reply would overwrite them. The rectangle query differs
  // here from a refused colour query, which sets its output to 0.
  size[0] = 5;
  rect.left = 6;
  EXPECT_EQ(proxy->getImageRect(size, rect), E_FAIL);
  EXPECT_EQ(size[0], 5);
  EXPECT_EQ(rect.left, 6);
  EXPECT_EQ(proxy->getFillColor(colour), E_FAIL);
  EXPECT_EQ(proxy->getState(), 0);
}

TEST_F(ProxyTest, UnreachablePlayerAnswersFailures) {
  int colour = 0;
  EXPECT_EQ(proxy->play(), E_FAIL);
  // Showing the window counts as done even with no player to show it, whereas play() on the same
  // missing link reports E_FAIL.
  EXPECT_EQ(proxy->showWindow(), 0);
  EXPECT_EQ(proxy->getState(), 0);
  EXPECT_EQ(proxy->getFillColor(colour), E_FAIL);
}

TEST_F(ProxyTest, RefusedOpenThrowsWithTheTextOrTheResult) {
  FakePlayer player;
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  // The exception carries one or the other: with a text from the player, that text and code 0;
  // without one, an empty message and the player's result, here -5.
  struct Case {
    int result;
    std::string text;
    std::string message;
    int code;
  } cases[] = {{-5, "", "", -5}, {-5, "Camera is not connected.", "Camera is not connected.", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    player.configure([&](FakePlayer::Settings& s) {
      s.openResult = c.result;
      s.openText = c.text;
    });
    try {
      proxy->open("@Zamo");
      // Reached only if open() returns normally, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const wox::UserRetryException& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.code(), c.code);
    }
  }
}

TEST_F(ProxyTest, OpenWaitsWhileClosedForAtMost30s) {
  FakePlayer::Settings settings;
  settings.eventsOnActions = false;  // the player stays closed
  FakePlayer player(settings);
  ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
  {
    // The inner block ends this clock's use before the second one is installed below; overlapping
    // guards would leave the proxy without its test clock.
    winsys::ManualClock clock;
    ScopedProxyClock useClock(clock);
    const std::uint64_t start = clock.nowMs();
    // The player accepts the open itself, but its state never leaves closed, so the failure comes
    // from the time limit and not from a refusal.
    EXPECT_EQ(proxy->open("@Zamo"), E_FAIL);
    const std::vector<DWORD> polls = clock.sleeps();
    EXPECT_EQ(polls.size(), 301u);  // the look after 30100 ms is the first past the limit
    EXPECT_EQ(std::count(polls.begin(), polls.end(), 100u), static_cast<long>(polls.size()));
    EXPECT_EQ(clock.nowMs() - start, 30100u);
  }
  // Playing at once: no wait, and the state is taken.
  player.configure([](FakePlayer::Settings& s) { s.state = 4; });
  winsys::ManualClock clock;
  ScopedProxyClock useClock(clock);
  EXPECT_EQ(proxy->open("@Zamo"), 0);
  // The state is looked at before the first sleep, so a player that already reports 4 costs no
  // waiting.
  EXPECT_TRUE(clock.sleeps().empty());
  EXPECT_EQ(proxy->storedState(), 4);
}

// Adds a page as the proxy's owner, so that a notification can be followed from the player through
// the proxy to the page.
class NotificationTest : public ProxyTest {
protected:
  // The player member already exists when this runs, so the connect finds it and needs no launch.
  void SetUp() override {
    ASSERT_EQ(proxy->connectPlayer(nullptr), 0);
    topic.reset(new CTopicZamoOhc("@Zamo"));
    proxy->setOwner(topic.get());
  }
  // The page's destructor still sends requests, so it goes while the player and the link are
  // alive.
  void TearDown() override { topic.reset(); }
  // How often the page was handed a frame: each hand-over asks the player's state once.
  int frameCalls() { return player.countOf(wire({3, 0})); }
  // Sends and waits until the proxy has handled it.
  void notify(const Bytes& message) {
    // Sending only queues the message; pumping afterwards lets a test check the proxy's state on
    // the very next line.
    ASSERT_TRUE(player.notify(message));
    pumpPending();
  }

  // Declared before the page and therefore destroyed after it, which keeps a partner for the
  // page's last requests.
  FakePlayer player;
  std::unique_ptr<CTopicZamoOhc> topic;
};

TEST_F(NotificationTest, NewFramesReachThePageOnlyWhilePlaying) {
  const Bytes newFrame = wire({2, 0, 16});
  // The steps build on each other: state and frame count are running values, so a step cannot be
  // moved or removed alone. A state change is 2, 0, 8 and then the state as four bytes, lowest
  // first, so 4, 0, 0, 0 means 4. Malformed messages must leave both values untouched.
  struct Step {
    const char* what;
    Bytes message;
    int stateAfter;
    int framesAfter;
  } steps[] = {
      {"closed at first", newFrame, 1, 0},
      {"playing", wire({2, 0, 8, 4, 0, 0, 0}), 4, 0},
      {"frame while playing", newFrame, 4, 1},
      {"paused", wire({2, 0, 8, 3, 0, 0, 0}), 3, 1},
      {"frame while paused", newFrame, 3, 1},
      {"stopped changes nothing", wire({2, 0, 1}), 3, 1},
      {"playing again", wire({2, 0, 8, 4, 0, 0, 0}), 4, 1},
      {"frame", newFrame, 4, 2},
      {"not an event", wire({1, 0, 16}), 4, 2},
      {"second byte not 0", wire({2, 1, 16}), 4, 2},
      {"too short", wire({2}), 4, 2},
      {"event 0", wire({2, 0, 0}), 4, 2},
      {"event above 16", wire({2, 0, 17}), 4, 2},
      {"state change without its value", wire({2, 0, 8, 3}), 4, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    notify(step.message);
    EXPECT_EQ(proxy->storedState(), step.stateAfter);
    EXPECT_EQ(frameCalls(), step.framesAfter);
  }
}

TEST_F(NotificationTest, OpenedAsksThePlayerForItsState) {
  // The opened event carries no state of its own. Setting 3 here, unlike the initial 1, proves
  // that the stored value came from the query.
  player.configure([](FakePlayer::Settings& s) { s.state = 3; });
  notify(wire({2, 0, 2}));
  EXPECT_EQ(proxy->storedState(), 3);
  EXPECT_EQ(player.requests().back(), wire({3, 0}));
}

TEST_F(NotificationTest, WithoutAPageFramesGoNowhere) {
  notify(wire({2, 0, 8, 4, 0, 0, 0}));
  // The proxy is already in the playing state, so the missing owner is the only thing that can
  // hold the frame back.
  proxy->setOwner(nullptr);
  notify(wire({2, 0, 16}));
  EXPECT_EQ(frameCalls(), 0);
}

TEST_F(NotificationTest, ADestroyedPageClosesThePlayerAndIsNoLongerTheOwner) {
  player.clearRequests();
  topic.reset();
  EXPECT_EQ(proxy->owner(), nullptr);
  // The order is part of the check: stop playing, release the source by name, then close the
  // player, since nothing can be released through a link already closed.
  EXPECT_EQ(player.requests(), std::vector<Bytes>({wire({1, 6, 0}), wire({1, 25, 0}) + wireString("@Zamo"),
                                                   wire({1, 3, 0})}));
  EXPECT_FALSE(proxy->hasReceiver());
}

}  // namespace

namespace {

TEST_F(NotificationTest, TheHostsEventLoopDeliversNotifications) {
  // Only the event loop serves this thread here: the message pump takes and delivers the message.
  ASSERT_TRUE(player.notify(wire({2, 0, 8, 3, 0, 0, 0}), true));
  // Bounds the loop below to five seconds, so an undelivered message ends in a failed check
  // instead of a hang.
  QElapsedTimer waited;
  waited.start();
  while (proxy->storedState() != 3 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(proxy->storedState(), 3);
}

}  // namespace
