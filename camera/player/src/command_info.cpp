#include "command_info.h"

#include <cstdlib>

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
    if (!argument.empty() && argument.find_first_of(" \"") == std::string::npos) {
      line += argument;
      continue;
    }
    line += '"';
    for (char c : argument) {
      if (c == '"') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace memo
