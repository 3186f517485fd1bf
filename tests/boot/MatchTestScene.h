#pragma once

// A small team match scene for the mode's unit tests: the match controller with plain
// panel objects, a camera with the multi-target rig at the origin looking along +Z, vehicles
// in a row 10 units in front of it on a static floor, and taps through the engine's input.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "boot/GameManager.h"
#include "boot/SelectionManager.h"
#include "boot/VehicleTreadmill.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/MultiTargetCamera.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Text.h"
#include "support/TestEngine.h"

namespace bd::test {

struct MatchSetup {
  /// Teams of the vehicles, left to right (true: team A).
  std::vector<bool> teams{true, true, false, false};
  /// The stored "level", or none.
  std::optional<int> storedLevel;
};

class MatchTestScene {
 public:
  static constexpr const char* kSceneName = "MatchUnit";

  explicit MatchTestScene(MatchSetup setup = {}) : setup(std::move(setup)) {
    if (this->setup.storedLevel) t->Prefs().SetInt(GameManager::kLevelKey, *this->setup.storedLevel);
    PhysicsWorld::Of(t.engine());
    t->Scenes().Register(kSceneName, [this](Scene& scene) { Build(scene); });
    t->Scenes().Load(kSceneName);
    t.Step();  // the load happens at the end of this frame
    t.Step();
  }

  GameManager& Manager() { return *GameManager::Instance; }
  Scene& scene() { return t.scene(); }
  /// The root object named `name`, shown or not (must exist).
  GameObject& Object(const std::string& name) {
    for (const Transform* root : scene().Roots())
      if (root->Owner().name == name && !root->Owner().IsDestroyed()) return root->Owner();
    ADD_FAILURE() << "no object named " << name;
    return scene().Roots().front()->Owner();
  }
  /// Whether the root object named `name` shows (is active).
  bool Shown(const std::string& name) { return Object(name).ActiveSelf(); }
  VehicleTreadmill& Vehicle(size_t index) {
    return *Object("Vehicle" + std::to_string(index)).GetComponent<VehicleTreadmill>();
  }
  Camera& MainCamera() { return *Camera::Main(scene()); }
  glm::vec2 ScreenOf(const GameObject& object) {
    return glm::vec2(MainCamera().WorldToScreenPoint(object.GetTransform().Position()));
  }

  void TapObject(const GameObject& object) { t.Tap(ScreenOf(object)); }

  TestEngine t;
  MatchSetup setup;

 private:
  void Build(Scene& scene) {
    Scene::BuildScope build(scene);
    GameObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().localPosition = glm::vec3(0.0f, -1.0f, 10.0f);
    floor.AddComponent<BoxCollider>().size = glm::vec3(40.0f, 1.0f, 40.0f);
    for (size_t i = 0; i < setup.teams.size(); ++i) {
      GameObject& vehicle = scene.CreateObject("Vehicle" + std::to_string(i));
      vehicle.tag = VehicleTreadmill::kVehicleTag;
      vehicle.GetTransform().localPosition = glm::vec3(static_cast<float>(i) * 2.5f - 4.0f, 0.0f, 10.0f);
      auto& body = vehicle.AddComponent<Rigidbody>();
      vehicle.AddComponent<BoxCollider>();
      auto& mesh = vehicle.AddComponent<MeshRenderer>();
      auto& car = vehicle.AddComponent<VehicleTreadmill>();
      car.myRB = &body;
      car.vehicleBody = &mesh;
      car.isTeamA = setup.teams[i];
    }
    GameObject& crate = scene.CreateObject("Crate");  // untagged, with a collider
    crate.GetTransform().localPosition = glm::vec3(0.0f, 3.0f, 10.0f);
    crate.AddComponent<BoxCollider>();

    GameObject& camera = scene.CreateObject("MainCamera");
    camera.tag = Camera::kMainCameraTag;
    camera.AddComponent<Camera>();
    auto& rig = camera.AddComponent<MultiTargetCamera>();

    auto panel = [&scene](const char* name, bool shown) -> GameObject& {
      GameObject& object = scene.CreateObject(name);
      object.SetActive(shown);
      return object;
    };
    GameObject& manager = scene.CreateObject("GameManager");
    auto& game = manager.AddComponent<GameManager>();
    game.readyBTN = &panel("Ready", true);
    game.instructionsUI = &panel("Instructions", false);  // shown by the controller
    game.winnerUI = &panel("Winner", false);
    game.lostUI = &panel("Lost", false);
    game.selectTeamUI = &panel("SelectTeam", true);
    game.restartBTN = &panel("Restart", false);
    GameObject& level = panel("LevelText", true);
    level.AddComponent<Text>();
    game.currentLevelTXT = &level;
    game.multiTarget = &rig;
    game.selectedProfile = HighlightProfile{glm::vec4(0.0f, 1.0f, 0.5f, 1.0f), 0.12f};
    manager.AddComponent<SelectionManager>();
  }
};

}  // namespace bd::test
