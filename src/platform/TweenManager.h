#pragma once

namespace bd {

/// Placeholder until the tween engine lands.
class TweenManager {
 public:
  void Advance(float /*scaledSeconds*/) {}
  void AdvanceFixed(float /*step*/) {}
};

}  // namespace bd
