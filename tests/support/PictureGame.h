#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "boot/Tuning.h"
#include "engine/scene/Engine.h"

namespace bd {
class GameObject;
class OffscreenGl;
class RectTransform;
}  // namespace bd

namespace bd::test {

class ScenarioLaunch;

/// A pixel rectangle of the picture: origin top-left, `min` included, `max` excluded.
struct PixelBox {
  glm::ivec2 min{0};
  glm::ivec2 max{0};
  glm::ivec2 Center() const { return (min + max) / 2; }
};

/// The real game drawn under the offscreen GL driver, for tests that check what a player
/// sees: a `ScenarioLaunch` of the Main scene (or another registered scene) on a borrowed
/// profile, with the renderer, taps through the engine's pointer input, pixel reads and saved pictures.
/// Build it only when `Available()`; skip the test otherwise (no GL, or a sanitizer build,
/// whose leak checker cannot name the GL driver's leaks at exit).
class PictureGame {
 public:
  /// Why pictures cannot be taken here, or empty when they can.
  static std::string Unavailable();

  struct Options {
    glm::ivec2 size{540, 960};
    uint64_t seed = 5;
    std::string scene = "Main";
    std::unique_ptr<PublisherKit> kit;  // none when null
    bool hints = false;                 // the first steps' hints; off keeps pictures clean
  };

  PictureGame(PreferenceStore& profile, const Tuning& tuning, Options options);
  ~PictureGame();

  Engine& engine();
  Scene& scene();
  glm::ivec2 Size() const { return size; }

  /// Runs `count` frames of 1/60 s, each drawn.
  void Frames(int count);
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
  /// A tap at a picture pixel (origin top-left): pressed for one frame, released the next.
  void Tap(glm::ivec2 pixel);
  /// A tap at the centre of the widget of the object named `name` (must exist).
  void TapWidget(std::string_view name);

  /// Where the widget of object `name` is drawn in the picture; an empty box when the
  /// object or its rect is missing.
  PixelBox BoxOf(std::string_view name);
  /// Where the widget of `object` is drawn; an empty box without a rect or a canvas above.
  PixelBox BoxOf(const GameObject& object) const;
  glm::u8vec4 Pixel(glm::ivec2 pixel) const;
  /// Pixels in `box` for which `test` holds.
  int Count(const PixelBox& box, const std::function<bool(glm::u8vec4)>& test) const;
  /// Saves the current picture as `<picture folder>/<name>.png` and returns the path. The
  /// folder is $BELTDROP_PICTURES or beltdrop-pictures in the temp folder.
  std::filesystem::path Save(const std::string& name);

 private:
  glm::ivec2 size;
  std::unique_ptr<OffscreenGl> gl;  // declared first: outlives the renderer
  std::unique_ptr<ScenarioLaunch> launch;
};

/// Colour tests for picture checks.
bool IsWhitish(glm::u8vec4 c);
bool IsOrange(glm::u8vec4 c);
/// Saturation below `limit` (0..255 span between the largest and smallest channel).
bool IsGreyish(glm::u8vec4 c, int limit = 40);

}  // namespace bd::test
