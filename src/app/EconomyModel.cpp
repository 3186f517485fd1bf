/*
 * Plays the game's economy without physics, in steps of a tenth of a second, with a bot as the
 * player. A run is one long visit or a series of short ones; in each step cars spawn, earnings
 * tick, belts move and the bot acts. Coins come in through falling cars and popup rewards and go
 * out through the shop, whose purchases raise the levels that drive the next steps. Levels, coins
 * and belts outlive a visit, while timers and adverts start again. What happens is recorded in one
 * result that is moved out at the end, so a simulation object serves a single run.
 */
#include "app/EconomyModel.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <optional>

#include "actions/PowerupManager.h"
#include "app/AutoplayBot.h"
#include "app/AutoplayPolicy.h"
#include "app/AutoplayShopper.h"
#include "boot/Loader.h"
#include "boot/PopupBuilder.h"
#include "boot/RewardBuilder.h"
#include "core/CarData.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/base/Random.h"
#include "engine/publisher/DemoPublisherKit.h"
#include "engine/publisher/InterstitialPolicy.h"
#include "engine/text/BigAmount.h"
#include "ui/CarScrollView.h"
#include "ui/GameUI.h"
#include "world/CarSpawner.h"
#include "world/TreamillUpgradeButton.h"

namespace bd {

const char* EconomyPlayerName(EconomyPlayer player) {
  return player == EconomyPlayer::Active ? "active" : "returning";
}

double EconomyRun::LevelTime(int32_t wanted) const {
  // Levels are appended in rising order from level 0 at second 0, so the first match is the
  // earliest. -1 means the run did not get that far.
  for (const auto& [reached, second] : levelTimes)
    if (reached >= wanted) return second;
  return -1.0;
}

namespace {

constexpr double kStep = 0.1;  // seconds of play per model step
constexpr double kFrame = 1.0 / 60.0;
// Seconds of a reward popup's build-up before the bot presses one of its buttons.
constexpr double kPopupSeconds =
    kPopupBackdropAppearSeconds + 5.0 * kPopupStepAppearSeconds + AutoplayShopper::kPopupSettleSeconds + 0.1;
// A video as the demo kit plays it, with the claim press after its countdown.
constexpr double kVideoSeconds = DemoPublisherKit::kDefaultVideoSeconds + 0.1;
constexpr double kInterstitialSeconds = DemoPublisherKit::kDefaultInterstitialSeconds;
// From the video of the bubble to the nuke's blast: its countdown and its fall.
constexpr double kNukeDelay = 5.0;
// Seconds of play over which the income per minute is measured.
constexpr int kIncomeSeconds = 60;

// Holds readings of two shared running totals, not sums of its own. Distance ridden and coins
// earned are found by subtraction, so nothing has to be updated per car in a step.
struct RidingCar {
  int model = 0;
  double odometer = 0.0;  // the belt's odometer when the car's ride began
  double earned = 0.0;    // its model's earnings per car when its counter began
};

// One thing the shop can sell. Belt levels carry -1 for model and card, so the kind has to be
// looked at before either is used as an index.
struct Offer {
  PurchaseKind kind = PurchaseKind::CarLevel;
  int model = -1;  // catalogue index (belt levels: -1)
  int card = -1;
  bool carsTab = true;
  int listCard = 0;  // the card the car list was last brought to
};

// Keeps references to the tuning and the options, so both have to outlive it.
class EconomySim {
 public:
  EconomySim(const Tuning& tuning, const EconomyOptions& options)
      : tuning(tuning), options(options), random(options.seed) {
    // The models keep the catalogue's order, so one index serves the tuning, the models and the
    // per-model arrays.
    for (const CarModelTuning& car : tuning.cars) {
      auto data = std::make_unique<CarData>();
      ApplyCarModel(car, *data);
      models.push_back(std::move(data));
    }
    const int treadmills = std::min<int>(kTreadmillCount, static_cast<int>(tuning.treadmills.size()));
    for (int t = 0; t < treadmills; ++t) {
      std::vector<int> cards;
      // Card names become catalogue indices, taking the first match. A name without a match adds
      // no card.
      for (const std::string& name : tuning.treadmills[static_cast<size_t>(t)].cars) {
        for (size_t m = 0; m < tuning.cars.size(); ++m)
          if (tuning.cars[m].name == name) {
            cards.push_back(static_cast<int>(m));
            break;
          }
      }
      shops.push_back(std::move(cards));
    }
    carLevel.assign(models.size(), 0);
    sizeLevel.assign(models.size(), 0);
    earnedPerCar.assign(models.size(), 0.0);
    spawnTimer.assign(models.size(), 0.0);
    belts.resize(shops.size());
    odometer.assign(shops.size(), 0.0);
    beltLevel.assign(shops.size(), 0);
    run.player = options.player;
    run.kit = options.kit;
    for (int t = 0; t < static_cast<int>(shops.size()); ++t)
      for (int card = 0; card < static_cast<int>(shops[static_cast<size_t>(t)].size()); ++card)
        run.lastCardLevel = std::max(run.lastCardLevel, CarScrollView::RequiredLevelForCar(t, card));
    coins = MoneyManager::kStartCoins;
  }

