#pragma once
// Files cannot grow while a NoSpaceLeft lives, in this process and the programs it starts then: a
// write that would add a byte fails (EFBIG), as on a full file system, instead of ending the process
// with SIGXFSZ. Both the limit and the signal's handling are put back at the end.
#include <signal.h>
#include <sys/resource.h>

namespace testenv {

class NoSpaceLeft {
public:
  NoSpaceLeft();
  ~NoSpaceLeft();
  NoSpaceLeft(const NoSpaceLeft&) = delete;
  NoSpaceLeft& operator=(const NoSpaceLeft&) = delete;

private:
  rlimit limit_{};
  struct sigaction signal_ {};
};

}  // namespace testenv
