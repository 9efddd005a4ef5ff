/*
 * Ignores SIGXFSZ before it lowers the file-size limit, and restores the two in reverse order.
 */
#include "no_space_left.h"

#include <gtest/gtest.h>

namespace testenv {

NoSpaceLeft::NoSpaceLeft() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &signal_), 0);
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &limit_), 0);
  rlimit none = limit_;
  // The hard limit stays, so an unprivileged process may raise this one again.
  none.rlim_cur = 0;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
}

NoSpaceLeft::~NoSpaceLeft() {
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit_), 0);
  EXPECT_EQ(sigaction(SIGXFSZ, &signal_, nullptr), 0);
}

}  // namespace testenv
