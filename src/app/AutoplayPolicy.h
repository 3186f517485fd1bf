#pragma once

#include <cstdint>
#include <span>

namespace bd {

class CarData;

/// The choices of the headless player, as plain functions of the game's values, so that the
/// bot that presses the buttons and the economy model that stands in for it decide alike.
namespace AutoplayPolicy {

/// A treadmill must pay this much better per coin before the player moves to it.
inline constexpr double kMoveGain = 1.5;
/// Seconds a rewarded video keeps the player from the game, with its claim press.
inline constexpr double kVideoCost = 6.0;

/// Coins per second of ride that one model's cars bring at car level `level` (0: none):
/// the earnings per tick of its next car over its spawn interval.
double ModelIncome(const CarData& model, int32_t level);
/// The income gained per coin by the model's next car level, 0 at its maximum or for a
/// price that is not positive.
double ReturnPerCoin(const CarData& model, int32_t level);
/// Whether the video reward is worth watching: a kit can show it, it was not tried on this
/// popup yet, and its extra coins beat what the belt brings in (`incomeRate` coins per
/// second) while it plays.
bool WorthVideo(bool kitPresent, bool videoTried, double plainReward, double videoReward, double incomeRate);
/// Treadmills the stored `level` has reached (at least 1, at most `treadmills`).
int ReachableTreadmills(int32_t level, int treadmills);
/// Index of the cheapest offer the balance covers (the first of equal prices), or -1. A
/// negative price is never chosen.
int CheapestAffordable(std::span<const int32_t> prices, double balance);

}  // namespace AutoplayPolicy
}  // namespace bd
