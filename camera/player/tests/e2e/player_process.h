#pragma once
// The real ZamoPlayer program and a client that speaks the player protocol to it, as the page does.
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "player_protocol.h"
#include "pump_messages.h"
#include "test_env.h"
#include "wox/interproc_listener.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"

namespace playertest {

class PlayerProcess {
public:
  explicit PlayerProcess(const QStringList& arguments) {
    process_.setProgram(QString::fromStdString(testenv::binPath("ZamoPlayer")));
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start();
    process_.waitForStarted(10000);
  }
  ~PlayerProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  // The exit code, or -1 when it did not end within timeoutMs. Meanwhile this thread serves its
  // window messages, as the page does: the player's last notifications reach it then.
  int waitForExit(int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!process_.waitForFinished(20)) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      testenv::pumpMessagesFor(20);
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -2;
  }
  bool running() { return process_.state() == QProcess::Running; }
  // SIGKILL, as a user's kill -9 or a crash ends it: nothing of its own clean-up runs.
  void kill() {
    process_.kill();
    process_.waitForFinished(10000);
  }

private:
  QProcess process_;
};

// The page's side: a receiver with an automatic name for the notifications and a sender to the player.
class PlayerClient : public wox::InterProcMsgListener {
public:
  PlayerClient() : sender_(memo::kPlayerProcessName, memo::kPlayerReceiverName, 1024) {
    receiver_.setAutoName(memo::kPlayerProcessName);
    receiver_.start(nullptr, nullptr, this);
  }

  // Sends until the player answers (it may still be starting); false after timeoutMs.
  bool waitUntilServing(int timeoutMs = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<char> reply;
    while (std::chrono::steady_clock::now() < deadline) {
      if (sender_.request(std::vector<char>{3, 0}, reply, 5000) && !reply.empty()) return true;
      testenv::pumpMessagesFor(50);
    }
    return false;
  }

  std::vector<char> request(const std::vector<char>& message) {
    std::vector<char> reply;
    if (!sender_.request(message, reply, 180000)) reply.clear();
    return reply;
  }

  bool notesArrive(std::size_t count, int timeoutMs = 20000) {
    return testenv::pumpMessagesUntil([&] { return notes.size() >= count; }, timeoutMs);
  }

  std::string receiverPart() const { return receiver_.getReceiverName(); }
  void onData(const std::vector<char>& message) override { notes.push_back(message); }

  std::vector<std::vector<char>> notes;

private:
  wox::InterProcMsgReceiver receiver_;
  wox::InterProcMsgSender sender_;
};

}  // namespace playertest