  EconomyRun Run() {
    const double end = options.hours * 3600.0;
    run.levelTimes.push_back({0, 0.0});
    openedTreadmills = 1;
    if (options.player == EconomyPlayer::Active) {
      PlayVisit(0.0, end, false);
    } else {
      int visit = 0;
      // The gap counts from start to start and has to be above zero for the loop to advance. With
      // a gap of 100 s, visits of 30 s and an end at 210 s, the visits are 0 to 30, 100 to 130 and
      // 200 to 210. The first one has no welcome popup.
      for (double start = 0.0; start < end; start += options.visitGapSeconds, ++visit)
        PlayVisit(start, std::min(end, start + options.visitSeconds), visit > 0);
    }
    run.seconds = end;
    run.level = level;
    run.balance = coins;
    return std::move(run);
  }

 private:
  // One launch of the game, from `start` to `end` wall seconds.
  void PlayVisit(double start, double end, bool welcomeBack) {
    visitStart = start;
    // Added before the steps run, because purchases are counted on the last visit and the advert
    // rules ask whether this is the first.
    run.visits.push_back({start, 0});
    // A new launch: the cars are restored with empty counters, the timers start again.
    for (std::deque<RidingCar>& belt : belts)
      for (RidingCar& car : belt) car.earned = earnedPerCar[static_cast<size_t>(car.model)];
    std::fill(spawnTimer.begin(), spawnTimer.end(), 0.0);
    tickTimer = 0.0;
    // Holds the bot back until loading is over; cars and earnings move on meanwhile.
    busyUntil = Loader::kLoadDelaySeconds;
    nextLook = 0.5;
    nextTap = 1.0;
    nextBubble = AutoplayBot::kFirstBubbleTap;
    powerupTaken = false;
    powerupEnd = -1.0;
    nukeAt = -1.0;
    // Interstitial times are read on the launch's own clock, so one left from an earlier visit
    // would give a wrong distance.
    lastInterstitial.reset();
    incomeRate = 0.0;
    windowStart = 0.0;
    windowGains = 0.0;
    pendingWelcome = welcomeBack;

    // Rounded, since a division by 0.1 can land just under a whole number and truncation would
    // lose the last step.
    const auto steps = static_cast<int64_t>(std::llround((end - start) / kStep));
    for (int64_t i = 0; i < steps; ++i) {
      // Multiplied from the index instead of summed, so rounding errors do not build up over a
      // long run.
      now = static_cast<double>(i) * kStep;
      wall = start + now;
      // The order decides who is paid what. A car spawned now still gets this step's tick, a car
      // falling now has received it, and the bot can spend what has just been paid.
      Spawn();
      Tick();
      Ride();
      Play();
      played += kStep;
      // Samples follow seconds of play, so the time between visits adds none. At most one is taken
      // in a step.
      if (played >= nextSample) {
        Sample();
        nextSample += options.sampleSeconds;
      }
    }
    run.playedSeconds = played;
  }

  const CarData& Model(int m) const { return *models[static_cast<size_t>(m)]; }

