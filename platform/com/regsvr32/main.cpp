// regsvr32 [/u] [/s] <module>: calls the module's DllRegisterServer (or, with /u, DllUnregisterServer).
// Messages go to standard output and standard error unless /s is given. Options are case-insensitive
// and may start with '-' as well. Exit codes tell callers what went wrong.
#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "com/activation.h"
#include "com/init.h"

namespace {

enum ExitCode {
  kSuccess = 0,
  kBadArguments = 1,
  kInitFailed = 2,
  kLoadFailed = 3,
  kNoEntryPoint = 4,
  kRegistrationFailed = 5,
};

struct Options {
  bool unregister = false;
  bool silent = false;
  std::string module;
};

// Options are two characters ("/u", "-S"); anything else is the module (absolute paths start with '/').
bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool option = argument.size() == 2 && (argument[0] == '/' || argument[0] == '-');
    if (option) {
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(argument[1])));
      if (letter == 'u') {
        options.unregister = true;
      } else if (letter == 's') {
        options.silent = true;
      } else {
        return false;
      }
      continue;
    }
    if (argument.empty() || argument[0] == '-' || !options.module.empty()) return false;
    options.module = argument;
  }
  return !options.module.empty();
}

// Owns the loaded module.
class Module {
 public:
  explicit Module(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module() {
    if (handle_) dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr; }
  void* symbol(const char* name) const { return dlsym(handle_, name); }

 private:
  void* handle_;
};

int run(const Options& options) {
  auto report = [&](FILE* stream, const std::string& text) {
    if (!options.silent) std::fprintf(stream, "%s\n", text.c_str());
  };
  // Only an existing regular file is loaded, by its absolute path, so that no library search applies.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(options.module, error).lexically_normal();
  if (error || !std::filesystem::is_regular_file(path, error)) {
    report(stderr, "The module \"" + options.module + "\" failed to load: no such file.");
    return kLoadFailed;
  }
  com::ScopedInit init;
  if (FAILED(init.result())) {
    report(stderr, "Initialisation failed.");
    return kInitFailed;
  }
  Module module(path.string());
  if (!module.loaded()) {
    const char* reason = dlerror();
    report(stderr, "The module \"" + options.module + "\" failed to load: " + (reason ? reason : "unknown error") + ".");
    return kLoadFailed;
  }
  const char* entryName = options.unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto entry = reinterpret_cast<DllRegisterServerFunction>(module.symbol(entryName));
  if (!entry) {
    report(stderr, "The module \"" + options.module + "\" was loaded but the entry point " + entryName +
                       " was not found.");
    return kNoEntryPoint;
  }
  const HRESULT hr = entry();
  if (FAILED(hr)) {
    report(stderr, "The module \"" + options.module + "\" was loaded but the call to " + entryName +
                       " failed with error code " + com::hex(hr) + " (" + com::describe(hr) + ").");
    return kRegistrationFailed;
  }
  report(stdout, std::string(entryName) + " in " + path.string() + " succeeded.");
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    if (!options.silent) std::fprintf(stderr, "Usage: regsvr32 [/u] [/s] <module>\n");
    return kBadArguments;
  }
  return run(options);
}
