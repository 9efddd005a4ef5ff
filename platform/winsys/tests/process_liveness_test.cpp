// A process's identity outlives neither the process nor a reuse of its pid.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "winsys/process_liveness.h"

namespace {

using testenv::ChildProcess;
using winsys::ProcessIdentity;

TEST(ProcessLiveness, AliveOnlyWhileTheSameProcessRuns) {
  const ProcessIdentity self = winsys::currentProcessIdentity();
  // The low 32 bits of an identity are the pid; the bits above them tell apart processes that held
  // the same pid.
  EXPECT_EQ(self & 0xFFFFFFFFu, static_cast<ProcessIdentity>(getpid()));
  EXPECT_TRUE(winsys::processAlive(self));
  // Adding 1 << 32 keeps the pid and changes only the upper half, so a running process with that
  // pid is not enough to count as alive.
  EXPECT_FALSE(winsys::processAlive(self + (ProcessIdentity{1} << 32))) << "the pid taken by another start";
  EXPECT_FALSE(winsys::processAlive(0));

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The child works out its identity after the fork and sends it through the pipe, then waits, so
  // it is still running when the parent checks it.
  ChildProcess child([&](ChildProcess::Channel& channel) {
    const ProcessIdentity own = winsys::currentProcessIdentity();
    if (write(fds[1], &own, sizeof own) != static_cast<ssize_t>(sizeof own)) return 1;
    channel.await();
    return 0;
  });
  ProcessIdentity other = 0;
  ASSERT_EQ(read(fds[0], &other, sizeof other), static_cast<ssize_t>(sizeof other));
  EXPECT_NE(other, self) << "a forked child is not its parent";
  EXPECT_TRUE(winsys::processAlive(other));
  child.channel().signal();
  // Ended but not reaped yet: a zombie holds the pid and counts as gone.
  siginfo_t ended{};
  // WNOWAIT leaves the child unreaped, so the zombie is still there for the next check and
  // child.wait() can collect the exit status.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(other & 0xFFFFFFFFu), &ended, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(winsys::processAlive(other));
  EXPECT_EQ(child.wait(), 0);
  EXPECT_FALSE(winsys::processAlive(other));
  close(fds[0]);
  close(fds[1]);
}

TEST(ProcessLiveness, StoppedOnlyWhileASignalHoldsIt) {
  EXPECT_FALSE(winsys::processStopped(static_cast<std::uint32_t>(getpid())));
  EXPECT_FALSE(winsys::processStopped(0));
  ChildProcess child([](ChildProcess::Channel& channel) {
    channel.await();
    return 0;
  });
  const auto pid = static_cast<std::uint32_t>(child.pid());
  // A signal takes effect some time after kill returns, so waitid first blocks until the stop or
  // continue has happened; WNOWAIT leaves that report unconsumed.
  const auto stateBecomes = [&](bool stopped) {
    siginfo_t seen{};
    return waitid(P_PID, pid, &seen, (stopped ? WSTOPPED : WCONTINUED) | WNOWAIT) == 0 &&
           winsys::processStopped(pid) == stopped;
  };
  EXPECT_FALSE(winsys::processStopped(pid));
  ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGSTOP), 0);
  EXPECT_TRUE(stateBecomes(true));
  ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGCONT), 0);
  EXPECT_TRUE(stateBecomes(false));
  // The child has to be continued before this point: while stopped it could not return from
  // await(), and wait() would not see it exit.
  child.channel().signal();
  EXPECT_EQ(child.wait(), 0);
  EXPECT_FALSE(winsys::processStopped(pid)) << "an ended process is not stopped";
}

}  // namespace
