#include "engine/publisher/DemoPublisherKit.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"

namespace bd {
namespace {

constexpr glm::vec4 kBackdrop(0.02f, 0.03f, 0.06f, 0.94f);
constexpr glm::vec4 kPanel(0.12f, 0.14f, 0.22f, 1.0f);
constexpr glm::vec4 kScreen(0.98f, 0.58f, 0.16f, 1.0f);
constexpr glm::vec4 kTrack(0.25f, 0.27f, 0.35f, 1.0f);
constexpr glm::vec4 kGreen(0.30f, 0.80f, 0.35f, 1.0f);
constexpr glm::vec4 kRed(0.86f, 0.27f, 0.25f, 1.0f);
constexpr glm::vec4 kWhite(1.0f);
constexpr glm::vec4 kSoft(0.80f, 0.84f, 0.93f, 1.0f);
constexpr glm::vec4 kCoin(1.0f, 0.86f, 0.30f, 1.0f);

// Maps NaN, infinities, negatives and zero to 0, so one bad frame time cannot spoil the running
// sums: -1 gives 0, 0.016 stays 0.016.
float Sanitised(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }

// Both anchors sit at the same point, so `size` is the full size of the rectangle and `position`
// is its offset from that anchor.
RectTransform& Place(GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  auto& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

// Touch catching is off by default, so decoration such as the coin or the progress bar does not
// become a pointer target; the backdrop, panel and buttons ask for it.
Image& Fill(GameObject& object, glm::vec4 color, const char* sprite = "", bool catchesTouches = false) {
  auto& image = object.AddComponent<Image>();
  image.color = color;
  image.sprite = sprite;
  image.raycastTarget = catchesTouches;
  return image;
}

Text& Label(Scene& scene, GameObject& parent, const char* name, std::string content, glm::vec2 position,
            glm::vec2 size, float fontSize, glm::vec4 color) {
  GameObject& object = scene.CreateObject(name, &parent);
  Place(object, {0.5f, 0.5f}, position, size);
  auto& text = object.AddComponent<Text>();
  text.SetText(std::move(content));
  text.fontSize = fontSize;
  text.color = color;
  return text;
}

// The image on the button's own object is what catches the touch, while the caption is a stretched
// child. The button does nothing until the caller adds an onClick handler.
Button& AddOverlayButton(Scene& scene, GameObject& parent, const char* name, const char* caption,
                         glm::vec2 position, glm::vec2 size, glm::vec4 color, float fontSize) {
  GameObject& object = scene.CreateObject(name, &parent);
  Place(object, {0.5f, 0.5f}, position, size);
  Fill(object, color, "rounded", true);
  auto& button = object.AddComponent<Button>();
  GameObject& label = scene.CreateObject("Label", &object);
  label.AddComponent<RectTransform>().StretchToParent();
  auto& text = label.AddComponent<Text>();
  text.SetText(caption);
  text.fontSize = fontSize;
  text.color = kWhite;
  return button;
}

// The screen size the game's canvases are drawn at, so the overlay lays out right at once.
glm::vec2 ScreenSizeOf(Scene& scene) {
  if (const Canvas* canvas = scene.FindFirst<Canvas>()) return canvas->ScreenSize();
  if (const Camera* camera = Camera::Main(scene)) return camera->ViewportSize();
  return glm::vec2(Canvas::kReferenceWidth, Canvas::kReferenceHeight);
}

}  // namespace

// Inside the parentheses `samples` is the parameter, which hides the member of the same name, so
// the argument is moved into the member.
DemoPublisherKit::DemoPublisherKit(std::set<std::string, std::less<>> samples)
    : samples(std::move(samples)) {}

DemoPublisherKit::~DemoPublisherKit() = default;

// Reads the stored count before raising it: 0 makes this the first session and stores 1, while 7
// makes it a later one and stores 8.
void DemoPublisherKit::Attach(Engine& target) {
  engine = &target;
  PreferenceStore& prefs = target.Prefs();
  const int32_t before = prefs.GetInt(kSessionsKey, 0);
  firstSession = before <= 0;
  // A negative stored count restarts at 1, and a count at the int32_t maximum stays there instead
  // of overflowing.
  prefs.SetInt(kSessionsKey,
               before < 0 ? 1 : before + (before < std::numeric_limits<int32_t>::max() ? 1 : 0));
  sessionSeconds = 0.0;
  Log::Info("KIT: session {} begins; interstitials wait {:.0f} s, keep {:.0f} s apart", before + 1,
            interstitialRules.sessionGraceSeconds, interstitialRules.minIntervalSeconds);
}

// Gathers the clocks and input state into one snapshot and changes nothing, so it can be asked at
// will. `sinceLastShown` stays empty until a first interstitial has been shown.
InterstitialVerdict DemoPublisherKit::JudgeNow() const {
  InterstitialMoment moment;
  moment.sessionSeconds = sessionSeconds;
  moment.sinceLastShown = sinceShown;
  moment.firstSession = firstSession;
  // The probe is tested first because calling an empty std::function throws; without a probe the
  // answer is false.
  moment.levelledUp = levelledUp && levelledUp();
  moment.fingerDown = engine != nullptr && engine->GetInput().PointerHeld();
  moment.tapGap = tapGap;
  return JudgeInterstitial(interstitialRules, gameInterval, moment);
}

void DemoPublisherKit::SetVideoSeconds(float seconds) { videoSeconds = Sanitised(seconds); }

void DemoPublisherKit::SetInterstitialSeconds(float seconds) { interstitialSeconds = Sanitised(seconds); }

// Derived from `shownSeconds` on each call, so 3.2 s into a 5 s video gives 1.8. With no advert
// the length is 0 and so is the result. Changing the configured length also shifts a countdown
// already running.
float DemoPublisherKit::SecondsLeft() const {
  float length = 0.0f;
  if (showing == DemoAdvert::RewardedVideo) length = videoSeconds;
  if (showing == DemoAdvert::Interstitial) length = interstitialSeconds;
  return std::max(0.0f, length - static_cast<float>(shownSeconds));
}

bool DemoPublisherKit::CanClaim() const {
  return showing == DemoAdvert::RewardedVideo && SecondsLeft() <= 0.0f && claimButton;
}

Button* DemoPublisherKit::ClaimButton() const { return claimButton.Get(); }
Button* DemoPublisherKit::CloseButton() const { return closeButton.Get(); }
GameObject* DemoPublisherKit::Overlay() const { return overlay.Get(); }

// Does not call `onDone` itself: the answer comes later, from a button press or from Tick, so a
// caller is not re-entered while it is still asking.
void DemoPublisherKit::ShowRewardedVideo(std::function<void(bool success)> onDone) {
  assert(onDone && "DemoPublisherKit: ShowRewardedVideo needs a callback");
  ++record.rewardedRequests;
  if (engine == nullptr || engine->ActiveScene() == nullptr) {
    Log::Warning("KIT: rewarded video requested with no scene to show it in; it will fail");
    failing.push_back(std::move(onDone));
    return;
  }
  Log::Info("KIT: rewarded video requested ({:.1f} s to watch){}", videoSeconds,
            showing != DemoAdvert::None ? "; it waits for the advert on screen" : "");
  // Queued before the attempt to show, because ShowNextVideo works from the queue. If another
  // advert is up, the request simply stays there.
  videos.push_back(std::move(onDone));
  ShowNextVideo();
}

// The callback stays at the front of `videos` while its overlay is up; AnswerVideo removes it.
// Without a scene the whole queue moves to `failing`, in order, for Tick to answer.
void DemoPublisherKit::ShowNextVideo() {
  if (showing != DemoAdvert::None || videos.empty()) return;
  if (!BuildOverlay(DemoAdvert::RewardedVideo)) {
    Log::Warning("KIT: no scene to show the rewarded video in; it fails");
    for (auto& onDone : videos) failing.push_back(std::move(onDone));
    videos.clear();
  }
}

// A refused interstitial is counted and forgotten, not queued, so the game has to ask again.
bool DemoPublisherKit::ShowInterstitial() {
  if (showing != DemoAdvert::None) {
    ++record.interstitialsSkipped;
    Log::Info("KIT: interstitial skipped (another advert is on screen)");
    return false;
  }
  if (const InterstitialVerdict verdict = JudgeNow(); verdict != InterstitialVerdict::Show) {
    ++record.interstitialsSkipped;
    Log::Info("KIT: interstitial skipped ({}; {:.1f} s into the session)", VerdictText(verdict),
              sessionSeconds);
    return false;
  }
  // Starts the interval clock, which is empty before the first interstitial. This comes before the
  // overlay is built, so the turn is used up even when there is no scene.
  sinceShown = 0.0;
  record.interstitialTimes.push_back(sessionSeconds);
  if (!BuildOverlay(DemoAdvert::Interstitial)) {
    Log::Info("KIT: interstitial shown with no scene to show it in");
  } else {
    Log::Info("KIT: interstitial shown ({:.1f} s)", interstitialSeconds);
  }
  ++record.interstitialsShown;
  return true;
}

// Only stores the wish; JudgeNow passes it on beside the kit's own rules, so a new value counts
// from the next judgement.
void DemoPublisherKit::SetInterstitialInterval(float seconds) {
  gameInterval = Sanitised(seconds);
  Log::Info("KIT: the game asks for interstitials {:.2f} s apart (the kit keeps at least {:.2f} s)",
            gameInterval, interstitialRules.minIntervalSeconds);
}

bool DemoPublisherKit::IsInSample(std::string_view sampleName) {
  // The set's transparent comparator lets a string_view be looked up without building a temporary
  // string.
  const bool in = samples.contains(sampleName);
  record.sampleQueries.emplace_back(sampleName);
  Log::Info("KIT: sample \"{}\" queried: {}", sampleName, in ? "in" : "not in");
  return in;
}

void DemoPublisherKit::ReportGameStarted(int32_t level) {
  ++record.gameStartedReports;
  record.gameStartedLevels.push_back(level);
  Log::Info("KIT: game started reported at level {}", level);
}

// Expects no overlay to be up, since the fields that track it are overwritten. The scene is
// checked before anything is created, so a false return leaves the state untouched.
bool DemoPublisherKit::BuildOverlay(DemoAdvert kind) {
  Scene* scene = engine != nullptr ? engine->ActiveScene() : nullptr;
  if (scene == nullptr) return false;
  const bool video = kind == DemoAdvert::RewardedVideo;

  GameObject& root = scene->CreateObject(kOverlayName);
  // Keeps the overlay through a scene load, which Tick would otherwise treat as a lost overlay and
  // answer as a failure.
  scene->DontDestroyOnLoad(root);
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = kOverlaySortingOrder;
  canvas.SetScreenSize(ScreenSizeOf(*scene));

  // The backdrop covers the whole screen and catches every touch.
  GameObject& backdrop = scene->CreateObject("Backdrop", &root);
  backdrop.AddComponent<RectTransform>().StretchToParent();
  Fill(backdrop, kBackdrop, "", true);

  GameObject& panel = scene->CreateObject("Panel", &backdrop);
  // Positions below are measured from the panel's centre, so they must stay within 470 by 650. The
  // close button at (390, 570), 110 wide, reaches 445 and 625.
  Place(panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {940.0f, 1300.0f});
  Fill(panel, kPanel, "rounded", true);
  Label(*scene, panel, "Sponsor", "SPONSORED", {0.0f, 560.0f}, {800.0f, 60.0f}, 38.0f, kSoft);
  Label(*scene, panel, "Title", video ? "Demo video" : "Demo advert", {0.0f, 470.0f}, {800.0f, 100.0f}, 76.0f,
        kWhite);

  // The "video": a bright card with a coin and a slogan.
  GameObject& screen = scene->CreateObject("Screen", &panel);
  Place(screen, {0.5f, 0.5f}, {0.0f, 110.0f}, {820.0f, 540.0f});
  Fill(screen, kScreen, "rounded");
  GameObject& coin = scene->CreateObject("Coin", &screen);
  Place(coin, {0.5f, 0.5f}, {0.0f, 60.0f}, {240.0f, 240.0f});
  Fill(coin, kCoin, "coin");
  Label(*scene, screen, "Slogan", video ? "Watch to the end for a reward!" : "Thanks for playing!",
        {0.0f, -150.0f}, {780.0f, 80.0f}, 50.0f, kWhite);

  GameObject& track = scene->CreateObject("Progress", &panel);
  Place(track, {0.5f, 0.5f}, {0.0f, -220.0f}, {820.0f, 30.0f});
  Fill(track, kTrack, "rounded");
  GameObject& fill = scene->CreateObject("Fill", &track);
  fill.AddComponent<RectTransform>().StretchToParent();
  Image& fillImage = Fill(fill, video ? kGreen : kCoin, "rounded");
  fillImage.fill = ImageFill::Horizontal;
  fillImage.SetFillAmount(0.0f);
  progressFill = &fillImage;
  countdownText = &Label(*scene, panel, "Countdown", "", {0.0f, -310.0f}, {820.0f, 80.0f}, 56.0f, kWhite);

  // An interstitial has neither button, so both stay null and RoutePointer finds nothing to press.
  claimButton = nullptr;
  closeButton = nullptr;
  if (video) {
    Button& claim = AddOverlayButton(*scene, panel, "Claim", "Claim reward", {0.0f, -500.0f},
                                     {640.0f, 160.0f}, kGreen, 62.0f);
    claim.GetGameObject().SetActive(false);  // shows once the countdown is over
    // The handler captures this kit, so the kit has to outlive the button.
    claim.onClick.Add([this] { AnswerVideo(true, "claimed"); });
    claimButton = &claim;
    Button& close =
        AddOverlayButton(*scene, panel, "Close", "X", {390.0f, 570.0f}, {110.0f, 110.0f}, kRed, 64.0f);
    close.onClick.Add([this] { AnswerVideo(false, "closed early"); });
    closeButton = &close;
  }

  overlay = &root;
  showing = kind;
  shownSeconds = 0.0;
  pressed = nullptr;
  // Runs last because it reads `showing` and `shownSeconds`. With a video length of 0 it reveals
  // the claim button straight away.
  Refresh();
  return true;
}

// Copes with a root that is already gone, and leaves `videos` alone: taking the answered request
// off the queue is AnswerVideo's job.
void DemoPublisherKit::CloseOverlay() {
  if (GameObject* root = overlay.Get()) root->GetScene().Destroy(*root);
  overlay = nullptr;
  countdownText = nullptr;
  progressFill = nullptr;
  claimButton = nullptr;
  closeButton = nullptr;
  pressed = nullptr;
  showing = DemoAdvert::None;
  shownSeconds = 0.0;
}

// Does nothing unless a video is showing, so a stray call cannot consume a waiting request.
void DemoPublisherKit::AnswerVideo(bool success, std::string_view how) {
  if (showing != DemoAdvert::RewardedVideo || videos.empty()) return;
  std::function<void(bool)> onDone = std::move(videos.front());
  videos.pop_front();
  // The request is popped and the overlay closed before the callback runs, because the callback
  // may ask for another advert. That advert can then go up at once, and the ShowNextVideo call
  // below finds the screen taken and returns.
  CloseOverlay();
  record.rewardedAnswers.push_back(success);
  Log::Info("KIT: rewarded video {}: {}", how, success ? "success" : "failure");
  onDone(success);
  ShowNextVideo();
}

void DemoPublisherKit::Refresh() {
  const float left = SecondsLeft();
  const float length = showing == DemoAdvert::RewardedVideo ? videoSeconds : interstitialSeconds;
  // A length of 0 counts as a full bar, which avoids dividing by zero.
  if (Image* fill = progressFill.Get())
    fill->SetFillAmount(length > 0.0f ? static_cast<float>(shownSeconds) / length : 1.0f);
  // Rounding up shows 5 for 4.2 s left and reaches 0 only when the time is over. An interstitial
  // is refreshed once more before Tick closes it, so its text is held at 1 or more.
  const int whole = static_cast<int>(std::ceil(left));
  if (Text* text = countdownText.Get()) {
    if (showing == DemoAdvert::Interstitial) {
      text->SetText("Closes in " + std::to_string(std::max(whole, 1)));
    } else if (left > 0.0f) {
      text->SetText("Reward in " + std::to_string(whole));
    } else {
      text->SetText("Reward ready");
    }
  }
  if (Button* claim = claimButton.Get();
      claim != nullptr && left <= 0.0f && !claim->GetGameObject().ActiveSelf())
    claim->GetGameObject().SetActive(true);
}

void DemoPublisherKit::RoutePointer(Input& input) {
  Scene* scene = overlay ? &overlay->GetScene() : nullptr;
  if (scene == nullptr) return;
  const glm::vec2 at = input.PointerPosition();
  // Accepts just the overlay's own two buttons; a hit on anything else counts as no button.
  auto buttonAt = [&]() -> Button* {
    Button* button = PointerRouter::FindButton(PointerRouter::FindUiTarget(*scene, at));
    return button == claimButton.Get() || button == closeButton.Get() ? button : nullptr;
  };
  if (input.PointerDownThisFrame()) {
    // Clears the look of an earlier press whose release was not seen here.
    if (Button* old = pressed.Get()) old->SetPressedInternal(false);
    pressed = buttonAt();
    if (Button* button = pressed.Get(); button != nullptr && button->IsInteractable())
      button->SetPressedInternal(true);
  }
  if (input.PointerUpThisFrame()) {
    Button* button = pressed.Get();
    // Cleared before Click, which may close this overlay and build the next one. A press and
    // release in the same frame still click, since the press is handled first.
    pressed = nullptr;
    if (button != nullptr) {
      button->SetPressedInternal(false);
      // The release must land on the button that was pressed, so dragging off it cancels the
      // click.
      if (buttonAt() == button) button->Click();  // may answer and close the overlay
    }
  }
}

// The order matters: clocks first, then failed answers, then the overlay. The press is noted
// before the overlay ends the frame's input, which would hide it.
void DemoPublisherKit::Tick(float realSeconds) {
  const float seconds = Sanitised(realSeconds);
  sessionSeconds += seconds;
  if (sinceShown) *sinceShown += seconds;
  if (sinceLatestPress) *sinceLatestPress += seconds;
  // This frame's press, seen before the overlay (if any) takes it.
  if (engine != nullptr && engine->GetInput().PointerDownThisFrame()) {
    // Presses at 10.0 s and 10.3 s leave a gap of 0.3; after the very first press the gap is still
    // empty.
    tapGap = sinceLatestPress;
    sinceLatestPress = 0.0;
  }

  // Videos that had nowhere to show fail now, outside the caller's own step.
  for (std::function<void(bool)>& onDone : std::exchange(failing, {})) {
    record.rewardedAnswers.push_back(false);
    Log::Info("KIT: rewarded video answered: failure (not shown)");
    onDone(false);
  }
  if (showing == DemoAdvert::None) {
    // With no advert up at the start of this step, the frame's input is left for the game.
    ShowNextVideo();
    return;
  }
  if (!overlay) {
    // Someone else took the overlay down: the video counts as closed.
    if (showing == DemoAdvert::RewardedVideo) {
      AnswerVideo(false, "lost its overlay");
    } else {
      CloseOverlay();
      ShowNextVideo();
    }
    return;
  }

  shownSeconds += seconds;
  Refresh();
  if (engine != nullptr) {
    Input& input = engine->GetInput();
    RoutePointer(input);
    // The advert covers the game: this frame's presses and keys end here.
    input.EndFrameInternal();
  }
  // Checked after the buttons, whose callback may just have put up an interstitial; that one has 0
  // s elapsed and so keeps its full time. A video has no such timeout and waits for a button.
  if (showing == DemoAdvert::Interstitial && SecondsLeft() <= 0.0f) {
    Log::Info("KIT: interstitial closed");
    CloseOverlay();
    ShowNextVideo();
  }
}

}  // namespace bd
