#pragma once
// Client of the separate log receiver program: log lines, flush and the process's quit, sent as text
// requests to the receiver "WoxLibLogReceiver" under the caller's process part. A logger exists only
// while the receiver runs and answers its level query with a positive level; otherwise callers get
// an empty logger that sends nothing. Nothing here throws for a missing or silent receiver.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "winsys/types.h"
#include "wox/lockable.h"

namespace wox {

class InterProcMsgSender;

constexpr char kLogReceiverName[] = "WoxLibLogReceiver";
constexpr unsigned kLoggerTimeoutMs = 30000;
constexpr int kLoggerBufferSize = 1024;

// Tells the receiver that the process quits ("Q"); the reply and the result are ignored.
void shutdownLogger(const std::string& process);

class Logger {
public:
  // The empty logger: no sender, sends nothing.
  Logger();
  Logger(const std::string& name, int level, int bufferSize, std::unique_ptr<InterProcMsgSender> sender);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // "P<name>,<level>,<text>"; the level is passed on, not compared with the logger's.
  void log(int level, const std::string& text);
  // "F<name>".
  void flush();

  const std::string& getName() const { return name_; }
  int getLevel() const { return level_; }
  bool isEmpty() const { return !sender_; }

private:
  void send(const std::string& command);

  std::string name_;
  int level_ = 0;
  int bufferSize_ = kLoggerBufferSize;
  std::unique_ptr<InterProcMsgSender> sender_;
};

// The process's loggers by thread and name, each created on its first request.
class LoggerMapManager : public LockableObject {
public:
  using Key = std::pair<DWORD, std::string>;

  static LoggerMapManager& instance();

  // Asks the receiver for its level; null when it does not answer or answers a level of 0 or less.
  static std::shared_ptr<Logger> createLogger(const std::string& process, const std::string& name);
  // The logger of the key, created under the process part on the first request; a null result is not
  // stored, so a later request asks again.
  std::shared_ptr<Logger> getLogger(const Key& key, const std::string& process);
  // The shared empty logger that stands for the absence of one.
  static std::shared_ptr<Logger> emptyLogger();

private:
  std::map<Key, std::shared_ptr<Logger>> loggers_;
};

// The calling thread's logger of that name; the empty logger when there is none, never null.
std::shared_ptr<Logger> getLogger(const std::string& process, const std::string& name);

}  // namespace wox
