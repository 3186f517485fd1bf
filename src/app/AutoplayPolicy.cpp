/*
 * Stateless arithmetic that rates car levels by income per coin, weighs a video against the plain
 * reward and picks an affordable offer. A result of 0 or -1 means nothing worth choosing.
 */
#include "app/AutoplayPolicy.h"

#include <algorithm>

#include "core/CarData.h"
#include "ui/CarScrollView.h"
#include "world/CarSpawner.h"

namespace bd::AutoplayPolicy {

double ModelIncome(const CarData& model, int32_t level) {
  if (level <= 0) return 0.0;
  const float interval = model.GetSpawningRate(level);
  // Earnings are read one entry ahead of the level. A zero interval gives 0 instead of a division
  // by zero.
  return interval > 0.0f ? static_cast<double>(model.GetCarEarnings(level + 1)) / interval : 0.0;
}

double ReturnPerCoin(const CarData& model, int32_t level) {
  if (!CarScrollView::SellsCarLevel(model, level)) return 0.0;
  const int32_t price = model.GetCarUpgradePrice(level);
  if (price <= 0) return 0.0;
  return (ModelIncome(model, level + 1) - ModelIncome(model, level)) / price;
}

bool WorthVideo(bool kitPresent, bool videoTried, double plainReward, double videoReward, double incomeRate) {
  // At 10 coins per second the video must add more than 60 coins.
  return kitPresent && !videoTried && videoReward - plainReward > incomeRate * kVideoCost;
}

int ReachableTreadmills(int32_t level, int treadmills) {
  int reached = 0;
  while (reached < treadmills && CarSpawner::TreadmillReached(reached, level)) ++reached;
  return std::max(reached, 1);
}

int CheapestAffordable(std::span<const int32_t> prices, double balance) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(prices.size()); ++i) {
    const int32_t price = prices[static_cast<size_t>(i)];
    if (price < 0 || static_cast<double>(price) > balance) continue;
    // Prices 50, 20, 20 with a balance of 30 give index 1.
    if (best < 0 || price < prices[static_cast<size_t>(best)]) best = i;
  }
  return best;
}

}  // namespace bd::AutoplayPolicy
