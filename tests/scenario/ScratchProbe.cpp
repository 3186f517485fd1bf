/*
 * Plays the Main scene for 40 simulated seconds and prints the coins and the motion of up to four
 * cars every two seconds. Environment variables choose the Buggy's level, switch on the bot and
 * override the belt speed. Loading the tuning is the one thing it asserts; the rest is output to
 * read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "boot/MainScene.h"
#include "core/MoneyManager.h"
#include "platform/Engine.h"
#include "platform/Rigidbody.h"
#include "world/Car.h"
#include "app/AutoplayBot.h"
#include "platform/Camera.h"
#include "world/ConveyorScript.h"
#include <cstdlib>
namespace bd {
TEST(ScratchProbe, Print) {
  EngineServices s; s.seed = 3;
  Engine engine(std::move(s));
  auto tuning = LoadTuning(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
  ASSERT_TRUE(tuning) << tuning.error();
  engine.Prefs().SetInt("CarLevelBuggy", std::getenv("LVL") ? std::atoi(std::getenv("LVL")) : 5);
  RegisterGameScenes(engine, *tuning);
  engine.Scenes().Load(kMainSceneName);
  AutoplayBot bot(1);
  for (int f = 0; f < 60 * 40; ++f) {
    // Fed before RunFrame so that the coming frame can act on the input.
    if (std::getenv("BOT")) bot.Feed(engine);
    if (engine.GetInput().PointerDownThisFrame() && f % 30 == 0) { auto p = engine.GetInput().PointerPosition(); std::printf("tap at %.0f %.0f\n", p.x, p.y); }
    engine.RunFrame(1.0f / 60.0f);
    // Written again after every frame, so conveyors that appear later get the speed too; text that
    // is not a number gives 0.
    if (const char* sp = std::getenv("BELT")) for (auto* c : engine.ActiveScene()->FindAll<ConveyorScript>()) c->conveyorDriveSpeed = std::atof(sp);
    if (f % 120 == 0) {
      auto cars = engine.ActiveScene()->FindAll<Car>();
      std::printf("t=%.1f cars=%zu coins=%s\n", f / 60.0, cars.size(), MoneyManager::instance->GetCoins().ToStoredText().c_str());
      for (size_t i = 0; i < cars.size() && i < 4; ++i) {
        auto* rb = cars[i]->GetGameObject().GetComponent<Rigidbody>();
        auto p = rb->Position(); auto v = rb->Velocity();
        std::printf("   pos %.2f %.2f %.2f vel %.2f %.2f %.2f up %.2f\n", p.x, p.y, p.z, v.x, v.y, v.z, cars[i]->GetTransform().Up().y);
      }
    }
  }
}
}
