#pragma once
// The camera chain's list: borrowed or owned item pointers in a growable array with a 16-bit cursor.
#include <stdexcept>
#include <vector>

#include "winsys/types.h"

template <class T>
class AbstIterator {
public:
  AbstIterator() = default;
  AbstIterator(const AbstIterator&) = delete;
  AbstIterator& operator=(const AbstIterator&) = delete;
  // Frees the array; the items are not touched.
  virtual ~AbstIterator() = default;

  // Appends and moves the cursor back to the first item.
  virtual T* Add(T* item) {
    items_.push_back(item);
    return First();
  }

  // Advances; null once the cursor reaches the end. Advancing past the end raises.
  virtual T* Next() {
    ++cursor_;
    if (cursor_ == Count()) return nullptr;
    return at(cursor_);
  }

  virtual T* Current() {
    if (items_.empty()) return nullptr;
    return at(cursor_);
  }

  virtual bool IsValid() { return cursor_ < Count(); }

  virtual T* First() {
    cursor_ = 0;
    return items_.empty() ? nullptr : items_.front();
  }

  virtual T* GetAt(WORD index) { return index < Count() ? items_[index] : nullptr; }

  virtual WORD Count() { return static_cast<WORD>(items_.size()); }

  // Takes the item at the cursor out of the list; later items move down, the cursor stays.
  virtual T* RemoveCurrent() {
    if (items_.empty()) return nullptr;
    T* item = Current();
    items_.erase(items_.begin() + cursor_);
    return item;
  }

  virtual T* RemoveAt(WORD index) {
    if (items_.empty()) return nullptr;
    T* item = GetAt(index);
    if (!item) return nullptr;
    items_.erase(items_.begin() + index);
    return item;
  }

  virtual void DeleteItem(T* item) { delete item; }

  // Deletes every item and empties the list; the cursor keeps its value.
  virtual void RemoveAll() {
    for (T* item : items_) {
      if (item) DeleteItem(item);
    }
    items_.clear();
  }

protected:
  std::vector<T*>& items() { return items_; }

private:
  T* at(WORD index) {
    if (index >= items_.size()) throw std::invalid_argument("list index out of range");
    return items_[index];
  }

  std::vector<T*> items_;
  WORD cursor_ = 0;
};
