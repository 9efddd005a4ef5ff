#pragma once
// Processes, processor affinity and facts about the system and the user.
#include <string>

#include "winsys/types.h"

namespace wox {

// Restricts the process to mask AND the processors it may use now; nothing is changed when that
// leaves none. Returns that intersection, 0 when the process's mask cannot be read.
DWORD_PTR setProcessAffinity(HANDLE process, DWORD_PTR mask);

// Starts the command line (split into arguments, never given to a shell) and does not wait for it:
// 0 when the program still runs just after its start, E_FAIL when it has already ended, the system
// error when it cannot be started.
int runProcess(char* commandLine);

bool getComputerName(std::string& out);
// Empty when it cannot be found.
std::string getUserName();
// Whether the system's major version is above 5.
bool isVistaOrLater();

}  // namespace wox
