#include "test_env.h"

#include <cstdlib>
#include <stdexcept>

namespace testenv {

std::string testDirectory() {
  const char* dir = std::getenv("ZAMO_TEST_DIR");
  if (!dir) throw std::logic_error("ZAMO_TEST_DIR is not set: link winsys_testmain");
  return dir;
}

static std::string fromEnv(const char* variable, const std::string& fallback) {
  const char* value = std::getenv(variable);
  return value ? std::string(value) : fallback;
}

std::string binPath(const std::string& program) { return fromEnv("ZAMO_BIN_DIR", ".") + "/" + program; }
std::string libPath(const std::string& library) { return fromEnv("ZAMO_LIB_DIR", ".") + "/" + library; }

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace testenv