  void Spawn() {
    for (int t = 0; t < static_cast<int>(shops.size()); ++t) {
      if (!CarSpawner::TreadmillReached(t, level)) continue;
      for (int m : shops[static_cast<size_t>(t)]) {
        const int32_t carLevelNow = carLevel[static_cast<size_t>(m)];
        // Level 0 means the model has not been bought, so it spawns nothing and its timer stands
        // still.
        if (carLevelNow <= 0) continue;
        // The spawner checks once a frame but keeps what its timer ran past the interval, so
        // the cars come at the model's interval on average.
        const double interval = static_cast<double>(Model(m).GetSpawningRate(carLevelNow));
        double& timer = spawnTimer[static_cast<size_t>(m)];
        timer += kStep;
        // A step longer than the interval releases several cars: at an interval of 0.04 a timer of
        // 0.1 gives two and keeps 0.02. The interval has to be above zero for the loop to end.
        while (timer >= interval) {
          timer -= interval;
          belts[static_cast<size_t>(t)].push_back(
              {m, odometer[static_cast<size_t>(t)], earnedPerCar[static_cast<size_t>(m)]});
        }
      }
    }
  }

  void Tick() {
    tickTimer += kStep;
    // Sums of 0.1 can fall just short: ten of them make slightly less than 1, so without the slack
    // a frequency of 1 would tick on the eleventh step.
    if (tickTimer + 1e-9 < tuning.world.earningsFrequency) return;
    // Unlike the spawn timer this one drops the excess, so a frequency of 0.25 ticks once every
    // three steps.
    tickTimer = 0.0;
    for (size_t m = 0; m < models.size(); ++m)
      if (carLevel[m] > 0) earnedPerCar[m] += models[m]->GetCarEarnings(carLevel[m] + 1);
  }

  void Ride() {
    for (size_t t = 0; t < belts.size(); ++t) {
      const int32_t beltNow = std::clamp(beltLevel[t], 0, kBeltUpgradeLevels);
      // Distance is counted in whole rides: at 10 seconds a ride, a step adds 0.01. A belt upgrade
      // changes the speed of cars already riding but keeps the way they have covered. The clamp
      // keeps the index inside the table of ride times.
      odometer[t] += kStep / options.belt.rideSeconds[static_cast<size_t>(beltNow)];
      // Cars join at the back and leave at the front, so the front one has ridden longest and the
      // loop can stop at the first car still on its way.
      std::deque<RidingCar>& belt = belts[t];
      while (!belt.empty() && odometer[t] - belt.front().odometer >= 1.0) DropFront(static_cast<int>(t));
    }
  }

  // The car nearest the drop falls and is paid.
  void DropFront(int t) {
    // Callers check that the belt holds a car, as reading the front of an empty deque is
    // undefined.
    std::deque<RidingCar>& belt = belts[static_cast<size_t>(t)];
    const RidingCar car = belt.front();
    belt.pop_front();
    double counter = earnedPerCar[static_cast<size_t>(car.model)] - car.earned;
    // The cap applies to the counter before the powerup doubles it, so a doubled payout can reach
    // twice the int32 limit.
    counter = std::min(counter, static_cast<double>(std::numeric_limits<int32_t>::max()));
    const double paid = now < powerupEnd ? 2.0 * counter : counter;
    coins += paid;
    run.coinsPaidOut += paid;
    windowGains += paid;
    const auto second = static_cast<int64_t>(played);
    // A ring with one slot per second of play. Second 75 shares slot 15 with second 15, whose
    // coins are thrown away when the stored second differs.
    IncomeBin& bin = incomeBins[static_cast<size_t>(second) % incomeBins.size()];
    if (bin.second != second) bin = {second, 0.0};
    bin.coins += paid;
  }

  // Belt payouts over the last minute of play.
  double IncomePerMinute() const {
    const auto second = static_cast<int64_t>(played);
    double sum = 0.0;
    // Slots not reused for a minute still hold old coins, so the second is tested as well: at
    // second 75 those from 16 to 75 count. During the first minute the sum is still spread over
    // the full 60 seconds.
    for (const IncomeBin& bin : incomeBins)
      if (bin.second > second - kIncomeSeconds && bin.second <= second) sum += bin.coins;
    return sum * 60.0 / kIncomeSeconds;
  }

  void Pay(double amount) {
    // Rewards raise the bot's own income estimate through the window, but stay out of the bins,
    // which hold belt payouts alone.
    coins += amount;
    run.coinsRewarded += amount;
    windowGains += amount;
  }

