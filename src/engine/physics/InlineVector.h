#pragma once

// Private to the engine's physics: a short list kept inside the record that owns it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace bd {

/// A list of trivially copyable values whose first `kInline` live inside the list itself (and
/// so inside the record holding it, on the lines a pass reads anyway); past that it moves to
/// the heap like a vector. It never moves (its records never do), so it cannot be copied.
template <class T, uint32_t kInline>
class InlineVector {
  static_assert(std::is_trivially_copyable_v<T>, "InlineVector holds plain values");

 public:
  InlineVector() = default;
  InlineVector(const InlineVector&) = delete;
  InlineVector& operator=(const InlineVector&) = delete;

  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
  T* data() { return items; }
  const T* data() const { return items; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  T& operator[](size_t i) { return items[i]; }
  const T& operator[](size_t i) const { return items[i]; }
  T& front() { return items[0]; }
  T& back() { return items[count - 1]; }

  void clear() { count = 0; }
  void push_back(const T& value) {
    if (count == capacity) Grow();
    items[count++] = value;
  }

 private:
  void Grow() {
    const uint32_t grown = capacity * 2;
    auto bigger = std::make_unique<T[]>(grown);
    std::copy(items, items + count, bigger.get());
    heap = std::move(bigger);
    items = heap.get();
    capacity = grown;
  }

  T* items = inlineItems;
  uint32_t count = 0;
  uint32_t capacity = kInline;
  std::unique_ptr<T[]> heap;
  T inlineItems[kInline];
};

}  // namespace bd
