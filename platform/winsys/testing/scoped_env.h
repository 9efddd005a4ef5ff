#pragma once
// Guards of the process environment. Tests change environment variables only through these, so that
// the next test of the program finds the environment as it was.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testenv {

using Environment = std::map<std::string, std::string>;

// The variables of the process now.
Environment currentEnvironment();
// Puts every variable back to what saved holds (removing those it lacks); answers one line per
// variable that had to change.
std::vector<std::string> restoreEnvironment(const Environment& saved);

// Sets (or, with null, removes) one variable while alive, and puts back what was there.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Changes the value again; the destructor still restores the first one.
  void set(const char* value);

private:
  std::string name_;
  std::optional<std::string> old_;
};

// Saves the whole environment and restores it at the end: for fixtures that vary many variables.
class ScopedEnvironment {
public:
  ScopedEnvironment() : saved_(currentEnvironment()) {}
  ~ScopedEnvironment() { restoreEnvironment(saved_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  Environment saved_;
};

}  // namespace testenv
