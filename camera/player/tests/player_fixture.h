#pragma once
// Shared pieces of the player tests: a Qt application, a scripted camera source, a recorder of the
// view events, and a frame with its view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "main_frame.h"
#include "movie_ctl.h"
#include "movie_view.h"
#include "player_strings.h"
#include "root_manager.h"
#include "velliqor/offscreen.h"

namespace playertest {

// A camera source whose answers the test sets; it records the camera commands it receives.
class FakeSource : public MovieCtl {
public:
  int startResult = 0;
  int startStatus = 2;
  bool connected = true;
  int reopenResult = 0;
  bool firstPicture = true;
  std::vector<std::string>* commands = nullptr;

  ~FakeSource() override { stopReading(); }

  // Connected cameras have a first picture at once, so that nobody waits for it.
  int start(void*) override {
    status_ = startResult == 0 ? startStatus : 0;
    if (startResult == 0 && connected && firstPicture) {
      QImage* first = new QImage(640, 480, QImage::Format_RGB32);
      first->fill(Qt::black);
      setBitmap(first);
    }
    return startResult;
  }
  // A reader thread finds no frames of its own: the test delivers them.
  int getFrame(char**, int*) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return -1;
  }
  int open(void*) override {
    note("open");
    if (reopenResult == 0) connected = true;
    return reopenResult;
  }
  int close() override {
    note("close");
    MovieCtl::close();
    connected = false;
    return 0;
  }
  bool isConnected() override { return connected; }
  int zoom(int direction) override { return note("zoom" + std::to_string(direction)); }
  int brightness(int direction) override { return note("brightness" + std::to_string(direction)); }
  int focus(int direction) override { return note("focus" + std::to_string(direction)); }

  // What the reader does after a frame: keep the bytes and the picture, then fire.
  void deliver(const std::string& bytes, QSize size) {
    storeFrameBytes(bytes.data(), static_cast<int>(bytes.size()));
    QImage* picture = new QImage(size, QImage::Format_RGB32);
    picture->fill(Qt::darkCyan);
    setBitmap(picture);
    fireEvent(this, 0, nullptr);
  }
  void setCapabilities(int flags) { capabilities_ = flags; }

private:
  int note(const std::string& what) {
    if (commands) commands->push_back(what);
    return 0;
  }
};

// Every view event as code and the view's state when it was fired.
struct EventRecorder : wox::EventListener {
  struct Event {
    int code;
    int state;
    bool operator==(const Event& other) const { return code == other.code && state == other.state; }
  };
  std::vector<Event> events;
  int onEvent(void* sender, int eventId, void* param) override {
    if (eventId == 0 && param) events.push_back({*static_cast<int*>(param), static_cast<memo::MovieView*>(sender)->getState()});
    return 0;
  }
};

inline void PrintTo(const EventRecorder::Event& e, std::ostream* os) { *os << "{code " << e.code << ", state " << e.state << "}"; }

class PlayerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "player_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
    memo::registerPlayerStrings();
    memo::MovieView::setSourceFactory([this]() -> MovieCtl* {
      if (failOpen) return nullptr;
      auto* source = new FakeSource;
      source->startResult = nextStartResult;
      source->startStatus = nextStatus;
      source->firstPicture = firstPicture;
      source->commands = &commands;
      lastSource = source;
      return source;
    });
  }

  void TearDown() override {
    memo::RootManager::instance().events().removeListener(&recorder);
    frame_.reset();
    memo::RootManager::instance().reset();
    memo::MovieView::setSourceFactory(nullptr);
    QCoreApplication::processEvents();
    releaseOffscreenScreens();
    application_.reset();
  }

  // A framed main frame with its view, client area width x height.
  memo::MovieView* makeView(int width = 800, int height = 600, bool popup = false) {
    frame_ = std::make_unique<memo::MainFrame>(popup);
    memo::MovieView* view = frame_->view();
    view->setFixedSize(width, height);
    // Once per test: the root manager is process-wide and the tear-down removes one entry.
    if (!listening_) memo::RootManager::instance().events().addListener(&recorder);
    listening_ = true;
    return view;
  }

  memo::MainFrame* frame() const { return frame_.get(); }

  bool failOpen = false;
  int nextStartResult = 0;
  int nextStatus = 2;
  // Whether a new source has a picture from the start (else the layout waits for the first one).
  bool firstPicture = true;
  FakeSource* lastSource = nullptr;
  std::vector<std::string> commands;
  EventRecorder recorder;

private:
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<memo::MainFrame> frame_;
  bool listening_ = false;
};

}  // namespace playertest
