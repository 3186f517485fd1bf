#pragma once

#include <string>
#include <vector>

#include "app/EconomyModel.h"

namespace bd {

/// One pacing target checked on the economy model's runs: what it asks, the figure the run
/// gave and whether it holds.
struct PacingCheck {
  std::string target;
  std::string figure;
  bool holds = false;
};

/// Checks the pacing targets on an active run and a returning run of 48 hours or more,
/// played with the same kit setting.
std::vector<PacingCheck> CheckPacing(const EconomyRun& active, const EconomyRun& returning);

/// The median of `values` (0 for none).
double Median(std::vector<double> values);

}  // namespace bd
