#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace bd {

/// A list of listeners called in the order they were added (a button's click actions, a
/// slider's change actions). Changing the list from inside a listener is safe: a listener
/// removed during `Invoke` is not called later in that invoke, one added waits for the next.
template <class... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;
  /// Names one added listener for `Remove`; never 0.
  using Token = uint64_t;

  /// Adds `listener` at the end; empty listeners are ignored (returns 0).
  Token Add(Listener listener) {
    if (!listener) return 0;
    entries.push_back({++lastToken, std::make_shared<Listener>(std::move(listener))});
    return lastToken;
  }
  /// Removes one listener; false when the token is unknown or already removed.
  bool Remove(Token token) {
    for (Entry& entry : entries)
      if (entry.token == token && entry.listener) {
        entry.listener.reset();
        Compact();
        return true;
      }
    return false;
  }
  /// Removes every listener.
  void RemoveAll() {
    for (Entry& entry : entries) entry.listener.reset();
    Compact();
  }
  /// Listeners currently in the list.
  size_t Count() const {
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.listener != nullptr; }));
  }
  bool Empty() const { return Count() == 0; }

  /// Calls every listener with `args`.
  void Invoke(Args... args) {
    ++invokeDepth;
    const size_t count = entries.size();  // listeners added meanwhile wait for the next invoke
    for (size_t i = 0; i < count && i < entries.size(); ++i) {
      // A copy of the handle keeps the listener alive while it runs, even if it removes itself.
      std::shared_ptr<Listener> listener = entries[i].listener;
      if (listener) (*listener)(args...);
    }
    --invokeDepth;
    Compact();
  }

 private:
  struct Entry {
    Token token;
    std::shared_ptr<Listener> listener;  // null once removed
  };
  // Drops removed entries, but never while an invoke walks the list by index.
  void Compact() {
    if (invokeDepth == 0) std::erase_if(entries, [](const Entry& e) { return e.listener == nullptr; });
  }

  std::vector<Entry> entries;
  Token lastToken = 0;
  int invokeDepth = 0;
};

}  // namespace bd
