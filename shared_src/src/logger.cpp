/*
 * Log lines travel as text requests to a receiver in the named process, and the first letter tells
 * the kind of command. A lookup asks for the log level first, and a usable answer yields a logger
 * that keeps its sender and is cached by thread and name. Without one, callers get a shared logger
 * that has no sender and does nothing, so they need no null test. Failed or throwing requests do
 * not reach the code that logs.
 */
#include "wox/logger.h"

#include <cstdlib>

#include "winsys/thread.h"
#include "wox/interproc_sender.h"

namespace wox {

namespace {

std::unique_ptr<InterProcMsgSender> makeSender(const std::string& process) {
  return std::make_unique<InterProcMsgSender>(process, kLogReceiverName, kLoggerBufferSize);
}

}  // namespace

void shutdownLogger(const std::string& process) {
  try {
    std::string reply;
    makeSender(process)->requestText("Q", reply, kLoggerTimeoutMs);
  } catch (...) {
    // The quit is a courtesy to the receiver; nothing depends on it.
  }
}

Logger::Logger() = default;

Logger::Logger(const std::string& name, int level, int bufferSize, std::unique_ptr<InterProcMsgSender> sender)
    : name_(name), level_(level), bufferSize_(bufferSize), sender_(std::move(sender)) {}

Logger::~Logger() = default;

// Needs sender_ to be set, which log and flush test first. The false of a failed request is
// dropped like an exception.
void Logger::send(const std::string& command) {
  std::string reply;
  try {
    sender_->requestText(command, reply, kLoggerTimeoutMs);
  } catch (...) {
    // A log line that cannot be delivered is dropped.
  }
}

void Logger::log(int level, const std::string& text) {
  if (!sender_) return;
  // The 32 covers the letter, the commas and the level digits. With a buffer of 1024, a
  // 4-character name and 1000 characters of text need 1036, so 2048 is set.
  if (static_cast<std::size_t>(bufferSize_) < name_.size() + text.size() + 32)
    sender_->setMaxSize(2 * static_cast<unsigned>(bufferSize_));
  send("P" + name_ + "," + std::to_string(level) + "," + text);
}

void Logger::flush() {
  if (sender_) send("F" + name_);
}

LoggerMapManager& LoggerMapManager::instance() {
  static LoggerMapManager manager;
  return manager;
}

std::shared_ptr<Logger> LoggerMapManager::createLogger(const std::string& process, const std::string& name) {
  try {
    auto sender = makeSender(process);
    std::string reply;
    if (!sender->requestText("L", reply, kLoggerTimeoutMs)) return nullptr;
    const int level = std::atoi(reply.c_str());
    // atoi gives 0 for an empty or non-numeric reply, which therefore counts as no logger.
    if (level <= 0) return nullptr;
    return std::make_shared<Logger>(name, level, kLoggerBufferSize, std::move(sender));
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<Logger> LoggerMapManager::getLogger(const Key& key, const std::string& process) {
  ScopedLock lock(this);
  auto found = loggers_.find(key);
  if (found != loggers_.end()) return found->second;
  std::shared_ptr<Logger> logger = createLogger(process, key.second);
  // A failure is not cached, so the next call asks the receiver again.
  if (logger) loggers_.emplace(key, logger);
  return logger;
}

std::shared_ptr<Logger> LoggerMapManager::emptyLogger() {
  static const std::shared_ptr<Logger> empty = std::make_shared<Logger>();
  return empty;
}

std::shared_ptr<Logger> getLogger(const std::string& process, const std::string& name) {
  std::shared_ptr<Logger> logger =
      LoggerMapManager::instance().getLogger(LoggerMapManager::Key(GetCurrentThreadId(), name), process);
  return logger ? logger : LoggerMapManager::emptyLogger();
}

}  // namespace wox
