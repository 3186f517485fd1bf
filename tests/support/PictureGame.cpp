/*
 * Runs a ScenarioLaunch that draws into an offscreen GL context, then lets a test find widgets,
 * tap them and read back pixels. The context is made first, because the launch creates its
 * renderer and runs its first frames during construction, and each frame ends by presenting that
 * context. Callers work in picture pixels with the origin at the top left, while the engine's
 * input and canvas use a bottom-left origin, so Tap and BoxOf flip y between the two.
 */
#include "support/PictureGame.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/render/GlRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/RectTransform.h"
#include "engine/window/OffscreenGl.h"
#include "support/ScenarioLaunch.h"

namespace bd::test {

std::string PictureGame::Unavailable() {
#if defined(__SANITIZE_ADDRESS__)
  return "GL pictures are checked by the build without sanitizers";
#else
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Probed once per process with a tiny context; later calls reuse the answer.
  static const bool available = OffscreenGl::Create({16, 16}) != nullptr;
  return available ? "" : "no OpenGL 3.3 core context under the offscreen driver";
#endif
}

PictureGame::PictureGame(PreferenceStore& profile, const Tuning& tuning, Options options)
    : size(options.size) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  gl = OffscreenGl::Create(size);
  launch = std::make_unique<ScenarioLaunch>(
      LaunchOptions{.profile = &profile,
                    .seed = options.seed,
                    .kit = std::move(options.kit),
                    .tuning = tuning,
                    .scene = options.scene,
                    .settings = {.screenshotDir = {}, .hints = options.hints},
                    .framebuffer = size,
                    .afterFrame = [this] { gl->Present(); }});
}

// The renderer belongs to the launch's engine, so the launch must go while the GL context still
// exists.
PictureGame::~PictureGame() { launch.reset(); }

Engine& PictureGame::engine() { return *launch->engine; }

Scene& PictureGame::scene() { return launch->scene(); }

void PictureGame::Frames(int count) { launch->Frames(count); }

void PictureGame::Tap(glm::ivec2 pixel) {
  // Aims at the middle of the pixel and flips y: in a picture 960 high, row 0 becomes 959.5 and
  // row 959 becomes 0.5.
  const glm::vec2 screen(static_cast<float>(pixel.x) + 0.5f, static_cast<float>(size.y - pixel.y) - 0.5f);
  launch->Tap(screen);
}

void PictureGame::TapWidget(std::string_view name) {
  PixelBox box = BoxOf(name);
  // A missing object, rect or canvas yields a box with equal corners; the assertion then leaves
  // this function before any tap is sent, but the calling test carries on.
  ASSERT_NE(box.min, box.max) << "no widget named " << name;
  Tap(box.Center());
}

PixelBox PictureGame::BoxOf(std::string_view name) {
  GameObject* object = scene().Find(std::string(name));
  return object != nullptr ? BoxOf(*object) : PixelBox{};
}

PixelBox PictureGame::BoxOf(const GameObject& object) const {
  const RectTransform* rect = object.GetComponent<RectTransform>();
  const Canvas* canvas = object.GetComponentInParent<Canvas>();
  if (rect == nullptr || canvas == nullptr) return {};
  const Rect drawn = rect->GetDrawnRect();
  const glm::vec2 low = canvas->CanvasToScreen(drawn.min), high = canvas->CanvasToScreen(drawn.max);
  // The flip swaps the edges, so the upper screen edge gives the smaller row: at height 960, a
  // widget from y 100 to 160 covers rows 800 to 860, the last excluded.
  return PixelBox{{static_cast<int>(low.x), size.y - static_cast<int>(high.y)},
                  {static_cast<int>(high.x), size.y - static_cast<int>(low.y)}};
}

glm::u8vec4 PictureGame::Pixel(glm::ivec2 pixel) const { return launch->renderer->ReadPixel(pixel); }

int PictureGame::Count(const PixelBox& box, const std::function<bool(glm::u8vec4)>& test) const {
  int count = 0;
  // Clamped to the picture, so a widget partly off screen counts only its visible pixels and one
  // wholly outside counts 0.
  for (int y = std::max(box.min.y, 0); y < std::min(box.max.y, size.y); ++y)
    for (int x = std::max(box.min.x, 0); x < std::min(box.max.x, size.x); ++x)
      if (test(Pixel({x, y}))) ++count;
  return count;
}

std::filesystem::path PictureGame::Save(const std::string& name) {
  const char* dir = std::getenv("BELTDROP_PICTURES");
  // A variable that is set but empty is treated like an unset one.
  std::filesystem::path folder = dir != nullptr && *dir != '\0'
                                     ? std::filesystem::path(dir)
                                     : std::filesystem::temp_directory_path() / "beltdrop-pictures";
  std::filesystem::path file = folder / (name + ".png");
  EXPECT_TRUE(launch->renderer->SaveScreenshot(file)) << file;
  return file;
}

bool IsWhitish(glm::u8vec4 c) { return c.r > 215 && c.g > 215 && c.b > 215; }
bool IsOrange(glm::u8vec4 c) { return c.r > 200 && c.g > 90 && c.g < 190 && c.b < 90; }
bool IsGreyish(glm::u8vec4 c, int limit) {
  const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
  return high - low < limit;
}

}  // namespace bd::test
