#include "engine/scene/ObjectArena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

struct Request {
  size_t bytes;
  size_t alignment;
};

// Blocks of every kind the arena serves and some it hands to the heap: aligned as asked,
// never overlapping, their bytes kept until freed.
TEST(ObjectArena, BlocksAreAlignedAndKeepTheirBytes) {
  ObjectArena arena;
  const Request requests[] = {{1, 1},    {8, 8},    {24, 8},    {48, 16},   {64, 64},   {100, 16},
                              {128, 64}, {320, 64}, {4096, 16}, {4097, 16}, {9000, 64}, {256, 128}};
  struct Taken {
    Request request;
    unsigned char* block;
  };
  std::vector<Taken> taken;
  for (int round = 0; round < 3; ++round) {
    for (const Request& r : requests) {
      auto* block = static_cast<unsigned char*>(arena.allocate(r.bytes, r.alignment));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(Address(block) % r.alignment, 0u) << r.bytes << " bytes aligned to " << r.alignment;
      std::memset(block, static_cast<int>(taken.size() & 0xff), r.bytes);
      taken.push_back({r, block});
    }
  }
  for (size_t i = 0; i < taken.size(); ++i) {
    const Taken& t = taken[i];
    for (size_t b = 0; b < t.request.bytes; ++b)
      ASSERT_EQ(t.block[b], static_cast<unsigned char>(i & 0xff)) << "block " << i << " was overwritten";
  }
  for (const Taken& t : taken) arena.deallocate(t.block, t.request.bytes, t.request.alignment);
}

// A template's copy made after another is freed takes the freed one's blocks, and blocks
// made in a row lie side by side.
TEST(ObjectArena, ReusesFreedBlocksAndCutsNewOnesInOrder) {
  ObjectArena arena;
  const Request copy[] = {{200, 16}, {96, 16}, {128, 64}, {128, 64}, {40, 8}};
  auto build = [&] {
    std::vector<void*> blocks;
    for (const Request& r : copy) blocks.push_back(arena.allocate(r.bytes, r.alignment));
    return blocks;
  };
  std::vector<void*> first = build();
  EXPECT_EQ(Address(first[1]), Address(first[0]) + 208) << "blocks made in a row lie side by side";
  EXPECT_EQ(Address(first[3]), Address(first[2]) + 128);
  const size_t reserved = arena.ReservedBytes();
  for (size_t i = 0; i < first.size(); ++i) arena.deallocate(first[i], copy[i].bytes, copy[i].alignment);
  std::vector<void*> second = build();
  std::vector<void*> sortedFirst = first, sortedSecond = second;
  std::sort(sortedFirst.begin(), sortedFirst.end());
  std::sort(sortedSecond.begin(), sortedSecond.end());
  EXPECT_EQ(sortedSecond, sortedFirst) << "the next copy takes the place of the one that went";
  EXPECT_EQ(arena.ReservedBytes(), reserved);
  for (size_t i = 0; i < second.size(); ++i) arena.deallocate(second[i], copy[i].bytes, copy[i].alignment);
}

// Objects and their components come from the shared arena: one built after another is freed
// lands where the freed one was.
TEST(ObjectArena, ObjectsMadeAfterOthersWentTakeTheirPlace) {
  struct Probe : Component {
    int value = 7;
  };
  test::TestEngine t;
  GameObject& first = t.scene().CreateObject("First");
  const void* firstProbe = &first.AddComponent<Probe>();
  const void* firstObject = &first;
  t.scene().Destroy(first);
  t.Step();
  GameObject& second = t.scene().CreateObject("Second");
  Probe& probe = second.AddComponent<Probe>();
  EXPECT_EQ(static_cast<const void*>(&second), firstObject);
  EXPECT_EQ(static_cast<const void*>(&probe), firstProbe);
  EXPECT_EQ(probe.value, 7);
  EXPECT_EQ(second.GetComponent<Probe>(), &probe);
}

}  // namespace
}  // namespace bd
