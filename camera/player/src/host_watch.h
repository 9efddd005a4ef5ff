#pragma once
// The page that connected last is watched for as long as this player runs: once its process has
// ended (killed, crashed) nobody can close the player any more, and its full-screen picture would
// stay over the desktop without a frame. The player then closes as on the page's own close command.
#include <QObject>
#include <QTimer>
#include <functional>

#include "winsys/process_liveness.h"

namespace memo {

class HostWatch : public QObject {
public:
  static constexpr int kCheckMs = 1000;

  explicit HostWatch(std::function<void()> hostGone);
  // The process to watch from now on; 0 watches nobody.
  void watch(winsys::ProcessIdentity host);
  winsys::ProcessIdentity watched() const { return host_; }
  // One look: tells, once, when the watched process has ended.
  void check();

private:
  std::function<void()> hostGone_;
  winsys::ProcessIdentity host_ = 0;
  QTimer timer_;
};

}  // namespace memo
