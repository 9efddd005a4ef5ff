/*
 * Lets tests look into HKEY_CLASSES_ROOT and run a child process with its output captured.
 * runProgram connects two pipes to the child's output streams, closes its own write ends, drains
 * both pipes until they end and then collects the exit status. That order matters: the pipes end
 * only when no write end is left open.
 */
#include "com_testing.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "test_env.h"
#include "winsys/registry_key.h"

extern char** environ;

namespace comtest {

namespace {
// A pipe whose ends close themselves.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    // Close-on-exec keeps the original pipe ends out of the child; the duplicates made on
    // descriptors 1 and 2 do not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  void closeWriteEnd() {
    close(fds[1]);
    // Marks the end as closed, so the destructor does not close a number that may have been
    // reused.
    fds[1] = -1;
  }
};

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool overridden = false;
    // The equals sign is part of the comparison, so an override of PATHEXT does not displace PATH.
    for (const std::string& replacement : extra) overridden |= replacement.compare(0, name.size() + 1, name + "=") == 0;
    if (!overridden) result.push_back(text);
  }
  result.insert(result.end(), extra.begin(), extra.end());
  return result;
}
}  // namespace

std::optional<std::string> classesValue(const std::string& path, const std::string& name) {
  winsys::RegistryKey key;
  if (winsys::RegistryKey::open(HKEY_CLASSES_ROOT, path, key) != ERROR_SUCCESS) return std::nullopt;
  return key.readString(name);
}

bool classesKeyExists(const std::string& path) {
  winsys::RegistryKey key;
  return winsys::RegistryKey::open(HKEY_CLASSES_ROOT, path, key) == ERROR_SUCCESS;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment) {
  Pipe out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fds[1], 2);

  std::vector<std::string> argvText = {program};
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers refer to the strings in argvText, which must stay unchanged until the spawn.
  for (std::string& text : argvText) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText = mergedEnvironment(extraEnvironment);
  std::vector<char*> envp;
  for (std::string& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int spawnError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ProgramResult result;
  if (spawnError != 0) return result;
  // With a write end still open in this process, read would never report the end of output and the
  // loop below would hang.
  out.closeWriteEnd();
  err.closeWriteEnd();

  // Both pipes are watched together: a child blocked on a full error pipe would never finish its
  // standard output.
  pollfd fds[2] = {{out.fds[0], POLLIN, 0}, {err.fds[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only POLLHUP, and the read that follows then returns 0.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // poll ignores negative descriptors. The real one still belongs to Pipe, which closes it.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and reports -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ProgramResult regsvr32(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment) {
  return runProgram(testenv::binPath("regsvr32"), arguments, extraEnvironment);
}

}  // namespace comtest
