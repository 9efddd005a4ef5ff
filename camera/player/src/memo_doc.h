#pragma once
// The player's document: it holds no data and stores nothing.

namespace memo {

class MemoDoc {};

}  // namespace memo