  // The bot: adverts and popups first, then the shop, then the powerup, bubble and taps.
  void Play() {
    // The income estimate and a pending blast come before the busy check, so they go on during
    // videos and popups. Below it the bot does at most one thing per step.
    TrackIncome();
    if (nukeAt >= 0.0 && now >= nukeAt) {
      nukeAt = -1.0;
      // The blast hits the treadmill in view when it goes off, which may differ from the one in
      // view at the bubble. A share of 0.5 on 7 cars rounds 3.5 up to 4.
      std::deque<RidingCar>& belt = belts[static_cast<size_t>(view)];
      const auto shoved =
          static_cast<size_t>(std::llround(options.belt.nukeShare * static_cast<double>(belt.size())));
      for (size_t i = 0; i < shoved && !belt.empty(); ++i) DropFront(view);
    }
    if (now < busyUntil) return;
    if (pendingWelcome) {
      pendingWelcome = false;
      TakeReward();
      return;
    }
    // A look that presses nothing returns false, and the powerup, bubble and tap checks still get
    // their turn in this step.
    if (now >= nextLook && Look()) return;
    if (options.kit && !powerupTaken &&
        now >= PowerupManager::kFirstOfferDelay + PowerupManager::kSlideSeconds + 2.0 * kFrame) {
      // Taken once per launch; a new visit clears the mark.
      powerupTaken = true;
      busyUntil = now + kVideoSeconds;
      powerupEnd = busyUntil + kPowerupSeconds;
      return;
    }
    if (options.kit && now >= nextBubble) {
      nextBubble = now + random.Range(AutoplayBot::kMinBubbleGap, AutoplayBot::kMaxBubbleGap);
      busyUntil = now + kVideoSeconds;
      nukeAt = busyUntil + kNukeDelay;
      return;
    }
    if (now >= nextTap) {
      // The next tap is scheduled before the belt is counted, so a belt with too few cars uses up
      // this turn.
      nextTap = now + random.Range(AutoplayBot::kMinTapGap, AutoplayBot::kMaxTapGap);
      std::deque<RidingCar>& belt = belts[static_cast<size_t>(view)];
      if (static_cast<int>(belt.size()) < AutoplayBot::kCarsBeforeTapping) return;
      // A tap may be worth a fraction of a car, so the rest is carried over. At 0.6 the first tap
      // drops none, and the second reaches 1.2, drops one and keeps 0.2.
      tapCredit += options.belt.carsPerTap;
      while (tapCredit >= 1.0 && !belt.empty()) {
        tapCredit -= 1.0;
        DropFront(view);
      }
    }
  }

  void TrackIncome() {
    if (now - windowStart < AutoplayShopper::kIncomeWindow) return;
    const double rate = windowGains / (now - windowStart);
    // The first rate is taken as it is; later ones are averaged half and half with the estimate,
    // so 100 followed by 200 gives 150 coins per second.
    incomeRate = incomeRate <= 0.0 ? rate : 0.5 * (incomeRate + rate);
    windowStart = now;
    windowGains = 0.0;
  }

  // Counts from now and knows nothing of `busyUntil`, so callers that start something lasting have
  // to move the look themselves.
  void Rest() { nextLook = now + random.Range(AutoplayShopper::kMinPressGap, AutoplayShopper::kMaxPressGap); }

  // One look at the shop; true when it pressed something.
  bool Look() {
    // The short gap stands when nothing is pressed; a press replaces it with a longer schedule. A
    // full bar goes before changing treadmill, and that before buying.
    nextLook = now + AutoplayShopper::kLookGap;
    if (progress >= 1.0f) {
      LevelUp();
      return true;
    }
    if (MoveTreadmill()) return true;
    return Shop();
  }

  // The level rises first, because the reachable treadmills and unlocked cards are judged by it.
  // Income and openings are recorded before the reward is paid.
  void LevelUp() {
    level = level + 1;  // the button's press: the level manager's level-up
    progress = 0.0f;
    run.levelTimes.push_back({level, wall});
    EconomyLevelUp record;
    record.time = wall;
    record.level = level;
    record.reward = LevelManager::LevelRewardFor(highest).ToDouble();
    record.incomePerMinute = IncomePerMinute();
    const int reachable = AutoplayPolicy::ReachableTreadmills(level, static_cast<int>(shops.size()));
    // The count of opened treadmills starts at 1 and does not fall, so each opening is recorded
    // once and the comparison with the treadmill before it has a valid index.
    for (int t = openedTreadmills; t < reachable; ++t) OpenTreadmill(t);
    openedTreadmills = std::max(openedTreadmills, reachable);
    record.video = TakeReward();
    run.levelUps.push_back(record);
  }

