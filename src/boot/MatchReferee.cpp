/*
 * Keeps the books of a team match and runs the belt. Start fills the team counts, the camera
 * targets and the inPlay list from the manager's cars. FixedUpdate moves dropped vehicles from
 * inPlay to fallen, later switches them off, and pushes those still on the deck. Update scrolls
 * the stripes by the same BeltAcceleration that drives the push and refreshes the score.
 */
#include "boot/MatchReferee.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "boot/GameManager.h"
#include "boot/VehicleTreadmill.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

void MatchReferee::Start() {
  GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return;
  manager->aliveTeamA = 0;
  manager->aliveTeamB = 0;
  manager->cameraTargets.clear();
  inPlay.clear();
  // The manager's car list must be filled by now: a vehicle missing here is not counted, pulled by
  // the belt or checked for falling.
  for (const Ref<VehicleTreadmill>& car : manager->cars) {
    if (!car) continue;
    car->SetupTeamColor(teamAMaterial, teamBMaterial);
    ++(car->isTeamA ? manager->aliveTeamA : manager->aliveTeamB);
    manager->cameraTargets.emplace_back(&car->GetGameObject());
    inPlay.push_back(car);
  }
  manager->UpdateCamTargets();
  if (MultiTargetCamera* camera = manager->multiTarget.Get()) camera->SnapToTargets();
}

// deckCenter and deckHalfSize lie in the XZ plane, so their y is compared with world Z.
bool MatchReferee::OnDeck(const glm::vec3& p) const {
  return p.y > deckTop - 0.5f && p.y < deckTop + 1.5f && std::abs(p.x - deckCenter.x) <= deckHalfSize.x &&
         std::abs(p.z - deckCenter.y) <= deckHalfSize.y;
}

float MatchReferee::BeltAcceleration() const {
  const GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr || !manager->MatchStarted()) return 0.0f;
  // Squaring t keeps the pull gentle early on: with the defaults, 20 s gives t = 0.5 and 0.6 + 6.4
  // * 0.25 = 2.2. A ramp of zero seconds or less means full pull at once.
  const float t = beltRampSeconds > 0.0f ? std::clamp(matchSeconds / beltRampSeconds, 0.0f, 1.0f) : 1.0f;
  return beltStartAcceleration + (beltEndAcceleration - beltStartAcceleration) * t * t;
}

void MatchReferee::FixedUpdate() {
  GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return;
  // Leaving play: each vehicle once, the first step it is found below the platform.
  for (size_t i = 0; i < inPlay.size();) {
    VehicleTreadmill* car = inPlay[i].Get();
    if (car != nullptr && car->GetTransform().Position().y >= fallHeight) {
      ++i;
      continue;
    }
    // Erasing shifts the next vehicle into slot i, so i stays put.
    inPlay.erase(inPlay.begin() + static_cast<std::ptrdiff_t>(i));
    if (car == nullptr) continue;
    fallen.emplace_back(car);
    manager->RemoveVehicleFromCamera(car->GetGameObject());
  }
  // Fallen vehicles stay active between fallHeight and discardHeight, so the drop remains visible.
  std::erase_if(fallen, [this](const Ref<VehicleTreadmill>& car) {
    if (!car) return true;
    if (car->GetTransform().Position().y >= discardHeight) return false;
    car->GetGameObject().SetActive(false);
    return true;
  });

  if (!manager->MatchStarted()) return;
  matchSeconds += GetEngine().GetTime().DeltaTime();
  const glm::vec3 pull = glm::vec3(beltDirection.x, 0.0f, beltDirection.y) * BeltAcceleration();
  for (const Ref<VehicleTreadmill>& car : inPlay)
    if (Rigidbody* body = car->myRB.Get(); body != nullptr && OnDeck(body->Position()))
      body->AddForce(pull, ForceMode::Acceleration);
}

void MatchReferee::Update() {
  const GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return;
  if (MeshRenderer* belt = beltSurface.Get()) {
    stripeOffset += BeltAcceleration() * stripeScroll * GetEngine().GetTime().DeltaTime();
    // Wraps the offset into 0 to 1; whole texture repeats look the same, and the number stays
    // small.
    stripeOffset -= std::floor(stripeOffset);
    // The stripes run down the texture's V; the belt carries towards -Z, which is +V on the deck.
    belt->GetMaterial().SetTextureOffset(Material::kMainTexture, glm::vec2(0.0f, stripeOffset));
  }
  if (Text* text = scoreText.Get())
    text->SetText(
        fmt::format("A {} : {} B", std::max(manager->aliveTeamA, 0), std::max(manager->aliveTeamB, 0)));
}

}  // namespace bd
