/*
 * Tests helpers that ask or change something about the system: processor affinity, starting a
 * program, the system version, computer and user names, and desktop composition. Results are
 * checked against an independent source where there is one, such as the process's own affinity
 * mask or the password database. The affinity tests skip themselves when the processors they need
 * are not available.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_env.h"
#include "winsys/errors.h"
#include "winsys/process.h"
#include "winsys/version.h"
#include "wox/dwm_composition.h"
#include "wox/systemutil.h"

namespace {

DWORD_PTR currentMask() {
  DWORD_PTR process = 0, system = 0;
  EXPECT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  return process;
}

TEST(SetProcessAffinity, MaskOutsideTheAllowedProcessorsChangesNothing) {
  if (!(currentMask() & 2)) GTEST_SKIP() << "needs a second processor";
  // Masks have one bit per processor, so 2 is the second one alone. Asking for mask 1 then has no
  // processor in common with it: the call answers 0 and the mask stays 2.
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), 2));  // only processor 2 allowed
  EXPECT_EQ(wox::setProcessAffinity(GetCurrentProcess(), 1), 0u);
  EXPECT_EQ(currentMask(), 2u);
  EXPECT_EQ(wox::setProcessAffinity(GetCurrentProcess(), 2), 2u);
  EXPECT_EQ(currentMask(), 2u);
}

TEST(SetProcessAffinity, RestrictsToTheFirstProcessor) {
  if (!(currentMask() & 1)) GTEST_SKIP() << "processor 1 is not ours";
  EXPECT_EQ(wox::setProcessAffinity(GetCurrentProcess(), 1), 1u);
  EXPECT_EQ(currentMask(), 1u);
  EXPECT_EQ(wox::setProcessAffinity(reinterpret_cast<HANDLE>(0x7777), 1), 0u);
}

TEST(RunProcess, AnswersWithoutWaitingForTheEnd) {
  const std::string fifo = testenv::testDirectory() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string line = "cat \"" + fifo + "\"";  // runs until a writer has come and gone
  // cat blocks on the fifo until a writer opens it, and the writer is opened only after this call.
  // If runProcess waited for the program's end, the test would hang here.
  EXPECT_EQ(wox::runProcess(line.data()), 0);
  // Opening for writing blocks until cat has the fifo open for reading, which also proves that it
  // was started. Closing then gives cat its end of file.
  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  close(writer);

  std::string missing = "/no/such/program --flag";
  EXPECT_EQ(wox::runProcess(missing.data()), static_cast<int>(ERROR_FILE_NOT_FOUND));
}

TEST(SystemFacts, VersionNamesAndComposition) {
  struct Case {
    DWORD major;
    DWORD minor;
    bool vista;
  };
  const Case cases[] = {{5, 1, false}, {5, 2, false}, {6, 0, true}, {6, 1, true}, {10, 0, true}};
  for (const Case& c : cases) {
    winsys::ScopedSystemVersion version({c.major, c.minor, 1});
    EXPECT_EQ(wox::isVistaOrLater(), c.vista) << c.major << "." << c.minor;
  }

  char host[256] = {};
  // The last byte is kept out of the call because gethostname need not terminate a name it had to
  // cut.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string name;
  ASSERT_TRUE(wox::getComputerName(name));
  EXPECT_EQ(name, host);
  EXPECT_EQ(wox::getUserName(), getpwuid(geteuid())->pw_name);

  wox::DwmComposition& composition = wox::DwmComposition::instance();
  EXPECT_EQ(&composition, &wox::DwmComposition::instance());
  // Disabling comes before load on purpose: it must be harmless while nothing is loaded, as must
  // enabling after a failed load.
  composition.disableComposition();
  EXPECT_FALSE(composition.load());
  EXPECT_FALSE(composition.isCompositionEnabled());
  EXPECT_EQ(composition.enableComposition(), 0);
  composition.unload();
}

}  // namespace
