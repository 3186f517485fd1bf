#pragma once

#include <set>
#include <vector>

#include <glm/glm.hpp>

namespace bd {

/// Keys the game reacts to; the backend maps its own codes onto these.
enum class Key { Left, Right, Up, Down, S, H, Y, Escape, Space, F1, Other };

/// Pointer and key state of the current frame. The backend (window or headless script)
/// feeds events before the frame; edges ("down this frame") clear at the next frame.
class Input {
 public:
  /// Screen pixels, origin bottom-left.
  glm::vec2 PointerPosition() const { return pointer; }
  bool PointerHeld() const { return held; }
  bool PointerDownThisFrame() const { return downThisFrame; }
  bool PointerUpThisFrame() const { return upThisFrame; }
  bool KeyDown(Key key) const { return keysDown.contains(key); }
  bool KeyHeld(Key key) const { return keysHeld.contains(key); }

  // Backend side.
  void FeedPointerMove(glm::vec2 position) { pointer = position; }
  void FeedPointerDown(glm::vec2 position) {
    pointer = position;
    held = true;
    downThisFrame = true;
  }
  void FeedPointerUp(glm::vec2 position) {
    pointer = position;
    held = false;
    upThisFrame = true;
  }
  void FeedKeyDown(Key key) {
    keysDown.insert(key);
    keysHeld.insert(key);
  }
  void FeedKeyUp(Key key) { keysHeld.erase(key); }
  /// Engine only: clears this frame's edges after the frame.
  void EndFrameInternal() {
    downThisFrame = upThisFrame = false;
    keysDown.clear();
  }

 private:
  glm::vec2 pointer{0.0f};
  bool held = false;
  bool downThisFrame = false;
  bool upThisFrame = false;
  std::set<Key> keysDown;
  std::set<Key> keysHeld;
};

}  // namespace bd
