/*
 * Polls one process identity on a timer and calls back when that process has ended.
 */
#include "host_watch.h"

namespace memo {

HostWatch::HostWatch(std::function<void()> hostGone) : hostGone_(std::move(hostGone)) {
  timer_.setInterval(kCheckMs);
  connect(&timer_, &QTimer::timeout, this, &HostWatch::check);
}

void HostWatch::watch(winsys::ProcessIdentity host) {
  host_ = host;
  if (host_ == 0) timer_.stop();
  else timer_.start();
}

void HostWatch::check() {
  if (host_ == 0 || winsys::processAlive(host_)) return;
  // Cleared before the callback, so a further check stays silent.
  watch(0);
  hostGone_();
}

}  // namespace memo
