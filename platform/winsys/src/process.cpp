/*
 * Starts child processes with posix_spawn and represents them by waitable handles. A detached
 * thread per child waits for its end, reaps it and completes the shared state, from which
 * GetExitCodeProcess takes its answer. The handle objects and that thread share one ProcessState,
 * so closing the handles neither ends the child nor stops the reaping. The state's mutex keeps
 * TerminateProcess from signalling a pid that has already been released.
 */
#include "winsys/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "completion.h"
#include "posix_error.h"
#include "winsys/errors.h"
#include "winsys/handles.h"

extern char** environ;

namespace winsys {
namespace {

// Owned jointly by the handle objects and the reaping thread. The spawn call writes pid before
// that thread starts and nothing changes it later, so it is read without the lock; mutex guards
// reaped and terminateCode.
struct ProcessState {
  pid_t pid = 0;
  std::mutex mutex;
  bool reaped = false;  // once set, pid may name another process
  // Holds the code passed to TerminateProcess, because a process ended by SIGKILL has no exit
  // status that could carry it.
  std::optional<DWORD> terminateCode;
  detail::Completion finished;
};

class ProcessObject : public detail::CompletionObject {
public:
  // The base is initialized before the member, so state->finished is read while the parameter
  // still owns the state.
  explicit ProcessObject(std::shared_ptr<ProcessState> state) : CompletionObject(state->finished), state(std::move(state)) {}
  const std::shared_ptr<ProcessState> state;
};

// The handle of the process's main thread: waitable, ending with the process.
class MainThreadObject : public detail::CompletionObject {
public:
  explicit MainThreadObject(std::shared_ptr<ProcessState> state) : CompletionObject(state->finished), state_(std::move(state)) {}

private:
  const std::shared_ptr<ProcessState> state_;
};

// An exit with 3 gives 3, and an end by signal 11 gives 128 + 11 = 139. SIGKILL gives the code
// stored by TerminateProcess, or 137 if none was stored. The caller holds state.mutex, since
// terminateCode is read here.
DWORD exitCodeOf(int status, const ProcessState& state) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGKILL && state.terminateCode) return *state.terminateCode;
    return 128u + static_cast<DWORD>(WTERMSIG(status));
  }
  return static_cast<DWORD>(-1);
}

