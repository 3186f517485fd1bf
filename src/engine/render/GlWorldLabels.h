#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlFont.h"
#include "engine/render/GlQuadBatch.h"

namespace bd {

class WorldText;

/// This frame's world labels, turned into billboard quads so that a crowd of them stays
/// legible: each label is outlined by a dark rim of a fixed width on screen, a label that
/// nearer ones already cover is faded, labels fade out as they shrink into the distance and
/// are not drawn once they are too small to read (which also keeps a crowd cheap).
class GlWorldLabels {
 public:
  /// Glyphs this many pixels tall or less are not drawn; up to kFullPixels they fade in.
  static constexpr float kMinPixels = 5.0f;
  static constexpr float kFullPixels = 9.0f;
  /// What is left of a label's alpha where nearer labels cover it.
  static constexpr float kCoveredAlpha = 0.3f;
  /// The dark rim around glyphs and icons, in screen pixels.
  static constexpr float kOutlinePixels = 1.8f;

  /// Forgets last frame's labels (keeps the storage).
  void Clear() { labels.clear(); }
  /// A label at world `position`, glyphs `size` world units tall, `depth` in front of the
  /// camera, `pixels` tall on screen. Labels below kMinPixels are dropped here.
  void Add(const WorldText& text, glm::vec3 position, float size, float depth, float pixels);
  bool Empty() const { return labels.empty(); }
  /// Appends the labels' quads to `out`, far ones first so near ones draw over them.
  /// `screen` is the framebuffer size in pixels.
  void Append(GlFont& font, const glm::mat4& viewProjection, glm::vec2 screen,
              std::vector<QuadInstance>& out);

 private:
  struct Label {
    const WorldText* text;
    glm::vec3 position;
    float size;
    float depth;
    float pixels;
  };
  struct Run {  // one label's quads in `scratch`
    size_t first;
    size_t count;
  };
  // The share of the cells under the pixel rect [min, max) already taken, then takes them.
  float Cover(glm::vec2 min, glm::vec2 max);

  std::vector<Label> labels;
  TextLayout layout;
  std::vector<QuadInstance> scratch;
  std::vector<Run> runs;
  // Which screen cells nearer labels cover, kCell pixels square.
  static constexpr int kCell = 8;
  glm::ivec2 cellCount{0};
  std::vector<uint8_t> taken;
};

}  // namespace bd
