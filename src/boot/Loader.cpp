#include "boot/Loader.h"

#include "boot/GameAssets.h"
#include "boot/MainScene.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {

void Loader::Start() {
  GetEngine().GetTime().SetTargetFrameRate(kTargetFrameRate);
  Invoke(
      [self = Ref<Loader>(this)] {
        if (Loader* loader = self.Get()) loader->LoadGameScene();
      },
      kLoadDelaySeconds);
  GetScene().DontDestroyOnLoad(GetGameObject());
}

void Loader::Update() {
  // The first update comes before the boot screen is drawn the first time, the second after.
  if (++updates == 2) GetSoundEffects(GetEngine().GetAssets());
}

void Loader::LoadGameScene() { GetEngine().Scenes().Load(kMainSceneName); }

}  // namespace bd
