/*
 * Drives coroutines from one wait to the next. `Start` and `Tick` call `Resume`, which runs a
 * routine until it suspends and turns its request into a frame, a deadline or an inner handle that
 * `IsReady` checks later. Ended entries are only marked, and leave the list at the end of `Tick`.
 */
#include "platform/RoutineRunner.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Time.h"

namespace bd {

RoutineRunner::~RoutineRunner() {
  for (auto& entry : entries) Destroy(*entry);
}

// Destroying a coroutine while it runs is undefined behaviour, so a stop from inside only sets a
// flag; `Resume` then returns false and its caller destroys the entry. Repeated calls are harmless
// because the handle is emptied.
void RoutineRunner::Destroy(Entry& entry) {
  if (entry.resuming) {
    entry.stopRequested = true;
    return;
  }
  if (entry.coroutine) entry.coroutine.destroy();
  entry.coroutine = {};
  entry.finished = true;
}

RoutineHandle RoutineRunner::Start(Component& owner, Routine routine) {
  auto entry = std::make_unique<Entry>();
  entry->id = ++lastId;
  entry->coroutine = routine.ReleaseInternal();
  entry->owner = Ref<Component>(owner);
  entry->ownerKey = &owner;
  RoutineHandle id = entry->id;
  // Refers to the heap entry, so it survives the move and any growth of `entries` while the
  // routine runs.
  Entry& added = *entry;
  entries.push_back(std::move(entry));
  if (!Resume(added)) Destroy(added);
  return id;
}

bool RoutineRunner::Resume(Entry& entry) {
  entry.resuming = true;
  entry.coroutine.resume();
  entry.resuming = false;
  if (entry.stopRequested || entry.coroutine.done()) return false;
  Routine::promise_type& promise = entry.coroutine.promise();
  // Even a wait of zero seconds lasts until the next frame.
  entry.readyFrame = time.FrameCount() + 1;
  entry.realTime = false;
  entry.deadline = 0.0;
  if (auto* seconds = std::get_if<Seconds>(&promise.wait)) {
    entry.deadline = time.Now() + seconds->seconds;
  } else if (auto* real = std::get_if<RealSeconds>(&promise.wait)) {
    entry.deadline = time.RealNow() + real->seconds;
    entry.realTime = true;
  } else if (promise.nested) {
    // The inner routine runs as an entry of its own; the outer waits for its handle.
    Routine::Handle inner = std::exchange(promise.nested, {});
    Component* owner = entry.owner.Get();
    RoutineHandle innerId = 0;
    if (owner != nullptr) {
      auto nested = std::make_unique<Entry>();
      nested->id = innerId = ++lastId;
      nested->coroutine = inner;
      nested->owner = entry.owner;
      nested->ownerKey = entry.ownerKey;
      Entry& added = *nested;
      entries.push_back(std::move(nested));
      if (!Resume(added)) Destroy(added);
    } else {
      // The owner died during the run, so no entry takes over the inner coroutine and it is freed
      // here. Id 0 never counts as running, as ids start at 1.
      inner.destroy();
    }
    promise.wait = innerId;
    // A nested routine that ended at once lets the outer go on in the same frame.
    if (!IsRunning(innerId)) entry.readyFrame = time.FrameCount();
  }
  return true;
}

bool RoutineRunner::IsReady(const Entry& entry) const {
  if (time.FrameCount() < entry.readyFrame) return false;
  const Routine::Wait& wait = entry.coroutine.promise().wait;
  if (std::holds_alternative<Seconds>(wait)) return time.Now() >= entry.deadline;
  if (std::holds_alternative<RealSeconds>(wait)) return time.RealNow() >= entry.deadline;
  // An empty condition counts as met.
  if (auto* until = std::get_if<Until>(&wait)) return !until->condition || until->condition();
  // An inner entry sits behind its outer one in the list, so when it ends during a pass, the outer
  // resumes on the next.
  if (auto* inner = std::get_if<RoutineHandle>(&wait)) return !IsRunning(*inner);
  return true;
}

void RoutineRunner::Tick() {
  // Routines started during the pass wait for the next one (their readyFrame is ahead).
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& entry = *entries[i];
    if (entry.finished) continue;
    Component* owner = entry.owner.Get();
    // Inactivity ends a routine for good; reactivating the owner does not bring it back.
    if (owner == nullptr || !owner->GetGameObject().ActiveInHierarchy()) {
      Destroy(entry);
      continue;
    }
    if (!IsReady(entry)) continue;
    if (!Resume(entry)) Destroy(entry);
  }
  std::erase_if(entries, [](const auto& entry) { return entry->finished; });
}

void RoutineRunner::Stop(RoutineHandle handle) {
  for (auto& entry : entries)
    if (entry->id == handle) Destroy(*entry);
}

// Matches by stored address, never dereferenced, so it works even after the owner's handles were
// killed.
void RoutineRunner::StopAll(const Component& owner) {
  for (auto& entry : entries)
    if (entry->ownerKey == &owner) Destroy(*entry);
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const auto& entry) { return entry->id == handle && !entry->finished; });
}

}  // namespace bd