  // Answers a reward popup once it has built up; true when the video reward was taken.
  bool TakeReward() {
    const double plain = LevelManager::LevelRewardFor(highest).ToDouble();
    const double video = LevelManager::LevelVideoRewardFor(highest).ToDouble();
    // Whether the video is worth its time is judged against the current income estimate. The
    // chosen amount is paid at once, though the bot stays busy for the popup and the video.
    const bool worth = AutoplayPolicy::WorthVideo(options.kit, false, plain, video, incomeRate);
    busyUntil = now + kPopupSeconds + (worth ? kVideoSeconds : 0.0);
    Pay(worth ? video : plain);
    nextLook = busyUntil;
    Rest();
    // The rest counted from now can end while the popup is still up, so the later of the two times
    // wins.
    nextLook = std::max(nextLook, busyUntil);
    return worth;
  }

  void OpenTreadmill(int t) {
    TreadmillOpening opening;
    opening.treadmill = t;
    opening.time = wall;
    opening.firstReturn = BestReturn(t);
    opening.previousBest = BestReturn(t - 1);
    run.openings.push_back(opening);
  }

  bool Unlocked(int t, int card) const { return CarScrollView::UnlockedAtLevel(level, t, card); }

  double BestReturn(int t) const {
    // Stays 0 when no card is unlocked, so such a treadmill can't win the comparison for a move.
    double best = 0.0;
    const std::vector<int>& cards = shops[static_cast<size_t>(t)];
    for (int card = 0; card < static_cast<int>(cards.size()); ++card) {
      if (!Unlocked(t, card)) continue;
      const int m = cards[static_cast<size_t>(card)];
      best = std::max(best, AutoplayPolicy::ReturnPerCoin(Model(m), carLevel[static_cast<size_t>(m)]));
    }
    return best;
  }

  double Income(int t) const {
    double income = 0.0;
    for (int m : shops[static_cast<size_t>(t)])
      income += AutoplayPolicy::ModelIncome(Model(m), carLevel[static_cast<size_t>(m)]);
    return income;
  }

  int32_t CheapestCar(int t) const {
    // The int32 maximum stands for nothing on sale, which makes a treadmill without income look
    // unaffordable to the caller at ordinary balances.
    int32_t cheapest = std::numeric_limits<int32_t>::max();
    const std::vector<int>& cards = shops[static_cast<size_t>(t)];
    for (int card = 0; card < static_cast<int>(cards.size()); ++card) {
      const int m = cards[static_cast<size_t>(card)];
      if (!Unlocked(t, card) || !CarScrollView::SellsCarLevel(Model(m), carLevel[static_cast<size_t>(m)]))
        continue;
      cheapest = std::min(cheapest, Model(m).GetCarUpgradePrice(carLevel[static_cast<size_t>(m)]));
    }
    return cheapest;
  }

  bool MoveTreadmill() {
    int best = view;
    // The treadmill in view competes with its return scaled by the move factor, and another has to
    // beat that strictly, so a tie keeps the bot where it is.
    double bestReturn = BestReturn(view) * AutoplayPolicy::kMoveGain;
    const int reachable = AutoplayPolicy::ReachableTreadmills(level, static_cast<int>(shops.size()));
    for (int t = 0; t < reachable; ++t) {
      // A treadmill that earns nothing and whose cheapest car is out of reach is passed over,
      // since the bot could not start it on arrival.
      if (t == view || (Income(t) <= 0.0 && static_cast<double>(CheapestCar(t)) > coins)) continue;
      if (const double value = BestReturn(t); value > bestReturn) {
        best = t;
        bestReturn = value;
      }
    }
    if (best == view) return false;
    // One press moves one treadmill. Going from 0 to 3 takes three looks, and each weighs the
    // choice again.
    view += best > view ? 1 : -1;
    Rest();
    return true;
  }

