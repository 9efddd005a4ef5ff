#include "command_info.h"

#include <cstdlib>
#include <stdexcept>

#include "wox/cmdline.h"

namespace memo {

CommandInfo::~CommandInfo() { std::free(table_); }

void CommandInfo::init(const char* commandLine) {
  std::free(table_);
  table_ = nullptr;
  count_ = wox::splitCommandLine(commandLine ? commandLine : "", ' ', '\\', '"', "\"", &table_);
  cursor_ = 1;
}

void CommandInfo::next(bool& isOption, const char*& text) {
  isOption = false;
  if (!table_ || cursor_ >= count_) {
    text = nullptr;
    return;
  }
  text = table_[cursor_++];
  if (*text == '-' || *text == '/') {
    isOption = true;
    ++text;
  }
}

std::string joinCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i] ? argv[i] : "";
    if (i > 0) line += ' ';
    // Only a quoted token holds blanks (or nothing at all). Quotes are escaped everywhere, so that none
    // opens or closes a token and a backslash before one stays a backslash.
    const bool quoted = argument.empty() || argument.find(' ') != std::string::npos;
    // The splitter reads a backslash before the closing quote as an escaped quote, and a backslash
    // itself cannot be escaped: such a token can only end the line, without its closing quote.
    const bool openEnded = quoted && !argument.empty() && argument.back() == '\\';
    if (openEnded && i + 1 < argc)
      throw std::invalid_argument("argument " + std::to_string(i) +
                                  " holds a blank and ends in a backslash, which only the last one may: " + argument);
    if (quoted) line += '"';
    for (char c : argument) {
      if (c == '"') line += '\\';
      line += c;
    }
    if (quoted && !openEnded) line += '"';
  }
  return line;
}

}  // namespace memo
