// The regsvr32 program: options, exit codes, messages, and the round trip with object creation.
#include <gtest/gtest.h>

#include <fstream>

#include "com/dispatch.h"
#include "com/init.h"
#include "test_support.h"

namespace {

using namespace testserver;

// Runs the whole cycle across processes: the program writes the registry, and this process then
// creates an object from what it wrote. ScopedInit comes first because creation fails on an
// uninitialised thread.
TEST(Regsvr32, RegistersAndUnregistersForCreation) {
  com::ScopedInit init;
  const comtest::ProgramResult registered = comtest::regsvr32({"/s", comtest::serverPath()});
  ASSERT_EQ(registered.exitCode, 0) << registered.err;
  {
    // Lives in its own block so that the object is released before the server is unregistered.
    com::ComPtr<IDispatch> object;
    EXPECT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.outVoid()), S_OK);
  }
  const comtest::ProgramResult unregistered = comtest::regsvr32({"/u", "/s", comtest::serverPath()});
  ASSERT_EQ(unregistered.exitCode, 0) << unregistered.err;
  com::ComPtr<IDispatch> object;
  const HRESULT hr = CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.outVoid());
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(com::describe(hr), "Class not registered");
}

TEST(Regsvr32, ExitCodesAndMessages) {
  const std::string folder = testenv::testDirectory();
  std::ofstream(folder + "/text.so") << "not a module";
  std::ofstream(folder + "/file") << "a file where the registry's folder should be";
  // The path runs through "file", which is a regular file and not a folder, so the registry
  // database can't be opened or created there.
  const std::string unusableRegistry = "ZAMO_REGISTRY=" + folder + "/file/registry.db";
  const std::string server = comtest::serverPath();
  // A real library that loads but lacks the registration entries, which separates exit code 4 from
  // the load failure, code 3.
  const std::string noEntries = testenv::libPath("libcom.so");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int exitCode;
    const char* message;  // expected in the output (standard output on success, else standard error)
  };
  // Exit code 1 stands for wrong usage, 3 for a module that doesn't load, 4 for a missing entry
  // point and 5 for an entry point that reported failure. In the last case of failure the message
  // carries the HRESULT, 0x80040200, which is SELFREG_E_TYPELIB. Order matters at the end:
  // "registers" comes before "unregisters", so that the latter has entries to remove.
  const Case cases[] = {
      {"no module", {}, {}, 1, "Usage"},
      {"unknown option", {"/x", server}, {}, 1, "Usage"},
      {"two modules", {server, server}, {}, 1, "Usage"},
      {"missing module", {folder + "/missing.so"}, {}, 3, "failed to load"},
      {"not a module", {folder + "/text.so"}, {}, 3, "failed to load"},
      {"no registration entry", {noEntries}, {}, 4, "DllRegisterServer was not found"},
      {"no unregistration entry", {"-U", noEntries}, {}, 4, "DllUnregisterServer was not found"},
      {"registration fails", {server}, {unusableRegistry}, 5, "0x80040200"},
      {"registers", {server}, {}, 0, "DllRegisterServer in"},
      {"unregisters", {"/u", server}, {}, 0, "DllUnregisterServer in"},
  };
  for (const Case& c : cases) {
    const comtest::ProgramResult loud = comtest::regsvr32(c.arguments, c.environment);
    EXPECT_EQ(loud.exitCode, c.exitCode) << c.name;
    const std::string& channel = c.exitCode == 0 ? loud.out : loud.err;
    EXPECT_NE(channel.find(c.message), std::string::npos) << c.name << ": " << channel;

    // Runs the same case again with the silent option in front. The exit code must stay the same,
    // so registering and unregistering also have to succeed when repeated. Silence covers both
    // output channels, even for usage errors.
    std::vector<std::string> silentArguments = c.arguments;
    silentArguments.insert(silentArguments.begin(), "/S");
    const comtest::ProgramResult silent = comtest::regsvr32(silentArguments, c.environment);
    EXPECT_EQ(silent.exitCode, c.exitCode) << c.name << " (silent)";
    EXPECT_EQ(silent.out + silent.err, "") << c.name << " (silent)";
  }
}

TEST(Regsvr32, RelativeModulePathIsRegisteredAbsolute) {
  const std::string server = comtest::serverPath();
  // Splits at the last slash: "/a/b.so" would give the folder "/a" and the file "b.so".
  const std::string folder = server.substr(0, server.rfind('/'));
  const std::string file = server.substr(server.rfind('/') + 1);
  // Started from the module's folder with the bare file name: no library search, the file itself.
  char previous[4096];
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  ASSERT_EQ(chdir(folder.c_str()), 0);
  const comtest::ProgramResult result = comtest::regsvr32({"/s", file});
  // The working directory is shared by the whole process, so it is restored before the exit code
  // is asserted. A failed ASSERT leaves the function at once and would strand later tests in the
  // module's folder.
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(comtest::classesValue("CLSID\\" + com::toString(kClassId) + "\\InprocServer32"), server);
}

}  // namespace
