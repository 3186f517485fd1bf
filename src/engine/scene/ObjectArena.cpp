/*
 * Serves small blocks from large chunks and recycles them through free lists, passing other
 * requests to the heap. An allocation tries the list for its size class and alignment first, then
 * cuts a new block at the cursor. Freeing works out the same choice again, so it must be given the
 * size and alignment used to allocate. Under AddressSanitizer, chunk memory not handed out stays
 * poisoned.
 */
#include "engine/scene/ObjectArena.h"

#include <cassert>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define BD_ARENA_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define BD_ARENA_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define BD_ARENA_POISON(block, bytes) ((void)(block), (void)(bytes))
#define BD_ARENA_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace bd {

ObjectArena& ObjectArena::Shared() {
  // Never destroyed: objects with static lifetime may still be freed after everything else.
  static auto* arena = new ObjectArena();
  return *arena;
}

ObjectArena::~ObjectArena() {
  for (std::byte* chunk : chunks) {
    BD_ARENA_UNPOISON(chunk, kChunkBytes);
    ::operator delete (chunk, kChunkBytes, std::align_val_t{kLineBytes});
  }
}

void* ObjectArena::Cut(size_t bytes, size_t alignment) {
  auto aligned = [&](std::byte* at) {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    // Address 40 at alignment 16 moves up 8 to 48; the outer modulo keeps an aligned address where
    // it is.
    return at + ((alignment - address % alignment) % alignment);
  };
  std::byte* start = cursor != nullptr ? aligned(cursor) : nullptr;
  if (start == nullptr || start + bytes > end) {
    // The rest of the old chunk stays unused: blocks are small beside a chunk.
    auto* chunk = static_cast<std::byte*>(::operator new (kChunkBytes, std::align_val_t{kLineBytes}));
    BD_ARENA_POISON(chunk, kChunkBytes);
    chunks.push_back(chunk);
    end = chunk + kChunkBytes;
    // Needs no rounding: a chunk starts on a kLineBytes boundary, the largest alignment asked for
    // here.
    start = chunk;
  }
  cursor = start + bytes;
  return start;
}

void* ObjectArena::do_allocate(size_t bytes, size_t alignment) {
  // Zero bytes would wrap ClassOf below its first index.
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxBlock || alignment > kLineBytes) {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(bytes);
    return ::operator new (bytes, std::align_val_t{alignment});
  }
  // Rounds up to whole grains: 40 bytes is class 2, so 48 bytes.
  const size_t size = (ClassOf(bytes) + 1) * kGrain;
  const bool line = LineAligned(alignment);
  FreeBlock*& head = (line ? freeLine : freeSmall)[ClassOf(bytes)];
  void* block = nullptr;
  if (head != nullptr) {
    // The link lies inside the poisoned block, so it must be readable before `head->next` is
    // loaded.
    BD_ARENA_UNPOISON(head, sizeof(FreeBlock));
    block = head;
    head = head->next;
  } else {
    block = Cut(size, line ? kLineBytes : kGrain);
  }
  BD_ARENA_UNPOISON(block, size);
  return block;
}

void ObjectArena::do_deallocate(void* block, size_t bytes, size_t alignment) {
  if (block == nullptr) return;
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxBlock || alignment > kLineBytes) {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      ::operator delete(block, bytes);
    else
      ::operator delete (block, bytes, std::align_val_t{alignment});
    return;
  }
  const size_t size = (ClassOf(bytes) + 1) * kGrain;
  FreeBlock*& head = (LineAligned(alignment) ? freeLine : freeSmall)[ClassOf(bytes)];
  auto* freed = static_cast<FreeBlock*>(block);
  // The link is stored in the freed block itself; even the smallest, 16 bytes, has room for it.
  freed->next = head;
  head = freed;
  // A freed block reads as poisoned up to its reuse (the list link too: the arena unpoisons
  // it itself when it takes the block again).
  BD_ARENA_POISON(block, size);
}

}  // namespace bd
