/*
 * Copies the process environment into a map, puts it back by comparing such a copy with the
 * present state, and swaps single variables for a while.
 */
#include "scoped_env.h"

#include <cstdlib>

extern char** environ;

namespace testenv {

Environment currentEnvironment() {
  Environment variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string line = *entry;
    // The first '=' ends the name, so a value may hold more of them: "A=b=c" gives A the value
    // "b=c".
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return variables;
}

std::vector<std::string> restoreEnvironment(const Environment& saved) {
  std::vector<std::string> changes;
  // A copy, so unsetenv and setenv below do not disturb the loops.
  const Environment now = currentEnvironment();
  for (const auto& [name, value] : now) {
    if (saved.count(name)) continue;
    changes.push_back(name + " set (to \"" + value + "\")");
    unsetenv(name.c_str());
  }
  for (const auto& [name, value] : saved) {
    const auto found = now.find(name);
    if (found != now.end() && found->second == value) continue;
    changes.push_back(name + (found == now.end() ? " unset" : " changed to \"" + found->second + "\"") + " (was \"" +
                      value + "\")");
    setenv(name.c_str(), value.c_str(), 1);
  }
  return changes;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied because a later setenv may invalidate getenv's pointer. An unset variable leaves old_
  // empty, which makes the destructor remove it.
  if (const char* old = std::getenv(name)) old_ = old;
  set(value);
}

ScopedEnv::~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }

void ScopedEnv::set(const char* value) {
  if (value)
    setenv(name_.c_str(), value, 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace testenv
