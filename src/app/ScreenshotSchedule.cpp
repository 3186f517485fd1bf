#include "app/ScreenshotSchedule.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace bd {

ScreenshotSchedule::ScreenshotSchedule(std::vector<ScreenshotAt> shots) : shots(std::move(shots)) {
  std::ranges::stable_sort(this->shots, {}, &ScreenshotAt::seconds);
}

void ScreenshotSchedule::RequestDue(Engine& engine) {
  // The same tolerance as scripted taps: a time reached up to rounding counts as reached.
  const double now = engine.GetTime().Now() + 1e-9;
  for (; next < shots.size() && shots[next].seconds <= now; ++next)
    engine.RequestScreenshot(shots[next].file);
}

void ScreenshotSchedule::LogMissed() const {
  for (size_t i = next; i < shots.size(); ++i)
    Log::Warning("GAME: the run ended before {} s; screenshot {} not taken", shots[i].seconds,
                 shots[i].file.string());
}

}  // namespace bd
