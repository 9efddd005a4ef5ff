#pragma once
// Groups every command issued while it lives into one undo step.
#include <QtGlobal>

class CBatchModeScope {
public:
  explicit CBatchModeScope(qint64 id = -1);
  ~CBatchModeScope();
  CBatchModeScope(const CBatchModeScope&) = delete;
  CBatchModeScope& operator=(const CBatchModeScope&) = delete;

  // True (the default): the batch's changes are rolled back at release, as for an interrupted
  // operation. False: they stay as one undo step.
  void setDiscardFlag(bool discard) { discard_ = discard; }
  bool discardFlag() const { return discard_; }
  qint64 id() const { return id_; }

private:
  qint64 id_;
  bool discard_ = true;
};
