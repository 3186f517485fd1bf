#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "app/AutoplayShopper.h"
#include "engine/base/Random.h"

namespace bd {

class Engine;
class Scene;

/// A headless player: once the belt in view holds a few cars, it taps the car nearest the
/// drop every so often, through the same pointer input a finger would use. Now and then it
/// taps the nuke bubble, it takes the coins powerup whenever the button is offered, and
/// while the demo kit shows a video it waits for the countdown and presses the claim button.
/// It also plays the shop (`AutoplayShopper`): popups, level-ups, treadmill moves and
/// purchases, one press at a time between the taps on the world. Its own generators keep
/// the game's random draws as they would be without it.
class AutoplayBot {
 public:
  static constexpr int kCarsBeforeTapping = 8;
  /// Range of scene seconds between two taps on the cars.
  static constexpr float kMinTapGap = 0.35f;
  static constexpr float kMaxTapGap = 0.9f;
  /// Scene seconds before the first bubble tap, and the range of the gaps between them.
  static constexpr double kFirstBubbleTap = 6.0;
  static constexpr float kMinBubbleGap = 18.0f;
  static constexpr float kMaxBubbleGap = 32.0f;
  /// Scene seconds before the powerup button is pressed again while it is still offered.
  static constexpr double kPowerupRetrySeconds = 3.0;

  explicit AutoplayBot(uint64_t seed) : random(seed ^ 0x9E3779B97F4A7C15ull), shopper(seed) {}

  /// Feeds this frame's input; call before the frame runs.
  void Feed(Engine& engine);
  /// Every press the bot made: world taps, bubble, powerup, claims and the shop's presses.
  int TapCount() const { return taps + shopper.Presses(); }
  /// Taps on the bubble, the powerup button and the demo kit's claim button.
  int BubbleTaps() const { return bubbleTaps; }
  int PowerupTaps() const { return powerupTaps; }
  int ClaimTaps() const { return claimTaps; }
  /// The shopping half: its counts of presses, drags and rewards taken.
  const AutoplayShopper& Shopper() const { return shopper; }

 private:
  // Presses at `screen`; the release follows in the next frame.
  void Tap(Engine& engine, glm::vec2 screen);
  // The demo kit's advert covers the game: true while one shows (claim once it can be claimed).
  bool FeedAdvert(Engine& engine);
  // Takes the coins powerup while its button is offered and usable (and a kit can pay it).
  bool TapPowerup(Engine& engine, Scene& scene);
  // Taps the bubble now and then while it is on screen.
  bool TapBubble(Engine& engine, Scene& scene);
  // The car nearest the drop on the belt in view, once the belt has filled up (cars behind
  // a panel or a button are left alone: a press there would land on the widget).
  void TapCars(Engine& engine, Scene& scene);

  Random random;
  AutoplayShopper shopper;
  double nextTap = 1.0;
  double nextBubbleTap = kFirstBubbleTap;
  double nextPowerupTap = 0.0;
  bool releasePending = false;
  int taps = 0;
  int bubbleTaps = 0;
  int powerupTaps = 0;
  int claimTaps = 0;
};

}  // namespace bd
