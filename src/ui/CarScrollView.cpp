/*
 * Builds the shop's cards once at start and then keeps them in step with the preference store and
 * the wallet. Each refresh works out levels, prices and affordability afresh, pushes them into the
 * card and rebinds its buttons with the price just shown. A click reads the stored level again
 * before paying, then saves the new level, raises the event and refreshes the cards. Unlocking
 * follows a separate path: a video reward, a level check or the start routine writes a flag per
 * treadmill and card, and later refreshes read that flag to choose the look.
 */
#include "ui/CarScrollView.h"

#include <cassert>

#include "actions/SoundManager.h"
#include "core/CarProgress.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferenceStore.h"

namespace bd {
namespace {

// What a card shows for its model, read afresh from the store and the wallet.
struct CardValues {
  int32_t carLevel = 0;
  int32_t carUpgradePrice = 0;
  // Spawns per second: the reciprocal of the model's rate value, so 2.0 becomes 0.5.
  float carSpawnRate = 0.0f;
  int32_t carSizeLevel = 0;
  int32_t carSizePrice = 0;
  bool canPurchaseCar = false;
  bool canPurchaseSize = false;
};

// Where asserts are compiled out, a missing wallet counts as unable to pay. The click callbacks
// rely on this: they return before they dereference the wallet.
bool HasEnoughCoins(int32_t price) {
  const MoneyManager* wallet = MoneyManager::instance.Get();
  assert(wallet != nullptr && "CarScrollView: no wallet in the scene");
  return wallet != nullptr && wallet->HasEnoughCoins(price);
}

// The price of the next size level; a stored level the size table has no entry for (a damaged
// store) reads the nearest entry's price, so the card still shows one.
int32_t SizePrice(const CarData& carData, int32_t sizeLevel, bool warn) {
  if (carData.sizeSettings.empty()) return 0;
  const auto last = static_cast<int32_t>(carData.sizeSettings.size()) - 1;
  // With three entries `last` is 2: level 1 reads its own price, level 5 reads entry 2 and level
  // -1 reads entry 0.
  if (sizeLevel >= 0 && sizeLevel <= last) return carData.GetCarSizePrice(sizeLevel);
  if (warn)
    Log::Warning("SHOP: stored size level {} of \"{}\" is outside 0..{}; showing the price of the nearest",
                 sizeLevel, carData.name, last);
  return carData.GetCarSizePrice(sizeLevel < 0 ? 0 : last);
}

// Each level is read once and then used for price, rate and button state, so the figures on one
// card belong together.
CardValues WorkOut(const PreferenceStore& prefs, const CarData& carData, bool warn) {
  CardValues v;
  v.carLevel = CarProgress::GetCarLevel(prefs, carData);
  v.carUpgradePrice = carData.GetCarUpgradePrice(v.carLevel);
  v.carSpawnRate = 1.0f / carData.GetSpawningRate(v.carLevel);
  v.carSizeLevel = CarProgress::GetCarSizeLevel(prefs, carData);
  v.carSizePrice = SizePrice(carData, v.carSizeLevel, warn);
  // Both conditions are needed: at the maximum level the button stays unusable however many coins
  // the player has.
  v.canPurchaseCar = HasEnoughCoins(v.carUpgradePrice) && CarScrollView::SellsCarLevel(carData, v.carLevel);
  v.canPurchaseSize =
      HasEnoughCoins(v.carSizePrice) && v.carSizeLevel >= 0 && CarScrollView::SellsCarSize(v.carSizeLevel);
  return v;
}

}  // namespace

int32_t CarScrollView::GetCarLevel(const PreferenceStore& prefs, const CarData& carData) {
  return CarProgress::GetCarLevel(prefs, carData);
}

int32_t CarScrollView::GetCarSizeLevel(const PreferenceStore& prefs, const CarData& carData) {
  return CarProgress::GetCarSizeLevel(prefs, carData);
}

// The "Car" between the numbers keeps keys distinct: treadmill 1, card 11 ends in "1Car11",
// treadmill 11, card 1 in "11Car1". Changing the format would leave flags already stored unread,
// and their cards would look locked.
std::string CarScrollView::CarUnlockedKey(int scrollViewIndex, int carIndex) {
  return std::string(kUnlockedKeyPrefix) + std::to_string(scrollViewIndex) + "Car" + std::to_string(carIndex);
}

// The default of 0 makes a card with no stored flag count as locked.
bool CarScrollView::GetCarUnlockedState(const PreferenceStore& prefs, int scrollViewIndex, int carIndex) {
  return prefs.GetInt(CarUnlockedKey(scrollViewIndex, carIndex), 0) == 1;
}

void CarScrollView::SaveCarUnlockedState(PreferenceStore& prefs, int scrollViewIndex, int carIndex) {
  prefs.SetInt(CarUnlockedKey(scrollViewIndex, carIndex), 1);
}

bool CarScrollView::GetLocalCarUnlockedState(int carIndex) const {
  return GetCarUnlockedState(GetEngine().Prefs(), TreadmillIndex(), carIndex);
}

// This index is part of the stored unlock keys and of the required levels, so reordering the
// treadmill objects in the scene would hand one treadmill's unlocks to another.
int CarScrollView::TreadmillIndex() const {
  const Transform* parent = GetTransform().Parent();
  return parent != nullptr ? parent->GetSiblingIndex() : 0;
}

int CarScrollView::CardCount() const {
  return carUIContainersParent ? static_cast<int>(carUIContainersParent->GetTransform().Children().size())
                               : 0;
}

CarUiContainer* CarScrollView::GetCard(int carIndex) const {
  // Without a cards' parent `CardCount` is 0, so this range check also protects the dereference
  // below.
  if (carIndex < 0 || carIndex >= CardCount()) return nullptr;
  return carUIContainersParent->GetTransform()
      .Children()[static_cast<size_t>(carIndex)]
      ->Owner()
      .GetComponent<CarUiContainer>();
}

void CarScrollView::Start() {
  Initialize();
  // Set after the build because `CarUnlocker` waits for it before unlocking cards, and because
  // `UpdateCard` lets size level warnings through while it is still false.
  initialized = true;
  InvokeRepeating([this] { UpdateElements(); }, 0.0f, kRefreshPeriod);
}

void CarScrollView::Initialize() {
  assert(carUIContainersParent && carUiContainerTemplate &&
         "CarScrollView: the cards' parent or template is not set");
  if (!carUIContainersParent || !carUiContainerTemplate) return;
  for (size_t i = 0; i < carsData.size(); ++i) {
    assert(carsData[i] != nullptr && "CarScrollView: a car model is missing");
    if (carsData[i] != nullptr) InitializeCarData(*carsData[i], static_cast<int>(i));
  }
}

void CarScrollView::InitializeCarData(const CarData& carData, int buttonIndex) {
  CarUiContainer& card = carUiContainerTemplate(carUIContainersParent->GetGameObject());
  // Being the last child gives the new card the position of its model in `carsData`; `GetCard` and
  // `UpdateElements` pair cards and models by that position alone.
  card.GetTransform().SetAsLastSibling();
  UpdateCard(carData, buttonIndex, card);
  // Set once here and left out of the refresh, since the required level depends on treadmill and
  // card position, not on the player's progress.
  card.ConfigureUnlockText(GetMinRequiredLevelForCar(buttonIndex));
}

void CarScrollView::UpdateElements() {
  const int count = CardCount();
  for (int i = 0; i < count; ++i) {
    // Stops at the first child that has no model behind it, so `UpdateElement` can dereference the
    // model unchecked.
    if (static_cast<size_t>(i) >= carsData.size() || carsData[static_cast<size_t>(i)] == nullptr) break;
    if (CarUiContainer* card = GetCard(i)) UpdateElement(i, *card);
  }
}

void CarScrollView::UpdateElement(int carUiContainerIndex, CarUiContainer& carUiContainer) {
  UpdateCard(*carsData[static_cast<size_t>(carUiContainerIndex)], carUiContainerIndex, carUiContainer);
}

void CarScrollView::UpdateCard(const CarData& carData, int carUiContainerIndex,
                               CarUiContainer& carUiContainer) {
  // Warnings are passed on during the first build alone; otherwise a damaged level would be logged
  // again at every refresh.
  const CardValues v = WorkOut(GetEngine().Prefs(), carData, !initialized);
  carUiContainer.Configure(carData.name, carData.carUiSprite, v.carUpgradePrice, v.carLevel, v.carSpawnRate,
                           v.carSizeLevel, v.carSizePrice, carData.maxLevelsForSpawning);
  carUiContainer.UpdateValues(v.canPurchaseCar, v.canPurchaseSize);

  // The click actions are replaced every time, so a click pays the price of the last refresh.
  const Ref<CarScrollView> self(this);
  // Points at the model itself, not at a local, so the click actions can use it after this method
  // returns as long as the asset lives.
  const CarData* model = &carData;
  if (Button* purchase = carUiContainer.GetPurchaseButton()) {
    // Without this, every refresh would add one more action and a single click would run the
    // purchase several times.
    purchase->onClick.RemoveAll();
    purchase->onClick.Add([self, model, price = v.carUpgradePrice] {
      if (CarScrollView* shop = self.Get()) shop->CarPurchaseButtonClickedCallback(price, *model);
    });
  }
  if (Button* size = carUiContainer.GetSizeButton()) {
    size->onClick.RemoveAll();
    size->onClick.Add([self, model, price = v.carSizePrice] {
      if (CarScrollView* shop = self.Get()) shop->CarSizeButtonClickedCallback(price, *model);
    });
  }

  // The flag comes from the store, so an unlock saved before the card existed shows at the next
  // refresh. An unlocked card needs no new video action, hence the early return.
  if (GetLocalCarUnlockedState(carUiContainerIndex)) {
    carUiContainer.Unlock();
    return;
  }
  if (Button* unlock = carUiContainer.GetUnlockButton()) {
    unlock->onClick.RemoveAll();
    unlock->onClick.Add([self, carUiContainerIndex] {
      if (CarScrollView* shop = self.Get()) shop->UnlockByVideo(carUiContainerIndex);
    });
  }
}

void CarScrollView::CarPurchaseButtonClickedCallback(int32_t carUpgradePrice, const CarData& carData) {
  // Example: the card was refreshed at level 2 with a price of 50, then the level rose to 3 with a
  // price of 80. The click still carries 50, which no longer matches, so nothing is spent and the
  // cards are refreshed.
  const int32_t level = CarProgress::GetCarLevel(GetEngine().Prefs(), carData);
  // A button left usable by the last refresh may be stale: never spend what the player no
  // longer has, past the maximum, or at a price the stored level no longer asks.
  if (!SellsCarLevel(carData, level) || carData.GetCarUpgradePrice(level) != carUpgradePrice ||
      !HasEnoughCoins(carUpgradePrice)) {
    UpdateElements();
    return;
  }
  MoneyManager::instance->IncreaseCoins(-carUpgradePrice);
  // Saved before the event, so listeners that read the store see the new level. The check above
  // keeps `level` below the maximum, so adding 1 cannot overflow.
  SaveCarLevel(carData, level + 1);
  if (carPurchasedEvent != nullptr) {
    // The arguments live on this stack frame, so a listener must not keep the pointer after the
    // event returns.
    CarArgs args(&carData);
    carPurchasedEvent->RaiseEvent(&args);
  }
  // Runs after the event, so changes to coins or levels made by listeners during it appear on the
  // cards at once.
  UpdateElements();
  PurchaseFeedback();
}

void CarScrollView::CarSizeButtonClickedCallback(int32_t carSizePrice, const CarData& carData) {
  const int32_t sizeLevel = CarProgress::GetCarSizeLevel(GetEngine().Prefs(), carData);
  // The range tests come before the price lookup, so a negative or already highest level ends the
  // condition without reading a price.
  if (sizeLevel < 0 || !SellsCarSize(sizeLevel) || carData.GetCarSizePrice(sizeLevel) != carSizePrice ||
      !HasEnoughCoins(carSizePrice)) {
    UpdateElements();
    return;
  }
  MoneyManager::instance->IncreaseCoins(-carSizePrice);
  SaveCarSizeLevel(carData, sizeLevel + 1);
  // Here the cards are refreshed before the event, so listeners find them already showing the new
  // size level.
  UpdateElements();
  if (carSizePurchasedEvent != nullptr) {
    CarArgs args(&carData);
    carSizePurchasedEvent->RaiseEvent(&args);
  }
  PurchaseFeedback();
}

void CarScrollView::PurchaseFeedback() {
  if (PublisherKit* kit = GetEngine().Kit()) kit->ShowInterstitial();
  if (SoundManager::Instance) SoundManager::Instance->PlaySoundByIndex(kPurchaseSound);
  GetEngine().Haptics().LightImpact();
}

void CarScrollView::UnlockByVideo(int carIndex) {
  PublisherKit* kit = GetEngine().Kit();
  if (kit == nullptr) return;
  // The result can arrive after the shop is gone, so the callback holds a `Ref` and checks it. An
  // unsuccessful video leaves the card locked and plays no sound.
  kit->ShowRewardedVideo([self = Ref<CarScrollView>(this), carIndex](bool success) {
    CarScrollView* shop = self.Get();
    if (!success || shop == nullptr) return;
    shop->TryUnlockingCar(carIndex);
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundByIndex(kRewardSound);
  });
}

void CarScrollView::TryUnlockingCar(int carIndex) {
  Log::Info("Trying to unlock : {}", carIndex);
  UnlockCar(carIndex);
}

// Card 5 of treadmill 2 needs stored level 5 + 10 × 2 = 25, which the card shows as 26.
int CarScrollView::RequiredLevelForCar(int scrollViewIndex, int carIndex) {
  return carIndex + kLevelsPerTreadmill * scrollViewIndex;
}

// On treadmill 1, card 3 passes at any level, while card 4 needs level 14 and fails at 13.
bool CarScrollView::UnlockedAtLevel(int64_t level, int scrollViewIndex, int carIndex) {
  return carIndex < kFirstCars || level >= RequiredLevelForCar(scrollViewIndex, carIndex);
}

// With a maximum of 10, level 9 still sells and leads to 10, where selling stops.
bool CarScrollView::SellsCarLevel(const CarData& carData, int32_t carLevel) {
  return carLevel < carData.maxLevelsForSpawning;
}

bool CarScrollView::SellsCarSize(int32_t carSizeLevel) { return carSizeLevel < kMaxSizeLevel; }

int CarScrollView::GetMinRequiredLevelForCar(int carIndex) const {
  return RequiredLevelForCar(TreadmillIndex(), carIndex);
}

void CarScrollView::UnlockCar(int carIndex) {
  if (CarUiContainer* card = GetCard(carIndex)) card->Unlock();
  // Saved even when no card was found, so the unlock is kept and a later refresh can show it.
  SaveCarUnlockedState(GetEngine().Prefs(), TreadmillIndex(), carIndex);
}

void CarScrollView::CheckIfShouldUnlockCar() {
  const LevelManager* levels = LevelManager::instance.Get();
  const int64_t level = levels != nullptr ? levels->GetLevel() : 0;
  const int count = CardCount();
  // At level 12, treadmill 1 unlocks cards 0 to 2. Cards not yet reached are left as they are, so
  // those opened earlier by a video stay open.
  for (int i = 0; i < count; ++i)
    if (level >= GetMinRequiredLevelForCar(i)) UnlockCar(i);  // as `UnlockedAtLevel` reads it
}

void CarScrollView::UnlockFirstCars() {
  for (int i = 0; i < kFirstCars; ++i) UnlockCar(i);
}

void CarScrollView::SaveCarLevel(const CarData& carData, int32_t carLevel) {
  CarProgress::SetCarLevel(GetEngine().Prefs(), carData, carLevel);
}

void CarScrollView::SaveCarSizeLevel(const CarData& carData, int32_t carSizeLevel) {
  CarProgress::SetCarSizeLevel(GetEngine().Prefs(), carData, carSizeLevel);
}

}  // namespace bd
