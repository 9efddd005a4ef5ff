#pragma once
// A forked peer process running an inter-process receiver until killed. Construction returns once the
// receiver is listed, so that senders reach it from the first message on.
#include <unistd.h>

#include <cstdlib>

#include "bench_support.h"
#include "winsys/window.h"
#include "wox/interproc_receiver.h"

namespace benchsupport {

class ReceiverPeer {
public:
  ReceiverPeer(const char* application, const char* name, wox::InterProcMsgListener& listener)
      : ready_(openPipe()), peer_([&] { return serve(application, name, listener, ready_.write); }) {
    char token = 0;
    if (read(ready_.read, &token, 1) != 1) std::abort();
  }
  ~ReceiverPeer() {
    close(ready_.read);
    close(ready_.write);
  }
  ReceiverPeer(const ReceiverPeer&) = delete;
  ReceiverPeer& operator=(const ReceiverPeer&) = delete;

private:
  struct Pipe {
    int read;
    int write;
  };
  static Pipe openPipe() {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    return {fds[0], fds[1]};
  }
  // The peer's body: tells through the pipe when the receiver is listed, then serves until killed.
  static int serve(const char* application, const char* name, wox::InterProcMsgListener& listener, int ready) {
    wox::InterProcMsgReceiver receiver(application, name, true);
    if (!receiver.start(nullptr, nullptr, &listener)) return 2;
    const char token = 1;
    if (write(ready, &token, 1) != 1) return 3;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    return 0;
  }

  Pipe ready_;
  Peer peer_;
};

}  // namespace benchsupport
