#pragma once
// Processes: started from an argument vector with posix_spawn, never through a shell; waitable
// through their handle; exit codes as on Windows (STILL_ACTIVE while running); processor affinity.
#include <string>
#include <vector>

#include "winsys/thread.h"
#include "winsys/errors.h"
#include "winsys/types.h"

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // waitable like the process; the main thread ends with it
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001u;

// The command line is split into arguments by the Windows C runtime's rules; applicationName, when
// given, is the program file (else the first argument, looked up in PATH when it has no '/').
// environment: a block of "NAME=value\0" strings ending in an empty one (null: this process's).
// Inheritance, security, creation flags and the start-up window settings have no effect here.
// Failures: ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_INVALID_PARAMETER.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// There is no input-idle state to wait for: answers 0 at once for a process handle.
DWORD WaitForInputIdle(HANDLE process, DWORD timeoutMs);
// STILL_ACTIVE while running; then the exit status, or 128 + the signal number of a killed process
// (the code given to TerminateProcess when that killed it).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// A pseudo handle for the calling process (needs no closing).
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetProcessId(HANDLE process);

// Masks of processors 0..63. The system mask holds every configured processor; the process mask the
// processors the process may run on.
BOOL GetProcessAffinityMask(HANDLE process, PDWORD_PTR processMask, PDWORD_PTR systemMask);
// Applies the mask to every thread of the process; 0 or processors outside the system mask fail with
// ERROR_INVALID_PARAMETER.
BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask);

namespace winsys {

// Splits a command line as the Windows C runtime builds argv: blanks and tabs separate, double
// quotes group, 2n backslashes before a quote give n and the quote groups, 2n+1 give n and a
// literal quote, a doubled quote inside a group is a literal quote. The program name (first
// argument) ends at the next blank, or at the closing quote, without backslash rules.
std::vector<std::string> splitProgramCommandLine(const std::string& commandLine);

// Starts argv[0] with the arguments (looked up in PATH when it has no '/'); workingDirectory empty:
// this process's. Null with the last error set on failure.
HANDLE startProcess(const std::vector<std::string>& argv, const std::string& workingDirectory = {},
                    const std::vector<std::string>* environment = nullptr);

}  // namespace winsys
