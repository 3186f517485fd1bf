/*
 * Owns the services and drives one frame at a time through the active scene, the systems, routines
 * and tweens. Real time feeds the publisher kit and audio, while scaled time feeds the fixed-step
 * accumulator and the tweens. Without an active scene the simulation part is skipped, but pending
 * scene loads, preference commits and input cleanup still run.
 */
#include "engine/scene/Engine.h"

#include <cmath>

#include "engine/base/Log.h"

namespace bd {

Engine::Engine(EngineServices services)
    : random(services.seed),
      prefs(services.prefs ? std::move(services.prefs) : PreferenceStore::CreateInMemory()),
      audio(std::move(services.audioDevice)),
      haptics(std::move(services.hapticsDevice)),
      publisherKit(std::move(services.publisherKit)) {}

Engine::~Engine() {
  // Scenes go first: their components still reach the services while being destroyed.
  scenes.UnloadInternal();
}

EngineSystem& Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
  systems.push_back(std::move(system));
  return *systems.back();
}

void Engine::RunFrame(float realSeconds) {
  float scaled = time.BeginFrameInternal(realSeconds);
  if (publisherKit) publisherKit->Tick(time.UnscaledDeltaTime());
  audio.AdvanceInternal(time.UnscaledDeltaTime());

  if (Scene* scene = scenes.Active()) {
    // A component never gets FixedUpdate before its Start.
    scene->RunPendingStarts();
    const float step = time.FixedDeltaTime();
    // The remainder below one step carries over to the next frame.
    fixedAccumulator += scaled;
    if (maxFixedSteps > 0) {
      const double due = std::floor(fixedAccumulator / step);
      if (due > maxFixedSteps) {
        // With a step of 0.02, 0.11 accumulated and a limit of 3, 5 steps are due: 0.04 is
        // dropped, 3 steps run and 0.01 remains.
        const double dropped = (due - maxFixedSteps) * step;
        fixedAccumulator -= dropped;
        time.DropInternal(dropped);
        // Read again after the drop, so tweens advance by the same shortened time as the rest of
        // the frame.
        scaled = time.DeltaTime();
      }
    }
    while (fixedAccumulator >= step) {
      fixedAccumulator -= step;
      time.SetInFixedStepInternal(true);
      scene->RunFixedUpdate();
      // Indexing stays valid if a system adds another during the call, where growth of the vector
      // would invalidate iterators.
      for (size_t i = 0; i < systems.size(); ++i) systems[i]->FixedStep(step);
      tweens.AdvanceFixed(step);
      time.SetInFixedStepInternal(false);
    }
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->RoutePointer();
    scene->RunPendingStarts();
    scene->RunUpdate();
    routines.Tick();
    tweens.Advance(scaled);
    scene->RunLateUpdate();
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->Render();
    // A renderer takes its requests in Render; whatever is left has nobody to draw it.
    for (const std::filesystem::path& file : TakeScreenshotRequestsInternal())
      Log::Warning("RENDER: no renderer in this run; screenshot {} not taken", file.string());
    scene->FlushDestroyed();
  }
  // Runs after the scene's walks are finished, so a load cannot replace the scene while its
  // components are being called.
  scenes.ApplyPendingInternal();
  prefs->CommitFrame();
  input.EndFrameInternal();
}

void Engine::Broadcast(void (*call)(Component&, bool), bool value) {
  if (Scene* scene = scenes.Active()) scene->ForEachLiveComponent([&](Component& c) { call(c, value); });
}

void Engine::SetFocus(bool focused) {
  Broadcast([](Component& c, bool v) { c.OnApplicationFocus(v); }, focused);
  // Commits after the broadcast, so preferences written by the focus callbacks are included.
  if (!focused) prefs->Commit();
}

void Engine::SetPaused(bool paused) {
  Broadcast([](Component& c, bool v) { c.OnApplicationPause(v); }, paused);
  if (paused) prefs->Commit();
}

void Engine::Quit() {
  if (quit) return;
  // Set before the broadcast, so a callback that calls Quit again returns at once instead of
  // recursing.
  quit = true;
  Broadcast([](Component& c, bool) { c.OnApplicationQuit(); }, true);
  prefs->Commit();
}

}  // namespace bd
