#pragma once

#include <array>
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace bd {

/// Memory for game objects and components. They come in bursts that belong together (one
/// copy of a template: a car's objects and components) and the frame walks them together;
/// taken from the heap one by one they land wherever earlier scenes left holes. Here they
/// are cut, in the order they are made, from large chunks, so a copy's objects and
/// components lie side by side and the next copy follows. A freed block goes on a list by
/// its size and alignment and serves the next block of that kind first, so the next copy
/// of a template takes the place of the one that went. Large blocks (and alignments past a
/// cache line) go to the heap. Main thread only, as objects are; chunks are kept for the
/// run (their blocks are reused, they are not handed back to the heap).
class ObjectArena final : public std::pmr::memory_resource {
 public:
  /// The one arena game objects and components are made in.
  static ObjectArena& Shared();

  ObjectArena() = default;
  ~ObjectArena() override;
  ObjectArena(const ObjectArena&) = delete;
  ObjectArena& operator=(const ObjectArena&) = delete;

  /// Bytes of chunks taken from the heap so far.
  size_t ReservedBytes() const { return chunks.size() * kChunkBytes; }

  static constexpr size_t kGrain = 16;       // block sizes are multiples of this
  static constexpr size_t kMaxBlock = 4096;  // larger blocks go to the heap
  static constexpr size_t kLineBytes = 64;   // the largest alignment served from chunks
  static constexpr size_t kChunkBytes = 256 * 1024;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* block, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr size_t kClasses = kMaxBlock / kGrain;
  // Free lists by size class, one set for blocks up to kGrain aligned and one for line-aligned.
  static size_t ClassOf(size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }
  static bool LineAligned(size_t alignment) { return alignment > kGrain; }
  void* Cut(size_t bytes, size_t alignment);

  std::array<FreeBlock*, kClasses> freeSmall{};
  std::array<FreeBlock*, kClasses> freeLine{};
  std::vector<std::byte*> chunks;
  std::byte* cursor = nullptr;  // the next free byte of the newest chunk
  std::byte* end = nullptr;
};

}  // namespace bd
