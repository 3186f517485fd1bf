/*
 * Moves a bubble across the screen in repeated passes and trades a press on it for a rewarded
 * video. Start draws the first height and enables movement; Update drifts the bubble and draws a
 * new height for each later pass. A press only sends the request, and the nuke drops later, in the
 * kit's callback.
 */
#include "actions/FloatingBombBubble.h"

#include <cassert>
#include <cmath>

#include "actions/NUKE.h"
#include "actions/SoundManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

void FloatingBombBubble::SetBubblePosition() {
  Transform& transform = GetTransform();
  const float height = GetEngine().GetRandom().Range(minBubbleInitialPosition.y, maxBubbleInitialPosition.y);
  initialLocalPosition = glm::vec3(maxBubbleInitialPosition.x, height, transform.localPosition.z);
  transform.localPosition = initialLocalPosition;
}

void FloatingBombBubble::Start() {
  SetBubblePosition();
  canMoveBubble = true;
}

void FloatingBombBubble::Update() {
  if (!canMoveBubble) return;
  const Time& time = GetEngine().GetTime();
  const float frame = time.DeltaTime();
  if (GameObject* bomb = bombRenderer.Get()) bomb->GetTransform().Rotate(bombRotateSpeed * frame);

  Transform& transform = GetTransform();
  const float x = transform.localPosition.x - frame * bubbleHorizontalSpeed;
  // Added to the pass's drawn height, not to the current one, so the bob cannot accumulate: a
  // height of 3 stays between 2.9 and 3.1.
  const float bob = static_cast<float>(std::sin(time.Now())) / kBobDivisor;
  transform.localPosition = glm::vec3(x, initialLocalPosition.y + bob, transform.localPosition.z);
  // Overwrites the position just set, so the next pass begins in this same frame.
  if (x <= bubbleMaxX) SetBubblePosition();
}

void FloatingBombBubble::OnPointerDown() {
  // Counted before the kit check, so presses can exceed videosRequested.
  ++presses;
  PublisherKit* kit = GetEngine().Kit();
  if (kit == nullptr) {
    Log::Info("NUKE: no publisher kit in this run; the bubble offers no video");
    return;
  }
  ++videosRequested;
  // The answer may come after the bubble is gone: only a live bubble drops its nuke.
  Ref<FloatingBombBubble> self(this);
  kit->ShowRewardedVideo([self](bool success) {
    FloatingBombBubble* bubble = self.Get();
    // A failed video, or a bubble destroyed in the meantime, yields no nuke and no sound.
    if (!success || bubble == nullptr) return;
    NUKE* dropper = bubble->nukeObject.Get();
    assert(dropper != nullptr && "FloatingBombBubble: nukeObject is not set");
    if (dropper == nullptr) return;
    dropper->DoDrop();
    assert(SoundManager::Instance && "FloatingBombBubble: the scene has no SoundManager");
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundByIndex(kRewardSound);
  });
}

}  // namespace bd
