/*
 * Builds the team match scene in code and registers it with the engine. BuildMatchScene lays down
 * the deck, eight vehicles and the flipper, then the camera rig, then one controller object
 * holding the manager, the selection and the referee. The UI comes last because its buttons call
 * the manager and its score label is handed to the referee. Placement rests on one convention: the
 * deck's top is at y = 0 and a vehicle's origin is at its underside.
 */
#include "boot/MatchScene.h"

#include <array>
#include <string>

#include "boot/GameManager.h"
#include "boot/InteractiveObject.h"
#include "boot/MainScene.h"
#include "boot/MatchDriver.h"
#include "boot/MatchReferee.h"
#include "boot/MeshBuild.h"
#include "boot/SelectionManager.h"
#include "boot/UiBuild.h"
#include "boot/VehicleTreadmill.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/MultiTargetCamera.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectTransform.h"

namespace bd {
namespace {

using namespace ui_look;

// The deck: a belt over the drop, its top at y = 0, carrying towards the camera (-Z).
constexpr glm::vec2 kDeckHalfSize{4.5f, 5.5f};
// BuildDeck lowers the slab by half of this, so changing the thickness leaves the top at y = 0.
constexpr float kDeckThickness = 0.6f;
// The team colours serve both the referee's team materials and the team buttons, so the two stay
// matched.
constexpr glm::vec4 kTeamAColor{0.93f, 0.22f, 0.20f, 1.0f};
constexpr glm::vec4 kTeamBColor{0.16f, 0.45f, 0.96f, 1.0f};
constexpr glm::vec4 kTrimColor{1.0f, 0.70f, 0.12f, 1.0f};
constexpr glm::vec4 kWinColor{1.0f, 0.80f, 0.18f, 1.0f};
constexpr glm::vec4 kLossColor{0.90f, 0.25f, 0.22f, 1.0f};
constexpr glm::vec4 kReadyColor{0.24f, 0.72f, 0.33f, 1.0f};

// A toy vehicle facing its local +Z: a painted body, a pale cabin and four wheels, one box
// collider on a body that slides on the deck.
VehicleTreadmill& BuildVehicle(Scene& scene, const std::string& name, bool teamA, glm::vec3 position,
                               float yaw) {
  GameObject& vehicle = scene.CreateObject(name);
  // BuildMatchScene gives SelectionManager this same tag as its selectable tag, which ties taps to
  // vehicles.
  vehicle.tag = VehicleTreadmill::kVehicleTag;
  vehicle.GetTransform().localPosition = position;
  vehicle.GetTransform().SetLocalEulerAngles({0.0f, yaw, 0.0f});
  auto& body = vehicle.AddComponent<Rigidbody>();
  body.mass = 1.0f;
  body.angularDrag = 2.0f;
  // Keeps the body awake while the vehicle stands still before the match starts.
  body.sleepingAllowed = false;
  auto& shape = vehicle.AddComponent<BoxCollider>();
  shape.size = glm::vec3(1.0f, 0.75f, 1.6f);
  // Half the height of 0.75, so the collider's underside sits at the object's origin. MatchDriver
  // and MatchReferee compare that origin with the deck top, so moving it would shift their height
  // tests.
  shape.center = glm::vec3(0.0f, 0.375f, 0.0f);

  auto& car = vehicle.AddComponent<VehicleTreadmill>();
  // The driver and the belt both reach the body through this reference; without it the vehicle
  // would neither drive nor be carried.
  car.myRB = &body;
  car.isTeamA = teamA;
  // The grey is shared by both teams; MatchReferee::Start passes the team materials to
  // SetupTeamColor.
  car.vehicleBody = &AddMeshChild(scene, vehicle, "Body", MeshKind::Box, {0.0f, 0.42f, 0.0f},
                                  {1.0f, 0.44f, 1.6f}, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  AddMeshChild(scene, vehicle, "Cabin", MeshKind::Box, {0.0f, 0.8f, -0.12f}, {0.8f, 0.36f, 0.8f},
               glm::vec4(0.92f, 0.95f, 1.0f, 1.0f));
  const std::array<glm::vec3, 4> wheels = {glm::vec3(-0.5f, 0.22f, 0.5f), glm::vec3(0.5f, 0.22f, 0.5f),
                                           glm::vec3(-0.5f, 0.22f, -0.5f), glm::vec3(0.5f, 0.22f, -0.5f)};
  for (const glm::vec3& at : wheels)
    AddMeshChild(scene, vehicle, "Wheel", MeshKind::Wheel, at, {0.9f, 0.44f, 0.44f},
                 glm::vec4(0.12f, 0.12f, 0.14f, 1.0f));
  // Setting the vehicle here spares MatchDriver::Start its component lookup.
  vehicle.AddComponent<MatchDriver>().vehicle = &car;
  return car;
}

// The belt deck over the drop, with its trim, the pillars it stands on and ground far below.
MeshRenderer& BuildDeck(Scene& scene) {
  GameObject& deck = scene.CreateObject("Deck");
  // The deck's origin is the slab's centre: at -0.3 with a thickness of 0.6, the slab spans y =
  // -0.6 to 0.
  deck.GetTransform().localPosition = glm::vec3(0.0f, -kDeckThickness * 0.5f, 0.0f);
  auto& slab = deck.AddComponent<BoxCollider>();
  slab.size = glm::vec3(kDeckHalfSize.x * 2.0f, kDeckThickness, kDeckHalfSize.y * 2.0f);
  AddMeshChild(scene, deck, "Slab", MeshKind::Box, glm::vec3(0.0f), slab.size, kTrimColor);
  // The belt lies 0.01 above the slab so the two surfaces don't flicker through each other. At 8.5
  // by 10.7 on a slab of 9 by 11, it leaves a trim border of 0.25 at the sides and 0.15 at the
  // ends.
  MeshRenderer& belt =
      AddMeshChild(scene, deck, "Belt", MeshKind::Plane, {0.0f, kDeckThickness * 0.5f + 0.01f, 0.0f},
                   {kDeckHalfSize.x * 2.0f - 0.5f, 1.0f, kDeckHalfSize.y * 2.0f - 0.3f},
                   glm::vec4(0.42f, 0.44f, 0.50f, 1.0f));
  belt.GetMaterial().texture = "belt_stripes";
  belt.GetMaterial().textureScale = glm::vec2(1.0f, 3.0f);
  for (float x : {-3.0f, 3.0f})
    for (float z : {-3.5f, 3.5f})
      AddMeshChild(scene, deck, "Pillar", MeshKind::Cylinder, {x, -9.0f, z}, {0.8f, 18.0f, 0.8f},
                   glm::vec4(0.55f, 0.58f, 0.66f, 1.0f));
  // The ground is a mesh with no collider, so fallen vehicles pass through it at y = -18 and go on
  // to the referee's discardHeight of -30.
  GameObject& ground = scene.CreateObject("Ground");
  AddMeshChild(scene, ground, "Floor", MeshKind::Plane, {0.0f, -18.0f, 0.0f}, {140.0f, 1.0f, 140.0f},
               glm::vec4(0.36f, 0.62f, 0.42f, 1.0f));
  return belt;
}

// The flipper: a paddle on a hinge at the near left corner, lying along the left edge; each
// swing sweeps it across the corner the belt carries the vehicles to, and back.
void BuildFlipper(Scene& scene) {
  GameObject& hinge = scene.CreateObject("Flipper");
  // The hinge sits 0.35 inside both edges, at (-4.15, 0, -5.15). Rotating this object swings the
  // paddle, which is its child.
  hinge.GetTransform().localPosition = glm::vec3(-kDeckHalfSize.x + 0.35f, 0.0f, -kDeckHalfSize.y + 0.35f);
  auto& body = hinge.AddComponent<Rigidbody>();
  // Kinematic, so hits from vehicles can't push the flipper off its post.
  body.isKinematic = true;
  AddMeshChild(scene, hinge, "Post", MeshKind::Cylinder, {0.0f, 0.55f, 0.0f}, {0.75f, 1.1f, 0.75f},
               glm::vec4(0.25f, 0.25f, 0.30f, 1.0f));
  GameObject& paddle = scene.CreateObject("Paddle", &hinge);
  // The blade is 3.4 long and centred 1.9 from the hinge, so it reaches from 0.2 to 3.6 along
  // local Z. At rest it ends at world z = -1.55, clear of the nearest vehicles, whose sides start
  // at z = -1.1.
  paddle.GetTransform().localPosition = glm::vec3(0.0f, 0.45f, 1.9f);
  auto& blade = paddle.AddComponent<BoxCollider>();
  blade.size = glm::vec3(0.45f, 0.9f, 3.4f);
  AddMeshChild(scene, paddle, "Blade", MeshKind::Box, glm::vec3(0.0f), blade.size,
               glm::vec4(1.0f, 0.85f, 0.2f, 1.0f));
  auto& flipper = hinge.AddComponent<InteractiveObject>();
  flipper.interactionType = InteractionType::flipper;
  flipper.aV3 = glm::vec3(0.0f, 75.0f, 0.0f);  // swings the paddle's tip in towards +X
  flipper.TimeA = 0.3f;
}

GameObject& AddPanel(Scene& scene, GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                     glm::vec2 size, glm::vec4 color) {
  GameObject& panel = scene.CreateObject(name, &parent);
  // Using one anchor for both corners gives the panel a fixed size, placed relative to that point
  // of the parent.
  AddRect(panel, anchor, anchor, position, size);
  AddImage(panel, color, kRoundedSprite);
  return panel;
}

Text& AddLine(Scene& scene, GameObject& parent, const char* name, const std::string& content, float top,
              float height, float fontSize, glm::vec4 color) {
  GameObject& object = scene.CreateObject(name, &parent);
  // Stretches across the parent's top edge, 40 units narrower than the parent. `top` is the gap
  // above the line, so half the height is added to reach its centre: top 70 and height 160 put the
  // centre 150 down.
  AddRect(object, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -top - height * 0.5f}, {-40.0f, height});
  auto& text = object.AddComponent<Text>();
  text.SetText(content);
  text.fontSize = fontSize;
  text.color = color;
  return text;
}

void OnClick(Button& button, Ref<GameManager> manager, void (*action)(GameManager&)) {
  // The handler keeps a Ref and checks it on each click, so a click after the manager is gone does
  // nothing. The action is a plain function pointer, so lambdas passed in can't capture anything.
  button.onClick.Add([manager, action] {
    if (GameManager* m = manager.Get()) action(*m);
  });
}

// A result panel: a title, a line under it and a button that plays again.
GameObject& BuildResultPanel(Scene& scene, GameObject& canvas, const char* name, const std::string& title,
                             const std::string& line, glm::vec4 color, GameManager& manager) {
  GameObject& panel = AddPanel(scene, canvas, name, {0.5f, 0.5f}, {0.0f, 80.0f}, {860.0f, 600.0f},
                               glm::vec4(0.06f, 0.08f, 0.14f, 0.9f));
  AddLine(scene, panel, "Title", title, 70.0f, 160.0f, 130.0f, color);
  AddLine(scene, panel, "Line", line, 250.0f, 80.0f, 46.0f, kSoftText);
  Button& again = AddButton(scene, panel, "PlayAgain", "PLAY AGAIN", {0.5f, 0.0f}, {0.0f, 130.0f},
                            {480.0f, 140.0f}, color, 60.0f);
  OnClick(again, &manager, [](GameManager& m) { m.PressedRestartBTN(); });
  // Result panels start hidden; the manager receives them as winnerUI and lostUI.
  panel.SetActive(false);
  return panel;
}

void BuildMatchUi(Scene& scene, GameManager& manager, MatchReferee& referee) {
  GameObject& canvas = scene.CreateObject("MatchCanvas");
  canvas.AddComponent<Canvas>();

  GameObject& level =
      AddPanel(scene, canvas, "LevelText", {0.5f, 1.0f}, {0.0f, -120.0f}, {420.0f, 130.0f}, kPanelColor);
  AddLabel(scene, level, "Label", "LEVEL: 1", 72.0f, kWhite);
  manager.currentLevelTXT = &level;

  GameObject& score =
      AddPanel(scene, canvas, "Score", {0.0f, 1.0f}, {175.0f, -120.0f}, {290.0f, 120.0f}, kPanelColor);
  // The label starts empty because the referee writes the score on each Update.
  referee.scoreText = &AddLabel(scene, score, "Label", "", 56.0f, kWhite);

  GameObject& instructions = AddPanel(scene, canvas, "Instructions", {0.5f, 1.0f}, {0.0f, -300.0f},
                                      {960.0f, 170.0f}, glm::vec4(0.06f, 0.08f, 0.14f, 0.72f));
  AddLine(scene, instructions, "Line1", "Tap a vehicle to pick your champion", 20.0f, 70.0f, 50.0f, kWhite);
  AddLine(scene, instructions, "Line2", "Tap anywhere to swing the flipper", 95.0f, 60.0f, 42.0f, kSoftText);
  manager.instructionsUI = &instructions;

  GameObject& teams = AddPanel(scene, canvas, "SelectTeam", {0.5f, 0.0f}, {0.0f, 430.0f}, {980.0f, 400.0f},
                               glm::vec4(0.06f, 0.08f, 0.14f, 0.85f));
  AddLine(scene, teams, "Title", "CHOOSE YOUR TEAM", 30.0f, 90.0f, 66.0f, kCoinColor);
  // Centres 470 apart with a width of 420 leave a gap of 50 between the two buttons.
  Button& teamA = AddButton(scene, teams, "TeamA", "TEAM A", {0.5f, 0.0f}, {-235.0f, 125.0f},
                            {420.0f, 170.0f}, kTeamAColor, 70.0f);
  Button& teamB = AddButton(scene, teams, "TeamB", "TEAM B", {0.5f, 0.0f}, {235.0f, 125.0f}, {420.0f, 170.0f},
                            kTeamBColor, 70.0f);
  // The flag follows isTeamA on the vehicles: true stands for team A.
  OnClick(teamA, &manager, [](GameManager& m) { m.PressedSelectTeam(true); });
  OnClick(teamB, &manager, [](GameManager& m) { m.PressedSelectTeam(false); });
  manager.selectTeamUI = &teams;

  Button& ready = AddButton(scene, canvas, "ReadyButton", "READY", {0.5f, 0.0f}, {0.0f, 140.0f},
                            {460.0f, 150.0f}, kReadyColor, 66.0f);
  OnClick(ready, &manager, [](GameManager& m) { m.PressedReadyBTN(); });
  manager.readyBTN = &ready.GetGameObject();

  Button& restart = AddButton(scene, canvas, "RestartButton", "RESTART", {1.0f, 1.0f}, {-190.0f, -120.0f},
                              {300.0f, 120.0f}, kArrowColor, 50.0f);
  OnClick(restart, &manager, [](GameManager& m) { m.PressedRestartBTN(); });
  // Starts hidden. The result panels' own buttons call the same PressedRestartBTN.
  restart.GetGameObject().SetActive(false);
  manager.restartBTN = &restart.GetGameObject();

  manager.winnerUI = &BuildResultPanel(scene, canvas, "WinnerPanel", "YOU WIN!", "Your team rules the belt",
                                       kWinColor, manager);
  manager.lostUI = &BuildResultPanel(scene, canvas, "LostPanel", "YOU LOST", "Your team was pushed off",
                                     kLossColor, manager);
}

}  // namespace

void RegisterMatchScene(Engine& engine) {
  // Systems before the first scene: physics steps, then taps reach the UI and the world.
  PhysicsWorld::Of(engine);
  PointerRouter::Install(engine);
  // Registering only stores the builder under its name; the scene is built when the engine loads
  // it.
  engine.Scenes().Register(kMatchSceneName, [](Scene& scene) { BuildMatchScene(scene); });
}

void BuildMatchScene(Scene& scene) {
  // The scope object lives until the function returns, so it spans the creation and wiring of
  // everything below.
  Scene::BuildScope build(scene);
  MeshRenderer& belt = BuildDeck(scene);

  // Team A on the left facing right, team B on the right facing left, two by two.
  constexpr std::array<glm::vec2, 4> kSpots = {glm::vec2(1.4f, -0.6f), glm::vec2(3.0f, -0.6f),
                                               glm::vec2(1.4f, 2.6f), glm::vec2(3.0f, 2.6f)};
  // Each spot is used twice, mirrored in X: the first puts VehicleA0 at x = -1.4 and VehicleB0 at
  // x = 1.4, facing each other. Spots in a row are 1.6 apart, exactly a vehicle's length, so
  // teammates stand nose to tail. The 0.02 height starts them just above the deck.
  for (size_t i = 0; i < kSpots.size(); ++i) {
    BuildVehicle(scene, "VehicleA" + std::to_string(i), true, {-kSpots[i].x, 0.02f, kSpots[i].y}, 90.0f);
    BuildVehicle(scene, "VehicleB" + std::to_string(i), false, {kSpots[i].x, 0.02f, kSpots[i].y}, -90.0f);
  }
  BuildFlipper(scene);

  GameObject& camera = scene.CreateObject("MainCamera");
  camera.tag = Camera::kMainCameraTag;
  // Tilted 52° down from a height of 16, the view meets the deck plane about 12.5 units ahead,
  // near z = -1.5. This is just the starting pose: MatchReferee::Start snaps the rig to the
  // vehicles.
  camera.GetTransform().SetLocalEulerAngles({52.0f, 0.0f, 0.0f});
  camera.GetTransform().localPosition = glm::vec3(0.0f, 16.0f, -14.0f);
  camera.AddComponent<Camera>().fieldOfView = 50.0f;
  auto& rig = camera.AddComponent<MultiTargetCamera>();
  rig.padding = 2.2f;
  rig.minDistance = 15.0f;
  rig.maxDistance = 40.0f;
  rig.centerOffset = glm::vec3(0.0f, 0.0f, -1.2f);

  GameObject& controller = scene.CreateObject("GameManager");
  auto& manager = controller.AddComponent<GameManager>();
  // The referee reaches the rig through this reference to snap it at the start.
  manager.multiTarget = &rig;
  manager.selectedProfile.color = glm::vec4(1.0f, 0.95f, 0.2f, 1.0f);
  manager.selectedProfile.width = 0.14f;
  controller.AddComponent<SelectionManager>().selectableTag = VehicleTreadmill::kVehicleTag;
  auto& referee = controller.AddComponent<MatchReferee>();
  referee.teamAMaterial.color = kTeamAColor;
  referee.teamBMaterial.color = kTeamBColor;
  referee.beltSurface = &belt;
  // Only the size is passed on. The referee's default deckTop, deckCenter and beltDirection, and
  // the driver's deckTop, already fit a deck centred on the origin with its top at 0, so moving
  // the deck means setting those too.
  referee.deckHalfSize = kDeckHalfSize;
  BuildMatchUi(scene, manager, referee);
}

}  // namespace bd
