/*
 * Works out from the scene as it stands where a press would reach the buttons and cars. Buttons go
 * through PressPoint, which gives a point only if the pointer routing finds that same button
 * there. Cars are projected through the main camera and left out when they are off the screen or
 * behind a UI target. A button that cannot be pressed leaves its field empty, and nothing is kept
 * between calls.
 */
#include "app/ScreenTargets.h"

#include "engine/publisher/DemoPublisherKit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/RectTransform.h"
#include "ui/CarScrollView.h"
#include "ui/CarUiContainer.h"
#include "ui/LevelUpPopup.h"
#include "ui/WelcomeBackPopup.h"
#include "world/Car.h"

namespace bd {
namespace {

// The middle of `button` on screen when a finger there would press it: interactable, inside
// every mask above it, and the top-most widget there.
std::optional<glm::vec2> PressPoint(Scene& scene, const Button* button) {
  if (button == nullptr || !button->IsInteractable() || !button->IsActiveAndEnabled()) return std::nullopt;
  const GameObject& object = button->GetGameObject();
  const Canvas* canvas = object.GetComponentInParent<Canvas>();
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (canvas == nullptr || rect == nullptr) return std::nullopt;
  const glm::vec2 centre = rect->GetDrawnRect().Center();
  if (!RectMask2D::IsVisibleAt(object, centre)) return std::nullopt;
  const glm::vec2 screen = canvas->CanvasToScreen(centre);
  // If the router resolves this point to another button, or to none, something else would receive
  // the press.
  if (PointerRouter::FindButton(PointerRouter::FindUiTarget(scene, screen)) != button) return std::nullopt;
  return screen;
}

}  // namespace

ScreenTargets FindScreenTargets(Scene& scene) {
  ScreenTargets targets;
  Camera* camera = Camera::Main(scene);
  // Without a main camera every field keeps its default, the screen size included.
  if (camera == nullptr) return targets;
  targets.screen = camera->ViewportSize();
  if (GameObject* shopObject = scene.Find("CarShop0")) {
    const CarScrollView* shop = shopObject->GetComponent<CarScrollView>();
    // The count is tested first, so card 0 is never asked of an empty shop.
    const CarUiContainer* card = shop != nullptr && shop->CardCount() > 0 ? shop->GetCard(0) : nullptr;
    if (card != nullptr) targets.firstCarBuy = PressPoint(scene, card->GetPurchaseButton());
  }
  if (GameObject* up = scene.Find("LevelUpButton"))
    targets.levelUp = PressPoint(scene, up->GetComponent<Button>());
  if (const LevelUpPopup* popup = scene.FindFirst<LevelUpPopup>(); popup != nullptr && popup->IsShown())
    targets.claim = PressPoint(scene, popup->takeMoneyButton.Get());
  if (const WelcomeBackPopup* popup = scene.FindFirst<WelcomeBackPopup>();
      popup != nullptr && popup->IsShown())
    targets.welcomeClaim = PressPoint(scene, popup->takeMoneyButton.Get());
  // The first shown popup with a pressable video button wins; later ones are passed over.
  for (const RewardPopup* popup : scene.FindAll<RewardPopup>())
    if (popup->IsShown() && !targets.video) targets.video = PressPoint(scene, popup->rewardVideoButton.Get());
  if (const GameObject* overlay = scene.Find(DemoPublisherKit::kOverlayName);
      overlay != nullptr && overlay->ActiveInHierarchy()) {
    // Set before the buttons are searched, so advert can be true while advertClaim is still empty.
    targets.advert = true;
    for (const Button* button : overlay->GetComponentsInChildren<Button>())
      if (button->GetGameObject().name == "Claim") targets.advertClaim = PressPoint(scene, button);
  }
  for (const Car* car : scene.FindAll<Car>()) {
    const glm::vec3 position = car->GetTransform().Position();
    if (position.y < -1.0f) continue;  // falling already
    // The car's origin lies at the underside of its body, so the aim point is raised towards the
    // body.
    const glm::vec3 screen = camera->WorldToScreenPoint(position + glm::vec3(0.0f, 0.3f, 0.0f));
    // A point that is not in front of the camera can still have x and y within the screen, so the
    // depth is tested too.
    if (screen.z <= 0.0f || screen.x < 0.0f || screen.y < 0.0f || screen.x > targets.screen.x ||
        screen.y > targets.screen.y)
      continue;
    if (PointerRouter::FindUiTarget(scene, glm::vec2(screen)) != nullptr) continue;
    targets.cars.emplace_back(screen.x, screen.y);
  }
  return targets;
}

}  // namespace bd
