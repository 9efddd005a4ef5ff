#pragma once
// Gives every test of a test program its own folder (runtime folder, registry, XDG folders), so that
// a program run whole starts each test as fresh as a program run for one test, and checks that no
// test leaves the process environment changed.
#include <gtest/gtest.h>

#include <string>

#include "scoped_env.h"

namespace testenv {

class PerTestFolders : public ::testing::EmptyTestEventListener {
public:
  // root: the folder of the test process, below which each test gets one of its own.
  explicit PerTestFolders(std::string root) : root_(std::move(root)) {}

  void OnTestStart(const ::testing::TestInfo& test) override;
  // Fails a test that left an environment variable changed, and puts the variable back.
  void OnTestEnd(const ::testing::TestInfo& test) override;

private:
  std::string root_;
  std::string folder_;
  int count_ = 0;
  Environment environment_;
};

// Qt's named shared memory and semaphores outlive a process killed while it had them, keyed by
// files in the temporary folder: removes those of folder's temporary folder that nobody has attached.
void removeLeftIpcObjects(const std::string& folder);

// Points ZAMO_TEST_DIR, the runtime folder, the registry, the XDG folders and TMPDIR below folder.
void useTestFolder(const std::string& folder);

}  // namespace testenv
