#pragma once

// Private to the engine's physics: where the world's records live.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace bd {

/// Records of one kind handed out from blocks of `kPerBlock` side by side, in the order they
/// are asked for, instead of one heap allocation each: the thousands of bodies (or colliders)
/// a step walks then lie next to each other in the order they were made, not scattered over
/// whatever a process's earlier scenes left of the heap. A freed record's place is reused by
/// the next one made. The pool must outlive every record it hands out.
template <class T, size_t kPerBlock>
class RecordPool {
 public:
  RecordPool() = default;
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  /// Destroys a record and gives its place back to its pool.
  struct Delete {
    RecordPool* pool = nullptr;
    void operator()(T* record) const noexcept {
      if (record == nullptr) return;
      record->~T();
      if (pool != nullptr) pool->free.push_back(record);
    }
  };
  using Ptr = std::unique_ptr<T, Delete>;

  /// A new value-initialised record.
  Ptr Make() {
    void* place = nullptr;
    if (!free.empty()) {
      place = free.back();
      free.pop_back();
    } else {
      if (blocks.empty() || used == kPerBlock) {
        blocks.push_back(std::make_unique<Block>());
        used = 0;
      }
      place = blocks.back()->bytes + sizeof(T) * used++;
    }
    return Ptr(new (place) T(), Delete{this});
  }

 private:
  struct Block {
    alignas(T) std::byte bytes[sizeof(T) * kPerBlock];
  };
  std::vector<std::unique_ptr<Block>> blocks;
  size_t used = 0;       // records handed out of the last block
  std::vector<T*> free;  // places of destroyed records
};

}  // namespace bd