  // The offers of the treadmill in view, with their prices, in the order the bot reads them.
  void Offers(std::vector<Offer>& offers, std::vector<int32_t>& prices) const {
    // Both lists are filled in step: the price at an index belongs to the offer at the same index,
    // which the shop relies on when it picks by price.
    offers.clear();
    prices.clear();
    const std::vector<int>& cards = shops[static_cast<size_t>(view)];
    for (int card = 0; card < static_cast<int>(cards.size()); ++card) {
      if (!Unlocked(view, card)) continue;
      const int m = cards[static_cast<size_t>(card)];
      const int32_t levelNow = carLevel[static_cast<size_t>(m)];
      if (CarScrollView::SellsCarLevel(Model(m), levelNow)) {
        offers.push_back({PurchaseKind::CarLevel, m, card, true});
        prices.push_back(Model(m).GetCarUpgradePrice(levelNow));
      }
      const int32_t size = sizeLevel[static_cast<size_t>(m)];
      // Sizes are sold only for a model that has been bought.
      if (levelNow > 0 && CarScrollView::SellsCarSize(size)) {
        offers.push_back({PurchaseKind::CarSize, m, card, true});
        prices.push_back(Model(m).GetCarSizePrice(size));
      }
    }
    const std::vector<int32_t>& beltPrices = tuning.treadmills[static_cast<size_t>(view)].upgradePrices;
    if (const std::optional<int32_t> price =
            TreamillUpgradeButton::NextPrice(beltPrices, beltLevel[static_cast<size_t>(view)])) {
      offers.push_back({PurchaseKind::BeltLevel, -1, -1, false});
      prices.push_back(*price);
    }
  }

  double CheapestOffer() const {
    std::vector<Offer> offers;
    std::vector<int32_t> prices;
    Offers(offers, prices);
    // Zero doubles as the mark for nothing found yet, so it is also the result when there is no
    // offer.
    double cheapest = 0.0;
    for (int32_t price : prices)
      if (price >= 0 && (cheapest <= 0.0 || price < cheapest)) cheapest = price;
    return cheapest;
  }

  // A purchase can take three looks: switch the tab, drag to the card, then buy. Each look chooses
  // afresh, so an offer that became affordable in between may be picked instead.
  bool Shop() {
    Offers(offerScratch, priceScratch);
    const int choice = AutoplayPolicy::CheapestAffordable(priceScratch, coins);
    if (choice < 0) return false;
    const Offer offer = offerScratch[static_cast<size_t>(choice)];
    const int32_t price = priceScratch[static_cast<size_t>(choice)];
    if (offer.carsTab != carsTab) {
      carsTab = offer.carsTab;  // the tab's press
      Rest();
      return true;
    }
    if (offer.carsTab && offer.card != listCard) {
      // Another card: the list is dragged to it first.
      listCard = offer.card;
      busyUntil =
          now + static_cast<double>(AutoplayShopper::kDragMoveFrames + AutoplayShopper::kDragRestFrames + 1) *
                    kFrame;
      nextLook = busyUntil;
      Rest();
      // The rest was counted from now, so the drag's length is added to start it afterwards: a
      // drag of 0.3 and a rest of 1.0 put the next look 1.3 seconds ahead.
      nextLook += busyUntil - now;
      return true;
    }
    coins -= price;
    run.coinsSpent += price;
    if (offer.kind == PurchaseKind::CarLevel) {
      int32_t& levelNow = carLevel[static_cast<size_t>(offer.model)];
      levelNow += 1;
      progress = LevelManager::FilledBar(progress, tuning.percentIncreasePerCarPurchased);
      // Given the level after the purchase, since the popup rewards are worked out from this
      // highest price.
      highest = LevelManager::RaisedHighestPrice(highest, Model(offer.model), levelNow);
      ++run.carLevelsBought;
    } else if (offer.kind == PurchaseKind::CarSize) {
      sizeLevel[static_cast<size_t>(offer.model)] += 1;
      progress = LevelManager::FilledBar(progress, tuning.percentIncreasePerCarSizePurchased);
      ++run.carSizesBought;
    } else {
      // Belt upgrades leave the level bar alone; only car levels and sizes fill it.
      beltLevel[static_cast<size_t>(view)] += 1;
      ++run.beltUpgradesBought;
    }
    EconomyPurchase record;
    record.time = wall;
    record.kind = offer.kind;
    record.treadmill = view;
    record.card = offer.card;
    record.price = price;
    record.balanceAfter = coins;
    // Asked after the levels were raised, so it names the next price and not the one just paid.
    record.cheapestNext = CheapestOffer();
    // Measured in seconds of play, so time between visits does not count. The first purchase waits
    // from the start of the run.
    record.wait = lastPurchase >= 0.0 ? played - lastPurchase : played;
    record.level = level;
    lastPurchase = played;
    lastWait = record.wait;
    run.purchases.push_back(record);
    ++run.visits.back().purchases;
    Rest();
    // The demo kit's interstitial after a purchase, when its rules allow one (the bot's taps
    // are paced more than a second apart).
    InterstitialMoment moment{.sessionSeconds = now,
                              .sinceLastShown = std::nullopt,
                              .firstSession = run.visits.size() <= 1,
                              .levelledUp = level > 0,
                              .fingerDown = false,
                              .tapGap = std::nullopt};
    if (lastInterstitial) moment.sinceLastShown = now - *lastInterstitial;
    if (options.kit && JudgeInterstitial(InterstitialRules{}, GameUI::kInterstitialIntervalSeconds, moment) ==
                           InterstitialVerdict::Show) {
      lastInterstitial = now;
      busyUntil = now + kInterstitialSeconds;
      // Keeps the next look from falling inside the interstitial when the rest ends sooner.
      nextLook = std::max(nextLook, busyUntil);
    }
    return true;
  }

