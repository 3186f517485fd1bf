#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

namespace bd {

/// Waits a routine can `co_await`. Each one resumes no earlier than the next frame's routine
/// pass, so a loop of waits never spins within one frame.
struct NextFrame {};
/// Scaled game seconds (paused by time scale 0); negative or not finite counts as 0.
struct Seconds {
  float seconds;
};
/// Unscaled real seconds; negative or not finite counts as 0.
struct RealSeconds {
  float seconds;
};
/// Resumes at the first routine pass at which `condition` holds (checked once per pass).
struct Until {
  std::function<bool()> condition;
};

/// Identifies a running routine or delayed call; 0 is "none".
using RoutineHandle = uint64_t;

/// A timed sequence written as a C++20 coroutine: a function returning `Routine` that
/// `co_await`s the waits above, or another `Routine`, which then runs at once and to its end
/// before the awaiting one goes on (in the same frame it ends, like a plain call).
/// Start it with `Component::StartRoutine`; it belongs to that component. Stopping a routine
/// stops the routines it is awaiting with it.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;
  using Wait = std::variant<NextFrame, Seconds, RealSeconds, Until>;
  struct NestedAwaiter;

  struct promise_type {
    // The routine the runner owns; an awaited routine points at the one that started the chain.
    promise_type* root = this;
    // Kept on the root: the innermost routine of the chain, which the runner resumes next
    // (null before the first run), and what it waits for.
    Handle leaf;
    Wait wait;
    // On an awaited routine: the routine to go on with when it ends.
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle self) noexcept {
        std::coroutine_handle<> next = self.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    template <class W>
    requires std::constructible_from<Wait, W> std::suspend_always await_transform(W request) {
      root->wait = Wait(std::move(request));
      root->leaf = Handle::from_promise(*this);
      return {};
    }
    NestedAwaiter await_transform(Routine inner);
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

/// Runs an awaited routine at once, inside the chain of the one awaiting it. One that ends
/// without waiting hands straight back (a plain return, so a loop of them keeps the stack
/// flat); one that waits goes on into the awaiting routine from its final suspend.
struct Routine::NestedAwaiter {
  Routine inner;
  bool await_ready() const noexcept { return !inner.handle; }
  bool await_suspend(Handle outer) noexcept {
    promise_type& promise = inner.handle.promise();
    promise.root = outer.promise().root;
    inner.handle.resume();
    if (inner.handle.done()) return false;
    promise.continuation = outer;
    return true;
  }
  void await_resume() const noexcept {}
};

inline Routine::NestedAwaiter Routine::promise_type::await_transform(Routine inner) {
  return NestedAwaiter{std::move(inner)};
}

}  // namespace bd
