/*
 * Keeps one log level, one sink and one trace indent, shared by all loggers and scopes.
 * CLogSystem::write drops a line that ranks below the level and gives the others to the sink, or
 * to stderr when none is set. CTraceScope writes an Enter and an Exit line around a block, and
 * scopes nested in it are indented between the two.
 */
#include "velliqor/log.h"

#include <QTextStream>
#include <cstdio>

namespace {
QString& level() {
  static QString value = QStringLiteral("INFO");
  return value;
}
CLogSystem::Sink& sink() {
  static CLogSystem::Sink value;
  return value;
}
int& indent() {
  static int value = 0;
  return value;
}
// An unknown name ranks as INFO: at level WARN (3), a line marked "NOTE" gets 2 and is dropped.
int rank(const QString& level) {
  static const QStringList order = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
  const int index = order.indexOf(level.toUpper());
  return index < 0 ? 2 : index;
}
}  // namespace

QString CLogger::getLevel() const { return level(); }

CLogger* CLogSystem::getRootLogger() {
  static CLogger root;
  return &root;
}

QString CLogSystem::getLevel() { return level(); }

void CLogSystem::setLevel(const QString& value) { level() = value.toUpper(); }

void CLogSystem::write(const QString& lineLevel, const QString& line) {
  if (rank(lineLevel) < rank(level())) return;
  if (sink()) {
    sink()(lineLevel, line);
    return;
  }
  std::fprintf(stderr, "%s %s\n", qPrintable(lineLevel), qPrintable(line));
}

void CLogSystem::setSink(Sink value) { sink() = std::move(value); }

QString CTraceLogIndent::toString() { return QString(indent() * 2, QLatin1Char(' ')); }
void CTraceLogIndent::increase() { ++indent(); }
void CTraceLogIndent::decrease() {
  if (indent() > 0) --indent();
}

CTraceScope::CTraceScope(const char* source, int line, const char* function)
    : source_(source), line_(line), function_(function), active_(CLogSystem::isTraceEnabled()) {
  if (!active_) return;
  CLogSystem::write("TRACE", QStringLiteral("%1(%2) %3Enter %4")
                                 .arg(QString::fromUtf8(source_)).arg(line_)
                                 .arg(CTraceLogIndent::toString(), QString::fromUtf8(function_)));
  CTraceLogIndent::increase();
}

CTraceScope::~CTraceScope() {
  // Goes by the state at construction, so a level changed meanwhile cannot unbalance the indent.
  // Decreasing before writing gives Exit the same indent as Enter.
  if (!active_) return;
  CTraceLogIndent::decrease();
  CLogSystem::write("TRACE", QStringLiteral("%1(%2) %3Exit %4")
                                 .arg(QString::fromUtf8(source_)).arg(line_)
                                 .arg(CTraceLogIndent::toString(), QString::fromUtf8(function_)));
}
