#pragma once
// What the tests of modules built on the object model share: registry reads under HKEY_CLASSES_ROOT,
// and running a program (regsvr32 among them) with its output captured.
#include <optional>
#include <string>
#include <vector>

namespace comtest {

// A string value under HKEY_CLASSES_ROOT (name empty: the default value); nothing when the key or value
// is missing.
std::optional<std::string> classesValue(const std::string& path, const std::string& name = "");

bool classesKeyExists(const std::string& path);

struct ProgramResult {
  int exitCode = -1;  // -1 as well when the program could not be started or did not end normally
  std::string out;
  std::string err;
};

// Runs program with argv (no shell); extraEnvironment entries ("NAME=value") override inherited ones.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment = {});

// Runs the project's regsvr32.
ProgramResult regsvr32(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extraEnvironment = {});

}  // namespace comtest
