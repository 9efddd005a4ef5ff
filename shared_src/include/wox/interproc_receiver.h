#pragma once
// A named receiver of inter-process messages: an invisible window of the receiving thread, listed in
// the user's receiver list under "<process>.<receiver>" so that senders find it by name.
#include <string>

#include "winsys/window.h"
#include "wox/interproc_listener.h"

namespace wox {

class InterProcMsgReceiver {
public:
  InterProcMsgReceiver();
  // setName(process, receiver, overwrite).
  InterProcMsgReceiver(const std::string& process, const std::string& receiver, bool overwrite);
  // setAutoName(process).
  explicit InterProcMsgReceiver(const std::string& process);
  InterProcMsgReceiver(const InterProcMsgReceiver&) = delete;
  InterProcMsgReceiver& operator=(const InterProcMsgReceiver&) = delete;
  // Stops, then removes the listed name when it still lists this receiver's window (or 0).
  virtual ~InterProcMsgReceiver();

  // Names parts of letters, digits and '_' only (LogicError otherwise; the receiver part must not be
  // empty). Reserves the name with the listed value 0; false when the name is taken and overwrite
  // is false, or when the receiver is started.
  bool setName(const std::string& process, const std::string& receiver, bool overwrite);
  // Tries "AUTONAME" + a random number until a free name is found; FatalException after 10000 tries.
  void setAutoName(const std::string& process);

  std::string getProcessName() const;
  std::string getReceiverName() const;
  const std::string& getFullName() const { return fullName_; }
  bool isStarted() const { return window_ != nullptr; }
  HWND getWindow() const { return window_; }

  // Creates the receiver window on the calling thread and lists it; false when the name is empty or
  // a live window holds it. The listener is not owned and may be null.
  bool start(HINSTANCE instance, HWND parent, InterProcMsgListener* listener);
  // Destroys the window; the listed value keeps the old handle.
  void stop();

private:
  std::string fullName_;
  HWND window_ = nullptr;
};

// Removes every listed name of a process part (no caller in the system; for clean-up tools).
void removeProcessEntries(const std::string& process);

}  // namespace wox
