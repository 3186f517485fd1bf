#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/scene/Component.h"

namespace bd {

/// Developer tool: the Y key saves a screenshot into the screenshot folder, named
/// `fileName` + a random number + "_" + a running number + `fileType`. The running number
/// is kept under "ScreenShot" (the first screenshot of a profile is number 2).
class ScreenShotManager : public Component {
 public:
  /// The running number's preference key.
  static constexpr const char* kScreenShotKey = "ScreenShot";
  /// The random part lies in [kMinRandom, kMaxRandomExcluded).
  static constexpr int32_t kMinRandom = 1;
  static constexpr int32_t kMaxRandomExcluded = 99999999;

  /// The folder screenshots go to; made (with its parents) when missing. A setting rather than
  /// a fixed folder, since one developer's folder does not exist on another machine: the
  /// application sets it (by default <profile>/screenshots); relative paths start at the
  /// working folder.
  std::filesystem::path pathToYourFile = "screenshots";
  /// File name prefix. Path separators in it are written as '_', so files stay in the folder.
  std::string fileName = "ScreenShot_";
  /// File name suffix, with the same rule as the prefix.
  std::string fileType = ".png";
  /// The running number last handed out; 0 before the first screenshot.
  int32_t _number = 0;

  /// Logs "CaptureScreenShot", advances the running number, builds the file path, logs it
  /// and asks the engine to save the next drawn frame there. Returns that path. When the
  /// folder cannot be made the error is logged and nothing is asked (the number has advanced).
  std::filesystem::path CaptureScreenShot();

  void Update() override;

  /// `part` with path separators and control characters written as '_'.
  static std::string FileNamePart(std::string_view part);
};

}  // namespace bd
