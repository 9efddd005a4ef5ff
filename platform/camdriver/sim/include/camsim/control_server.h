#pragma once
// The daemon's control interface: one text request per message on a SOCK_SEQPACKET socket, one text
// answer back ("ok ..." or "error ..."). Peers of another user are refused.
//
//   plug <model>            ok <id> <device path>
//   unplug <id>             ok
//   replug <id>             ok <new device path>
//   list                    ok, then one line "<id> <model> <device path or ->" per camera
//   fault <id> <fault>      ok (fault as parseFault takes it)
//   clear <id>              ok (faults and request log)
//   log <id> [endpoint]     ok <count>, then one line "<endpoint> <request> <hex bytes>" per request
//   state <id>              ok frames=<n> resets=<n> zoom=<n> focus=<n> iris=<n> autofocus=<n>
//   stop                    ok, and the server stops
#include <string>

#include "camdriver/seqpacket.h"
#include "camsim/simulator.h"

namespace camsim {

class ControlServer {
public:
  // Listens at socketPath; throws std::runtime_error when it cannot.
  ControlServer(Simulator& simulator, std::string socketPath);
  ~ControlServer();

  // Answers one request; sets *stop for "stop".
  std::string handle(const std::string& request, bool* stop);
  // Serves requests until "stop" or until wakeFd becomes readable (-1: none).
  void run(int wakeFd = -1);

  // Sends one request to a server and returns its answer; empty when there is none.
  static std::string send(const std::string& socketPath, const std::string& request);

  // The default socket: <runtime folder>/camsim.ctl.
  static std::string defaultSocketPath();

private:
  Simulator& simulator_;
  std::string socketPath_;
  camdriver::UniqueFd listener_;
};

}  // namespace camsim