// Waits for the child to end and reaps it. The zombie is kept (WNOWAIT) until the state is marked
// under its lock, so TerminateProcess never signals a reused pid.
void reap(const std::shared_ptr<ProcessState>& state) {
  siginfo_t info{};
  // This long wait runs without the lock, so TerminateProcess can take it while the child is
  // running. An interrupted wait is simply repeated.
  while (waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  int status = 0;
  DWORD code;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    pid_t result;
    while ((result = waitpid(state->pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Someone else reaped it (SIGCHLD ignored): the status is lost.
    code = result == state->pid ? exitCodeOf(status, *state) : static_cast<DWORD>(-1);
    state->reaped = true;
  }
  // By now reaped is set, so a thread woken by the completion gets ERROR_ACCESS_DENIED from
  // TerminateProcess.
  state->finished.complete(code);
}

// Overrides the general table for failed starts: there ENOTDIR would become ERROR_PATH_NOT_FOUND,
// and ENOEXEC and EAGAIN would become ERROR_GEN_FAILURE.
DWORD errorFromSpawn(int error) {
  switch (error) {
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return detail::errorFromErrno(error);
  }
}

// Builds the null-terminated array that the spawn functions expect, so two texts give three
// pointers. The pointers lead into the strings of texts, which must stay alive and unchanged while
// the result is in use.
std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// RAII owners of the spawn settings.
struct SpawnActions {
  posix_spawn_file_actions_t value;
  SpawnActions() { posix_spawn_file_actions_init(&value); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&value); }
};
struct SpawnAttributes {
  posix_spawnattr_t value;
  SpawnAttributes() {
    posix_spawnattr_init(&value);
    // The child starts with no blocked signals and default actions for those a parent often changes.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&value, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&value, &defaults);
    // The mask and the set of default signals take effect only when these flags are set.
    posix_spawnattr_setflags(&value, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
};

// Returns null with the last error set if no child was started. A null environment passes on this
// process's variables, while an empty vector starts the child with none.
std::shared_ptr<ProcessState> spawn(const std::vector<std::string>& argv, const std::string& workingDirectory,
                                    const std::vector<std::string>* environment) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SpawnActions actions;
  // The directory changes in the child only; this process keeps its own.
  if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions.value, workingDirectory.c_str());
  SpawnAttributes attributes;
  std::vector<char*> arguments = pointersTo(argv);
  std::vector<char*> variables;
  if (environment) variables = pointersTo(*environment);
  char** envp = environment ? variables.data() : environ;

  auto state = std::make_shared<ProcessState>();
  // A name without a slash is searched for in PATH: "ls" is looked up, while "./ls" and "bin/ls"
  // are taken as paths.
  const bool search = argv[0].find('/') == std::string::npos;
  const int error = search ? posix_spawnp(&state->pid, argv[0].c_str(), &actions.value, &attributes.value,
                                          arguments.data(), envp)
                           : posix_spawn(&state->pid, argv[0].c_str(), &actions.value, &attributes.value,
                                         arguments.data(), envp);
  if (error != 0) {
    SetLastError(errorFromSpawn(error));
    return nullptr;
  }
  try {
    // The thread gets its own reference to the state, which keeps it alive after the last handle
    // is closed.
    std::thread(reap, state).detach();
  } catch (const std::system_error&) {
    // Without its thread the child would stay a zombie and its handles would never be signalled,
    // so it is ended and reaped here before the failure is reported.
    kill(state->pid, SIGKILL);
    waitpid(state->pid, nullptr, 0);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return state;
}

std::shared_ptr<ProcessState> processState(HANDLE handle) {
  std::shared_ptr<ProcessObject> object = lookupHandleAs<ProcessObject>(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object->state;
}

// Splits a "NAME=value\0...\0\0" block.
std::vector<std::string> environmentBlock(const char* block) {
  std::vector<std::string> variables;
  // Each step skips one text and its zero: "A=1\0B=2\0\0" yields two entries and stops at the
  // empty text.
  for (const char* p = block; *p; p += std::strlen(p) + 1) variables.emplace_back(p);
  return variables;
}

}  // namespace

// Takes arguments that are already split and returns only a process handle; when the start fails,
// the last error is the one set by spawn.
HANDLE startProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                    const std::vector<std::string>* environment) {
  std::shared_ptr<ProcessState> state = spawn(argv, workingDirectory, environment);
  return state ? insertHandle(std::make_shared<ProcessObject>(state)) : nullptr;
}

}  // namespace winsys

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION processInformation) {
  if ((!applicationName && !commandLine) || !processInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::string> argv = winsys::splitProgramCommandLine(commandLine ? commandLine : applicationName);
  // applicationName replaces the first word of the command line, so it is both the file to start
  // and the argv[0] that the child sees.
  if (applicationName) argv[0] = applicationName;
  std::vector<std::string> variables;
  if (environment) variables = winsys::environmentBlock(static_cast<const char*>(environment));
  auto state = winsys::spawn(argv, currentDirectory ? currentDirectory : "", environment ? &variables : nullptr);
  if (!state) return FALSE;
  // Both handles refer to the same state but are separate entries, so the caller closes each of
  // them.
  processInformation->hProcess = winsys::insertHandle(std::make_shared<winsys::ProcessObject>(state));
  processInformation->hThread = winsys::insertHandle(std::make_shared<winsys::MainThreadObject>(state));
  processInformation->dwProcessId = static_cast<DWORD>(state->pid);
  processInformation->dwThreadId = static_cast<DWORD>(state->pid);  // the main thread's id is the pid
  return TRUE;
}

// Checks the handle and answers at once; the timeout plays no part.
DWORD WaitForInputIdle(HANDLE process, DWORD) { return winsys::processState(process) ? 0 : WAIT_FAILED; }

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The pseudo handle stands for the calling process, which has no ProcessState and is running
  // while it asks.
  if (process == GetCurrentProcess()) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto state = winsys::processState(process);
  if (!state) return FALSE;
  // A child that has ended still counts as active until its reaping thread completes the state.
  if (!state->finished.completed(exitCode)) *exitCode = STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  auto state = winsys::processState(process);
  if (!state) return FALSE;
  std::lock_guard<std::mutex> lock(state->mutex);
  if (state->reaped) {
    SetLastError(ERROR_ACCESS_DENIED);  // as for a process that has already ended
    return FALSE;
  }
  // Stored under the lock that reap takes before it works out the exit code, so the code is in
  // place when the kill is noticed. If the child had just exited by itself, exitCodeOf ignores
  // this value and reports the child's own status.
  state->terminateCode = exitCode;
  kill(state->pid, SIGKILL);
  return TRUE;
}

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetProcessId(HANDLE process) {
  if (process == GetCurrentProcess()) return GetCurrentProcessId();
  auto state = winsys::processState(process);
  // The pid stays in the state after the child has ended, so an open handle still answers with it;
  // 0 means failure.
  return state ? static_cast<DWORD>(state->pid) : 0;
}
