/*
 * Drives coroutines and timed callbacks through one list of entries. Start and Call append to it,
 * and Tick walks it, handing what is due to Resume or RunCall. Finish only marks an entry, and the
 * sweep at the end of Tick erases it, so references held further up the stack stay valid. While an
 * entry's own code runs, busy turns a stop into stopRequested, which the code that set busy, or
 * its caller, later completes through Finish.
 */
#include "engine/scene/RoutineRunner.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/base/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace bd {
namespace {

// NaN, infinite and negative waits all become 0, so a bad value makes the entry due at once
// instead of never.
double WaitSeconds(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0; }

}  // namespace

RoutineRunner::~RoutineRunner() {
  for (auto& entry : entries) Finish(*entry);
}

void RoutineRunner::Finish(Entry& entry) {
  if (entry.finished) return;
  if (entry.busy) {
    entry.stopRequested = true;
    return;
  }
  // Destroying the root frame destroys the routines it awaits with it.
  if (entry.coroutine) entry.coroutine.destroy();
  entry.coroutine = {};
  entry.action = nullptr;
  entry.finished = true;
}

RoutineRunner::Entry& RoutineRunner::Add(Component& owner) {
  auto entry = std::make_unique<Entry>();
  // Ids start at 1, which leaves 0 to mean that nothing was started.
  entry->id = ++lastId;
  entry->owner = Ref<Component>(owner);
  entry->ownerKey = &owner;
  entries.push_back(std::move(entry));
  return *entries.back();
}

RoutineHandle RoutineRunner::Start(Component& owner, Routine routine) {
  Routine::Handle coroutine = routine.ReleaseInternal();
  assert(coroutine && "RoutineRunner: starting an empty routine");
  if (!coroutine) return 0;
  Entry& added = Add(owner);
  added.coroutine = coroutine;
  RoutineHandle id = added.id;
  // The entry is already listed here, so the routine can be stopped from within its own first
  // step.
  if (!Resume(added)) Finish(added);
  return id;
}

RoutineHandle RoutineRunner::Call(Component& owner, std::function<void()> action, float delay, float period) {
  if (!action) return 0;
  Entry& added = Add(owner);
  added.action = std::move(action);
  added.deadline = time.Now() + WaitSeconds(delay);
  // The lower bound keeps the catch-up loop in RunCall finite: 0.0001 becomes 0.001, while zero,
  // negative or NaN gives a single call.
  added.period = period > 0.0f ? std::max(static_cast<double>(period), static_cast<double>(kMinPeriod)) : 0.0;
  return added.id;
}

bool RoutineRunner::Resume(Entry& entry) {
  Routine::promise_type& root = entry.coroutine.promise();
  // Execution continues at the leaf when one is set, but completion and the next wait are read
  // from the root.
  Routine::Handle next = root.leaf ? root.leaf : entry.coroutine;
  entry.busy = true;
  next.resume();
  entry.busy = false;
  if (entry.stopRequested || entry.coroutine.done()) return false;
  // Even a zero wait skips to the next frame, so Tick cannot resume a routine twice in one frame.
  entry.readyFrame = time.FrameCount() + 1;
  entry.realTime = false;
  entry.deadline = 0.0;
  if (auto* seconds = std::get_if<Seconds>(&root.wait)) {
    entry.deadline = time.Now() + WaitSeconds(seconds->seconds);
  } else if (auto* real = std::get_if<RealSeconds>(&root.wait)) {
    entry.deadline = time.RealNow() + WaitSeconds(real->seconds);
    entry.realTime = true;
  }
  return true;
}

bool RoutineRunner::IsReady(Entry& entry) {
  if (time.FrameCount() < entry.readyFrame) return false;
  Routine::Wait& wait = entry.coroutine.promise().wait;
  if (std::holds_alternative<Seconds>(wait)) return time.Now() >= entry.deadline;
  if (std::holds_alternative<RealSeconds>(wait)) return time.RealNow() >= entry.deadline;
  if (auto* until = std::get_if<Until>(&wait)) {
    if (!until->condition) return true;
    // The condition lives in the routine's frame: a stop from inside it must wait.
    entry.busy = true;
    bool holds = until->condition();
    entry.busy = false;
    return holds;
  }
  return true;
}

bool RoutineRunner::OwnerActive(const Entry& entry) const {
  Component* owner = entry.owner.Get();
  return owner != nullptr && owner->GetGameObject().ActiveInHierarchy();
}

void RoutineRunner::RunCall(Entry& entry) {
  entry.busy = true;
  // With deadline 1.0, period 0.25 and Now at 1.6, the action runs three times and the deadline
  // ends at 1.75. Stepping from the old deadline, not from Now, avoids drift.
  do {
    entry.action();
    if (entry.period <= 0.0) break;
    entry.deadline += entry.period;
  } while (!entry.stopRequested && OwnerActive(entry) && time.Now() >= entry.deadline);
  entry.busy = false;
  if (entry.period <= 0.0 || entry.stopRequested) Finish(entry);
}

void RoutineRunner::Tick() {
  const size_t count = entries.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = *entries[i];
    if (entry.finished) continue;
    if (!OwnerActive(entry)) {
      Finish(entry);
      continue;
    }
    if (entry.action) {
      if (time.Now() >= entry.deadline) RunCall(entry);
      continue;
    }
    bool ready = IsReady(entry);
    // The condition run by IsReady may have stopped its own routine, which must then end without
    // being resumed.
    if (entry.stopRequested) {
      Finish(entry);
    } else if (ready && !Resume(entry)) {
      Finish(entry);
    }
  }
  std::erase_if(entries, [](const auto& entry) { return entry->finished; });
}

void RoutineRunner::Stop(RoutineHandle handle) {
  if (handle == 0) return;
  for (auto& entry : entries)
    if (entry->id == handle) Finish(*entry);
}

void RoutineRunner::StopAll(const Component& owner) {
  for (auto& entry : entries)
    if (entry->ownerKey == &owner) Finish(*entry);
}

size_t RoutineRunner::Count() const {
  return static_cast<size_t>(
      std::count_if(entries.begin(), entries.end(), [](const auto& e) { return Live(*e); }));
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const auto& entry) { return entry->id == handle && Live(*entry); });
}

}  // namespace bd
