#include "boot/ScreenShotManager.h"

#include <algorithm>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace bd {
namespace {

// The next running number: the stored one (1 when absent) plus one. A stored number at the
// top of the range stays there instead of wrapping to a negative one.
int32_t NextNumber(PreferenceStore& prefs) {
  const int64_t stored = prefs.GetInt(ScreenShotManager::kScreenShotKey, 1);
  const auto next = static_cast<int32_t>(std::min<int64_t>(stored + 1, INT32_MAX));
  prefs.SetInt(ScreenShotManager::kScreenShotKey, next);
  return next;
}

bool EnsureFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return true;  // the working folder
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && std::filesystem::is_directory(folder, error)) return true;
  Log::Error("Screenshot folder {} cannot be used ({}); the screenshot is not saved", folder.string(),
             error ? error.message() : "not a folder");
  return false;
}

}  // namespace

std::string ScreenShotManager::FileNamePart(std::string_view part) {
  std::string safe(part);
  std::ranges::replace_if(
      safe, [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }, '_');
  return safe;
}

void ScreenShotManager::Update() {
  if (GetEngine().GetInput().KeyDown(Key::Y)) CaptureScreenShot();
}

std::filesystem::path ScreenShotManager::CaptureScreenShot() {
  Log::Info("CaptureScreenShot");
  Engine& engine = GetEngine();
  const int32_t random = engine.GetRandom().Range(kMinRandom, kMaxRandomExcluded);
  _number = NextNumber(engine.Prefs());
  // Only the prefix, the two numbers and the suffix make the name: it cannot leave the folder.
  const std::string name = FileNamePart(fileName) + std::to_string(random) + "_" + std::to_string(_number) +
                           FileNamePart(fileType);
  std::filesystem::path file = pathToYourFile / name;
  Log::Info("{}", file.string());
  if (EnsureFolder(pathToYourFile)) engine.RequestScreenshot(file);
  return file;
}

}  // namespace bd
