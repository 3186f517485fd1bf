#include "engine/base/Ref.h"

#include <vector>

namespace bd {
namespace {

// Generation counts by slot, and the slots whose objects are gone. Never freed: objects
// with static lifetime may still go after everything else.
struct HandleTable {
  std::vector<uint32_t> generations;
  std::vector<uint32_t> freeSlots;
};

HandleTable& Table() {
  static auto* table = new HandleTable();
  return *table;
}

}  // namespace

Object::Object() : instanceId(++lastInstanceId) {
  HandleTable& table = Table();
  if (table.freeSlots.empty()) {
    slot = static_cast<uint32_t>(table.generations.size());
    table.generations.push_back(0);
    generationTable = table.generations.data();
  } else {
    slot = table.freeSlots.back();
    table.freeSlots.pop_back();
  }
  generation = table.generations[slot];
}

Object::~Object() {
  KillHandlesInternal();
  Table().freeSlots.push_back(slot);
}

void Object::KillHandlesInternal() {
  if (!alive) return;
  alive = false;
  // Handles hold the old count; a later object in this slot starts from the new one.
  ++Table().generations[slot];
}

}  // namespace bd
