#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "boot/Tuning.h"

namespace bd::test {

/// The game's own tuning file, as shipped; a test fails (and gets the defaults) when it
/// cannot be read. BELTDROP_ASSET_DIR is set for every test program.
inline Tuning LoadGameTuning() {
  auto tuning = LoadTuning(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
  EXPECT_TRUE(tuning.has_value()) << tuning.error();
  return tuning.value_or(Tuning{});
}

}  // namespace bd::test
