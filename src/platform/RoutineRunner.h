#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Ref.h"
#include "platform/Routine.h"

namespace bd {

class Component;
class Time;

/// Owns every running routine and resumes those whose wait is over, once per frame.
/// A routine whose component is gone or inactive is dropped without resuming.
class RoutineRunner {
 public:
  explicit RoutineRunner(const Time& time) : time(time) {}
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  /// Runs the routine to its first wait and keeps it if it did not end; returns its handle
  /// (valid for `Stop` even when it ended at once).
  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);
  /// Resumes every routine whose wait is over (frame step 7).
  void Tick();
  size_t Count() const { return entries.size(); }
  bool IsRunning(RoutineHandle handle) const;

 private:
  struct Entry {
    RoutineHandle id;
    Routine::Handle coroutine;
    Ref<Component> owner;
    const Component* ownerKey;
    int64_t readyFrame = 0;       // earliest frame to resume on
    double deadline = 0.0;        // scaled or real time, per `realTime`
    bool realTime = false;
    bool finished = false;
    bool resuming = false;        // a stop during its own run waits until it suspends
    bool stopRequested = false;
  };
  // Resumes one entry and records its next wait; false when it has ended.
  bool Resume(Entry& entry);
  bool IsReady(const Entry& entry) const;
  void Destroy(Entry& entry);

  const Time& time;
  std::vector<std::unique_ptr<Entry>> entries;  // stable addresses: routines start routines
  RoutineHandle lastId = 0;
};

}  // namespace bd