  void Sample() {
    EconomySample sample;
    sample.time = wall;
    // Levels are stored from 0 and shown from 1.
    sample.levelShown = level + 1;
    sample.balance = coins;
    sample.nextPrice = CheapestOffer();
    sample.incomePerMinute = IncomePerMinute();
    sample.wait = lastWait;
    run.samples.push_back(sample);
  }

  const Tuning& tuning;
  const EconomyOptions& options;
  Random random;
  EconomyRun run;

  std::vector<std::unique_ptr<CarData>> models;
  std::vector<std::vector<int>> shops;  // per treadmill, the catalogue index of each card
  std::vector<int32_t> carLevel;
  std::vector<int32_t> sizeLevel;
  std::vector<double> earnedPerCar;  // per model, what one car riding since the start has earned
  std::vector<double> spawnTimer;
  std::vector<std::deque<RidingCar>> belts;
  std::vector<double> odometer;  // per belt, rides completed since the start
  std::vector<int32_t> beltLevel;
  double tickTimer = 0.0;

  int32_t level = 0;
  float progress = 0.0f;
  BigAmount highest;
  double coins = 0.0;
  int openedTreadmills = 1;

  double visitStart = 0.0;
  double now = 0.0;   // scene seconds of this launch
  double wall = 0.0;  // seconds since the first start
  // Runs on through all visits without a reset, unlike `now`, and skips the time between them,
  // unlike `wall`.
  double played = 0.0;
  double nextSample = 0.0;
  double lastPurchase = -1.0;
  double lastWait = 0.0;

  int view = 0;
  bool carsTab = true;
  int listCard = 0;  // the card the car list was last brought to
  double busyUntil = 0.0;
  double nextLook = 0.5;
  double nextTap = 1.0;
  double tapCredit = 0.0;
  double nextBubble = 0.0;
  bool powerupTaken = false;
  double powerupEnd = -1.0;
  double nukeAt = -1.0;
  std::optional<double> lastInterstitial;
  bool pendingWelcome = false;
  double incomeRate = 0.0;
  double windowStart = 0.0;
  double windowGains = 0.0;
  struct IncomeBin {
    int64_t second = -1;
    double coins = 0.0;
  };
  std::array<IncomeBin, kIncomeSeconds> incomeBins{};
  std::vector<Offer> offerScratch;
  std::vector<int32_t> priceScratch;
};

}  // namespace

// Builds a fresh simulation per call, so no state carries over from one run to the next.
EconomyRun RunEconomy(const Tuning& tuning, const EconomyOptions& options) {
  return EconomySim(tuning, options).Run();
}

}  // namespace bd
