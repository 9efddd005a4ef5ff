#pragma once
// What a receiver hands its messages to. Every handler runs on the thread that owns the receiver.
#include <string>
#include <vector>

#include "winsys/window.h"

namespace wox {

class InterProcMsgListener {
public:
  virtual ~InterProcMsgListener() = default;
  virtual void onPost(WPARAM wParam, LPARAM lParam) {}
  virtual void onData(const std::vector<char>& message) {}
  virtual void onText(const std::string& message) {}
  // The reply is cut to maxReply bytes.
  virtual void onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned maxReply) {}
  virtual std::string onTextRequest(const std::string& request, unsigned maxReply) { return std::string(); }
};

}  // namespace wox
