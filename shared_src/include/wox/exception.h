#pragma once
// The library's failure records: plain values with a message text and, for the Exception branch, a
// code. Thrown by value, caught by reference.
#include <string>

namespace wox {

class Throwable {
public:
  explicit Throwable(const std::string& message) : message_(message) {}
  const std::string& message() const { return message_; }
  const char* what() const { return message_.c_str(); }

private:
  std::string message_;
};

class Exception : public Throwable {
public:
  explicit Exception(const std::string& message) : Throwable(message), code_(0) {}
  int code() const { return code_; }

protected:
  Exception(const std::string& message, int code) : Throwable(message), code_(code) {}

private:
  int code_;
};

// An operating-system, registry, section or mutex call failed.
class FatalException : public Exception {
public:
  explicit FatalException(const std::string& message) : Exception(message) {}
};

// Base of the failures that a retry may cure.
class RecoverableException : public Exception {
public:
  explicit RecoverableException(const std::string& message) : Exception(message) {}

protected:
  RecoverableException(const std::string& message, int code) : Exception(message, code) {}
};

// The program itself may retry (a mutex wait timed out).
class CodeRetryException : public RecoverableException {
public:
  explicit CodeRetryException(const std::string& message) : RecoverableException(message) {}
};

// The user may cure the cause and retry.
class UserRetryException : public RecoverableException {
public:
  explicit UserRetryException(const std::string& message) : RecoverableException(message) {}
  explicit UserRetryException(int code) : RecoverableException(std::string(), code) {}
};

// The caller broke a rule of the interface.
class LogicError : public Throwable {
public:
  explicit LogicError(const std::string& message) : Throwable(message) {}
};

// file + "(line): " + text; a null file gives only "(line): " + text.
std::string formatErrorMessage(const char* file, int line, const std::string& text);

// Digits of value in the given radix (2..36); negative values get a leading '-'.
std::string toString(int value, int radix);
std::string toString(int value);

}  // namespace wox

// Prefixes a message with the location of the throw.
#define WOX_LOCATED(text) ::wox::formatErrorMessage(__FILE__, __LINE__, (text))
