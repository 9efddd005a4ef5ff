#pragma once
// Owner of a reply that xcb allocated with malloc: freed when it goes out of scope.
#include <cstdlib>

namespace qtglue {

template <class Reply>
struct XcbReply {
  Reply* reply;
  ~XcbReply() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

}  // namespace qtglue
