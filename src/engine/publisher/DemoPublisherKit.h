#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/PublisherKit.h"
#include "engine/base/Ref.h"
#include "engine/publisher/InterstitialPolicy.h"

namespace bd {

class Button;
class Engine;
class GameObject;
class Image;
class Input;
class Text;

/// What the demo kit is showing.
enum class DemoAdvert { None, RewardedVideo, Interstitial };

/// Everything the game asked of the demo kit, in the order asked.
struct DemoKitRecord {
  int rewardedRequests = 0;
  std::vector<bool> rewardedAnswers;  // answers delivered, in delivery order
  int interstitialsShown = 0;
  int interstitialsSkipped = 0;           // held back by the rules, or over another advert
  std::vector<double> interstitialTimes;  // session seconds at which each one showed
  std::vector<std::string> sampleQueries;
  int gameStartedReports = 0;
  std::vector<int32_t> gameStartedLevels;  // the level of each report, in order
};

/// A publisher's kit that plays its adverts as overlays in the game's own window, for demo
/// runs and the window's default. A rewarded video is a full-screen overlay counting a few
/// real seconds down, with a close button that answers failure and, once the countdown is
/// over, a claim button that answers success; an interstitial is a short overlay that closes
/// by itself, shown only when its rules (`InterstitialRules`: a grace time at the start of a
/// session, none in a player's first session before their first level-up, a minimum interval,
/// never while a finger is down or while the player is tapping) allow it.
///
/// The overlay is built with the UI widgets on a canvas above every other one in the active
/// scene, and is kept across scene loads. While it shows it takes every press and key of the
/// frame before the game sees them: its own buttons are pressed and released as the pointer
/// routing would, and nothing reaches the widgets or the world below. Videos asked for while
/// one shows wait their turn. Answers come from `Tick`, on the main thread. Every call and
/// every answer is logged ("KIT: ..."). `Attach` must be called once the engine exists;
/// until then, or without an active scene, a video is answered as failed at the next tick.
class DemoPublisherKit final : public PublisherKit {
 public:
  /// Real seconds a rewarded video counts down before it can be claimed.
  static constexpr float kDefaultVideoSeconds = 5.0f;
  /// Real seconds an interstitial stays up.
  static constexpr float kDefaultInterstitialSeconds = 2.0f;
  /// Sorting order of the overlay's canvas: above every canvas of the game.
  static constexpr int kOverlaySortingOrder = 1000;
  /// Name of the overlay's root object.
  static constexpr const char* kOverlayName = "DemoAdvertOverlay";
  /// The kit's own key in the preference store: sessions begun with this kit.
  static constexpr const char* kSessionsKey = "DemoKitSessions";

  /// `samples`: the A/B samples the player is in; every other name answers false.
  explicit DemoPublisherKit(std::set<std::string, std::less<>> samples = {});
  ~DemoPublisherKit() override;

  /// The engine whose active scene shows the overlays and whose input the overlay reads. Begins
  /// a session: counts it in the engine's store (the first one is the player's first session).
  void Attach(Engine& engine);
  /// When interstitials may show (see `InterstitialRules`).
  void SetInterstitialRules(const InterstitialRules& rules) { interstitialRules = rules; }
  const InterstitialRules& Rules() const { return interstitialRules; }
  /// Tells the kit whether the player has levelled up yet; without it they never have.
  void SetLevelledUpProbe(std::function<bool()> probe) { levelledUp = std::move(probe); }
  /// Whether this session is the player's first with this kit.
  bool FirstSession() const { return firstSession; }
  /// Real seconds since the session began (ticks since `Attach`).
  double SessionSeconds() const { return sessionSeconds; }
  /// What the rules would say to an interstitial asked for now.
  InterstitialVerdict JudgeNow() const;
  /// Real seconds of a video's countdown; negative or non-finite values are taken as 0.
  void SetVideoSeconds(float seconds);
  /// Real seconds an interstitial shows; negative or non-finite values are taken as 0.
  void SetInterstitialSeconds(float seconds);

  /// The advert on screen now.
  DemoAdvert Showing() const { return showing; }
  /// Real seconds left on the advert's countdown; 0 when none shows.
  float SecondsLeft() const;
  /// True while a video's countdown is over and its claim button can be pressed.
  bool CanClaim() const;
  /// The video's claim button (null unless a video shows; inactive until it can be claimed).
  Button* ClaimButton() const;
  /// The video's close button (null unless a video shows).
  Button* CloseButton() const;
  /// The overlay's root object, or null.
  GameObject* Overlay() const;
  /// Videos asked for and not yet answered, the one on screen included.
  int PendingRewarded() const { return static_cast<int>(videos.size() + failing.size()); }
  const DemoKitRecord& Record() const { return record; }

  void ShowRewardedVideo(std::function<void(bool success)> onDone) override;
  bool ShowInterstitial() override;
  void SetInterstitialInterval(float seconds) override;
  bool IsInSample(std::string_view sampleName) override;
  void ReportGameStarted(int32_t level) override;
  void Tick(float realSeconds) override;

 private:
  // Shows the next waiting video, if any and nothing else shows.
  void ShowNextVideo();
  // Builds the overlay for `kind` in the active scene; false when there is none.
  bool BuildOverlay(DemoAdvert kind);
  void CloseOverlay();
  // Ends the video on screen with `success` and calls its answer.
  void AnswerVideo(bool success, std::string_view how);
  // Presses and releases on the overlay's buttons; then the frame's input is swallowed.
  void RoutePointer(Input& input);
  void Refresh();

  Engine* engine = nullptr;
  std::set<std::string, std::less<>> samples;
  float videoSeconds = kDefaultVideoSeconds;
  float interstitialSeconds = kDefaultInterstitialSeconds;
  InterstitialRules interstitialRules;
  float gameInterval = 0.0f;
  std::function<bool()> levelledUp;
  bool firstSession = true;
  double sessionSeconds = 0.0;
  std::optional<double> sinceShown;        // since the last interstitial shown
  std::optional<double> sinceLatestPress;  // since the latest press of the pointer
  std::optional<double> tapGap;            // between the latest press and the one before
  DemoKitRecord record;

  std::deque<std::function<void(bool)>> videos;    // request order; the front one shows
  std::vector<std::function<void(bool)>> failing;  // nowhere to show them: failed at the next tick
  DemoAdvert showing = DemoAdvert::None;
  double shownSeconds = 0.0;

  Ref<GameObject> overlay;
  Ref<Text> countdownText;
  Ref<Image> progressFill;
  Ref<Button> claimButton;
  Ref<Button> closeButton;
  Ref<Button> pressed;
};

}  // namespace bd
