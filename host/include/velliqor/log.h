#pragma once
// Host logging. Plug-ins write their "Enter"/"Exit" trace lines only while the root level is "TRACE".
#include <QString>
#include <QStringList>
#include <functional>

class CLogger {
public:
  QString getLevel() const;
};

class CLogSystem {
public:
  // The root logger, whose level decides what is written.
  static CLogger* getRootLogger();
  // Level of the root logger: "TRACE", "DEBUG", "INFO", "WARN" or "ERROR".
  static QString getLevel();
  static void setLevel(const QString& level);
  static bool isTraceEnabled() { return getLevel() == QLatin1String("TRACE"); }

  // Writes one line at the given level when the root level lets it through.
  static void write(const QString& level, const QString& line);
  // Where lines go (default: standard error). Tests replace it to read what was logged.
  using Sink = std::function<void(const QString& level, const QString& line)>;
  static void setSink(Sink sink);
};

// Indentation of nested trace scopes.
class CTraceLogIndent {
public:
  static QString toString();
  static void increase();
  static void decrease();
};

// Writes "<source>(<line>) <indent>Enter <function>" on construction and the "Exit" line on
// destruction, both only at level "TRACE".
class CTraceScope {
public:
  CTraceScope(const char* source, int line, const char* function);
  ~CTraceScope();
  CTraceScope(const CTraceScope&) = delete;
  CTraceScope& operator=(const CTraceScope&) = delete;

private:
  const char* source_;
  int line_;
  const char* function_;
  bool active_;
};

#define VELLIQOR_TRACE_CONCAT_(a, b) a##b
#define VELLIQOR_TRACE_NAME_(line) VELLIQOR_TRACE_CONCAT_(velliqorTraceScope_, line)
#define VELLIQOR_TRACE_SCOPE(source, function) CTraceScope VELLIQOR_TRACE_NAME_(__LINE__)(source, __LINE__, function)
