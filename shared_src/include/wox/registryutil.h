#pragma once
// Reading and writing single values of an open registry key, and the host's data folder. Results are
// registry error codes; E_FAIL when a value has the wrong type or size.
#include <string>

#include "winsys/registry.h"

namespace wox {

// The value must be a REG_DWORD of 4 bytes.
LONG readRegistryDword(HKEY key, const char* name, DWORD* out);
// REG_SZ or REG_EXPAND_SZ (not expanded), up to its first zero.
LONG readRegistryString(HKEY key, const char* name, std::string& out);
// REG_SZ with its terminating zero.
LONG writeRegistryString(HKEY key, const char* name, const std::string& text);
LONG writeRegistryDword(HKEY key, const char* name, DWORD value);

// The host's data folder as its installation registered it (HKLM "Software\Korvane Software
// Engineering\Dravelin Software", the version named by "CurrentVersion", value "AppDataFolder"; an
// existing absolute folder). Otherwise the common application-data folder + "/Korvane Software
// Engineering/Dravelin", made when missing; empty when there is no common folder.
std::string getHostDataFolder();

}  // namespace wox
