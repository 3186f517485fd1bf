#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>

namespace bd {

/// Waits a routine can `co_await`. Each one resumes no earlier than the next frame's routine
/// pass, so a loop of waits never spins within one frame.
struct NextFrame {};
/// Scaled game seconds (paused by time scale 0).
struct Seconds {
  float seconds;
};
/// Unscaled real seconds.
struct RealSeconds {
  float seconds;
};
/// Resumes at the first routine pass at which `condition` holds.
struct Until {
  std::function<bool()> condition;
};

/// Identifies a running routine; 0 is "none".
using RoutineHandle = uint64_t;

/// A timed sequence written as a C++20 coroutine: a function returning `Routine` that
/// `co_await`s the waits above (or another `Routine`, which runs to its end first).
/// Start it with `Component::StartRoutine`; it belongs to that component.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;
  using Wait = std::variant<std::monostate, NextFrame, Seconds, RealSeconds, Until, RoutineHandle>;

  struct promise_type {
    Wait wait;
    // Awaiting a nested routine hands it to the runner through here.
    Handle nested;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    template <class W>
    std::suspend_always await_transform(W request) {
      wait = std::move(request);
      return {};
    }
    std::suspend_always await_transform(Routine inner) {
      nested = std::exchange(inner.handle, {});
      wait = RoutineHandle{0};
      return {};
    }
  };

  Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle) handle.destroy();
      handle = std::exchange(other.handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle) handle.destroy();
  }

  /// Engine only: takes the coroutine out of the wrapper.
  Handle ReleaseInternal() { return std::exchange(handle, {}); }

 private:
  explicit Routine(Handle handle) : handle(handle) {}
  Handle handle;
};

}  // namespace bd
