#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/window/Window.h"

namespace bd {
class GlFrameFence;
}

namespace bd {

class Engine;

/// How the game window opens.
struct WindowOptions {
  std::string title = "Beltdrop";
  /// Window size in screen coordinates (portrait by default); each side at least 1.
  glm::ivec2 size{540, 960};
  /// Wait for the display's refresh when showing a frame, where the driver allows it.
  bool vsync = true;
};

/// The desktop window: a resizable, high-DPI aware SDL window with a current OpenGL 3.3 core
/// context, and the bridge from its events to the engine (pointer, keys, focus, pause, quit).
///
/// Pointer positions reach `Input` in drawable pixels with the origin at the bottom-left. The
/// left mouse button and the first finger on a touch screen both drive the primary pointer;
/// whichever pressed first owns it until it lifts. A pump also hands the drawable size to the
/// renderer and to every canvas and camera of the active scene (inactive ones too) whenever
/// the size, the scene or the scene's object count changed since the last time.
class SdlWindow final : public Window {
 public:
  /// Opens the window and makes its GL context current. Null, with a "WINDOW: ..." log line,
  /// when there is no display (no video driver, or only SDL's stand-in drivers without being
  /// asked for them by SDL_VIDEODRIVER) or no GL 3.3 core context.
  static std::unique_ptr<SdlWindow> Open(const WindowOptions& options);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  /// Delivers every waiting window event to `engine` and updates the drawable size. False
  /// once the window was closed or the application asked to quit; the caller then runs the
  /// quit path (`Engine::Quit`).
  bool PumpEvents(Engine& engine) override;
  /// The application went to the background (a hidden browser page) or came back: runs the
  /// pause path (which saves) or its end now, without waiting for the next pump.
  void SetBackground(Engine& engine, bool background) { SetPaused(engine, background); }
  /// Shows the frame drawn since the last call (swaps buffers).
  void Present() override;

  /// Size in screen coordinates.
  glm::ivec2 WindowSize() const;
  /// Size of the GL framebuffer in pixels (larger than the window size on high-DPI displays).
  glm::ivec2 DrawableSize() const override { return drawable; }
  /// Whether showing a frame waits for the display's refresh.
  bool VsyncOn() const { return vsync; }
  /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  std::string DriverName() const;

 private:
  SdlWindow() = default;
  // Window coordinates (origin top-left) to drawable pixels with the origin at the bottom-left.
  glm::vec2 ToPointer(float x, float y) const;
  // Normalised touch coordinates (0..1, origin top-left) to drawable pixels, origin bottom-left.
  glm::vec2 TouchToPointer(float x, float y) const;
  void RefreshDrawableSize();
  void ShareDrawableSize(Engine& engine);
  void SetPaused(Engine& engine, bool value);

  bool standInDriver = false;                // "offscreen" or "dummy": nothing on a display
  std::unique_ptr<GlFrameFence> frameFence;  // a stand-in driver's: one frame in flight

  enum class PointerOwner { None, Mouse, Touch };
  // What the drawable size was last handed to; a change means another walk of the scene.
  struct SharedWith {
    glm::ivec2 size{0, 0};
    const void* scene = nullptr;
    double sceneLoadedAt = 0.0;
    size_t objects = 0;
    bool operator==(const SharedWith&) const = default;
  };

  void* window = nullptr;   // SDL_Window
  void* context = nullptr;  // SDL_GLContext
  glm::ivec2 drawable{1, 1};
  bool vsync = false;
  bool paused = false;
  PointerOwner pointerOwner = PointerOwner::None;
  int64_t touchFinger = 0;  // the finger that owns the pointer, when a touch does
  SharedWith sharedWith;
};

}  // namespace bd
