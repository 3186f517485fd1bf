/*
 * Starts the game in a fixed order and then drives it frame by frame. The store, seed and kit go
 * into the engine; grants are written and the caller's hook runs before scenes are registered; the
 * renderer joins last, and only then is the scene loaded and the first frames run. Taps and timed
 * runs all go through Frames, so the after-frame callback is never skipped.
 */
#include "support/ScenarioLaunch.h"

#include "boot/MainScene.h"
#include "boot/MatchScene.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/render/GlRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/RectTransform.h"
#include "support/BorrowedStore.h"
#include "support/CarPurchase.h"
#include "support/GameTuning.h"

namespace bd::test {

ScenarioLaunch::ScenarioLaunch(LaunchOptions options) : afterFrame(std::move(options.afterFrame)) {
  EngineServices services;
  // The engine gets only a wrapper, so the caller's profile survives this launch.
  if (options.profile != nullptr) services.prefs = BorrowedStore::Of(*options.profile);
  services.seed = options.seed;
  services.publisherKit = std::move(options.kit);
  engine = std::make_unique<Engine>(std::move(services));
  // Stays null when there is no kit or it is of another kind.
  kit = dynamic_cast<ScriptedPublisherKit*>(engine->Kit());
  for (const auto& [key, value] : options.grants) engine->Prefs().SetInt(key, value);
  if (options.beforeScenes) options.beforeScenes(*engine);
  tuning = options.tuning ? std::move(*options.tuning) : LoadGameTuning();
  if (options.matchOnly) {
    RegisterMatchScene(*engine);
  } else {
    RegisterGameScenes(*engine, tuning, options.settings);
  }
  // After the game's systems, as the game adds it: it draws what they left.
  if (options.framebuffer.x > 0) {
    renderer = &static_cast<GlRenderer&>(engine->AddSystem(std::make_unique<GlRenderer>(*engine)));
    renderer->SetFramebufferSize(options.framebuffer);
  }
  engine->Scenes().Load(options.scene);
  Frames(options.firstFrames);
}

ScenarioLaunch::~ScenarioLaunch() {
  if (engine) engine->Quit();
}

void ScenarioLaunch::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    engine->RunFrame(1.0f / 60.0f);
    if (afterFrame) afterFrame();
  }
}

void ScenarioLaunch::RunFor(double seconds, int frameLimit) {
  // The target is in game time, which may advance by less than a frame's 1/60 s or not at all, so
  // the frame limit is what ends the loop if time stands still.
  const double until = engine->GetTime().Now() + seconds;
  for (int i = 0; i < frameLimit && engine->GetTime().Now() < until; ++i) Frames(1);
}

void ScenarioLaunch::Tap(glm::vec2 at) {
  engine->GetInput().FeedPointerDown(at);
  Frames(1);
  engine->GetInput().FeedPointerUp(at);
  Frames(1);
}

void ScenarioLaunch::BuyCarLevel(int model) { test::BuyCarLevel(*engine, tuning, model); }

glm::vec2 ScenarioLaunch::WidgetCentre(const GameObject& object) {
  const Canvas* canvas = object.GetComponentInParent<Canvas>();
  // Both the canvas and the rect must exist; neither is checked here.
  return canvas->CanvasToScreen(object.GetComponent<RectTransform>()->GetDrawnRect().Center());
}

}  // namespace bd::test
