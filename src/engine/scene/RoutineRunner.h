#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Routine.h"

namespace bd {

class Component;
class Time;

/// Owns every running routine and delayed call and resumes those that are due, once per
/// frame, in the order they were started. One whose component is gone or inactive is dropped
/// without running. Stopping is safe at any time, also from inside the routine or call itself
/// (it then ends when it next suspends or returns).
class RoutineRunner {
 public:
  /// Repeating calls shorter than this are run at this period.
  static constexpr float kMinPeriod = 0.001f;

  explicit RoutineRunner(const Time& time) : time(time) {}
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  /// Runs the routine to its first wait and keeps it if it did not end; returns its handle
  /// (valid for `Stop` even when it ended at once).
  RoutineHandle Start(Component& owner, Routine routine);
  /// Calls `action` at the first routine pass at least `delay` scaled seconds from now (this
  /// frame's pass when it is still to come), then, when `period` > 0, every `period` seconds
  /// on that schedule: a frame longer than the period makes up the calls it spanned.
  RoutineHandle Call(Component& owner, std::function<void()> action, float delay, float period = 0.0f);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);
  /// Resumes every routine and call that is due (frame step 7). Those started during the pass
  /// wait for the next one.
  void Tick();
  /// Routines and calls that have not ended or been stopped.
  size_t Count() const;
  bool IsRunning(RoutineHandle handle) const;

 private:
  struct Entry {
    RoutineHandle id = 0;
    Routine::Handle coroutine;     // a routine, or
    std::function<void()> action;  // a delayed call
    double period = 0.0;           // calls: 0 runs once
    Ref<Component> owner;
    const Component* ownerKey = nullptr;  // for StopAll; compared, never followed
    int64_t readyFrame = 0;               // routines: earliest frame to resume on
    double deadline = 0.0;                // scaled or real time, per `realTime`
    bool realTime = false;
    bool finished = false;
    bool busy = false;  // its code is running: a stop waits until it returns
    bool stopRequested = false;
  };
  Entry& Add(Component& owner);
  // Resumes a routine and records its next wait; false when it has ended or was stopped.
  bool Resume(Entry& entry);
  bool IsReady(Entry& entry);
  void RunCall(Entry& entry);
  bool OwnerActive(const Entry& entry) const;
  void Finish(Entry& entry);
  static bool Live(const Entry& entry) { return !entry.finished && !entry.stopRequested; }

  const Time& time;
  std::vector<std::unique_ptr<Entry>> entries;  // stable addresses: code run by one entry adds others
  RoutineHandle lastId = 0;
};

}  // namespace bd
