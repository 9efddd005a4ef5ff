#pragma once
// The player's command line as tokens: options begin with '-' or '/'.
#include <string>

namespace memo {

class CommandInfo {
public:
  CommandInfo() = default;
  ~CommandInfo();
  CommandInfo(const CommandInfo&) = delete;
  CommandInfo& operator=(const CommandInfo&) = delete;

  // Splits the command line at blanks; double quotes group, a backslash escapes a double quote. The
  // first token (the program) is skipped.
  void init(const char* commandLine);
  // The next token (null text after the last); an option comes without its leading '-' or '/'.
  void next(bool& isOption, const char*& text);

private:
  int cursor_ = 0;
  char** table_ = nullptr;
  int count_ = 0;
};

// One command line from a program's arguments, quoted so that CommandInfo gives them back. An
// argument that holds a blank and ends in a backslash can only be the last one; anywhere else it
// throws std::invalid_argument.
std::string joinCommandLine(int argc, const char* const* argv);

}  // namespace memo
