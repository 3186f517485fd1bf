/*
 * Gathers the frame's labels, then turns them into quads in one pass over the list sorted nearest
 * first. Each label is measured against a coarse screen grid marked by the labels before it, which
 * sets how far it fades, and its quads go into a scratch buffer as one run. Fading needs
 * near-to-far order but drawing needs far-to-near, so the runs are copied out in reverse at the
 * end. Labels hold pointers to their WorldText, which is read again in Append, so the texts must
 * live until then.
 */
#include "engine/render/GlWorldLabels.h"

#include <algorithm>

#include "engine/render/GlUi.h"
#include "engine/render/WorldText.h"

namespace bd {
namespace {

constexpr float kMinAlpha = 0.002f;
constexpr glm::vec4 kOutlineColor{0.10f, 0.06f, 0.02f, 0.95f};
constexpr glm::vec4 kCoinColor{1.0f, 0.80f, 0.22f, 1.0f};
// The distance field reaches about 8 baked pixels out from a glyph's edge.
constexpr float kMaxOutlineBaked = 7.0f;
// The icon: as tall as this share of the line, this share of the line away from the text.
constexpr float kIconHeight = 0.78f;
constexpr float kIconGap = 0.14f;

}  // namespace

void GlWorldLabels::Add(const WorldText& text, glm::vec3 position, float size, float depth, float pixels) {
  // The negated comparison also drops a NaN height. Whatever passes is taller than kMinPixels, so
  // the later division by label.pixels never meets zero.
  if (!(pixels > kMinPixels) || text.color.a <= kMinAlpha) return;
  labels.push_back({&text, position, size, depth, pixels});
}

// Counts whole cells: with 8-pixel cells, x from 10 to 30 touches columns 1 to 3. Clamping keeps
// every index inside the grid, so a rect off the screen counts against the border cells.
float GlWorldLabels::Cover(glm::vec2 min, glm::vec2 max) {
  const glm::ivec2 from =
      glm::clamp(glm::ivec2(glm::floor(min / static_cast<float>(kCell))), glm::ivec2(0), cellCount - 1);
  const glm::ivec2 to =
      glm::clamp(glm::ivec2(glm::floor(max / static_cast<float>(kCell))), glm::ivec2(0), cellCount - 1);
  int cells = 0, covered = 0;
  for (int y = from.y; y <= to.y; ++y)
    for (int x = from.x; x <= to.x; ++x) {
      uint8_t& cell = taken[static_cast<size_t>(y * cellCount.x + x)];
      ++cells;
      covered += cell;
      cell = 1;
    }
  return cells > 0 ? static_cast<float>(covered) / static_cast<float>(cells) : 0.0f;
}

void GlWorldLabels::Append(GlFont& font, const glm::mat4& viewProjection, glm::vec2 screen,
                           std::vector<QuadInstance>& out) {
  if (labels.empty()) return;
  // Rounding up keeps the partial cell at the edge, so 1001 pixels need 126 columns. At least one
  // cell per axis keeps the upper clamp bound in Cover from going negative.
  cellCount = glm::max(glm::ivec2(glm::ceil(screen / static_cast<float>(kCell))), glm::ivec2(1));
  taken.assign(static_cast<size_t>(cellCount.x * cellCount.y), 0);
  scratch.clear();
  runs.clear();
  // Near labels claim the screen first; the ones behind them find it taken.
  std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.depth < b.depth; });
  for (const Label& label : labels) {
    const WorldText& text = *label.text;
    font.Layout(text.text, 0.0f, layout);
    // World units per baked pixel; the layout is measured in baked pixels, the quads in world
    // units around the anchor.
    const float s = label.size / GlFont::kBakeSize;
    const float textWidth = layout.Width() * s;
    const float line = layout.lineHeight * s;
    const bool coin = text.icon == WorldTextIcon::Coin;
    const float icon = coin ? line * kIconHeight : 0.0f;
    const float lead = coin ? icon + line * kIconGap : 0.0f;
    const float width = lead + textWidth;
    const float height = layout.Height() * s;

    const glm::vec4 clip = viewProjection * glm::vec4(label.position, 1.0f);
    // At or behind the camera plane the divide by w would fail or mirror the point. Skipping here
    // also leaves the grid unmarked.
    if (!(clip.w > 0.0f)) continue;
    const glm::vec2 centre = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * screen;
    const float perUnit = label.pixels / label.size;  // screen pixels per world unit at the label
    const glm::vec2 half = glm::vec2(width, height) * perUnit * 0.5f;
    // Runs before the alpha test, so a label that ends up too faint to draw still takes its cells.
    const float covered = Cover(centre - half, centre + half);
    float alpha = glm::smoothstep(kMinPixels, kFullPixels, label.pixels);
    // Up to 15% covered costs nothing; from 60% on, alpha is multiplied by 0.3. A label 7 pixels
    // tall starts at 0.5, so well covered it ends at 0.15 before its own alpha.
    alpha *= glm::mix(1.0f, kCoveredAlpha, glm::smoothstep(0.15f, 0.6f, covered));
    alpha *= text.color.a;
    if (alpha <= kMinAlpha) continue;

    const size_t first = scratch.size();
    const glm::vec4 anchor(label.position, 1.0f);
    // Converts the rim from screen to baked pixels: at 18 pixels tall, 1.8 pixels is a tenth of
    // kBakeSize, before the clamp.
    const float outline =
        std::clamp(kOutlinePixels * GlFont::kBakeSize / label.pixels, 1.0f, kMaxOutlineBaked);
    const glm::vec4 rim(glm::vec3(kOutlineColor), kOutlineColor.a * alpha);
    if (coin) {
      // A flat coin facing the camera on a dark disc as wide as the text's rim.
      const float rimWidth = outline * s;
      QuadInstance disc;
      disc.anchor = anchor;
      disc.rect = glm::vec4(-width * 0.5f - rimWidth, -icon * 0.5f - rimWidth, icon + 2.0f * rimWidth,
                            icon + 2.0f * rimWidth);
      disc.color = rim;
      disc.params =
          glm::vec4(static_cast<float>(QuadShape::Icon), static_cast<float>(QuadIcon::Circle), 0.0f, 0.0f);
      scratch.push_back(disc);
      // Pushed after the disc so that it draws over it; the order within a run is kept when runs
      // are reversed.
      QuadInstance face = disc;
      face.rect = glm::vec4(-width * 0.5f, -icon * 0.5f, icon, icon);
      face.color = glm::vec4(glm::vec3(kCoinColor), alpha);
      face.params = glm::vec4(static_cast<float>(QuadShape::Coin), 0.0f, 0.0f, 0.0f);
      scratch.push_back(face);
    }
    QuadInstance style;
    style.params = glm::vec4(static_cast<float>(QuadShape::Glyph), 0.0f, outline, 0.0f);
    style.color = glm::vec4(glm::vec3(text.color), alpha);
    style.color2 = rim;
    const glm::vec2 origin(-width * 0.5f + lead, height * 0.5f);
    GlUi::AppendGlyphs(layout, origin, s, textWidth, 0.5f, style, anchor, scratch);
    // Stored as indices because scratch may reallocate while later labels are added.
    runs.push_back({first, scratch.size() - first});
  }
  for (auto run = runs.rbegin(); run != runs.rend(); ++run)
    out.insert(out.end(), scratch.begin() + static_cast<std::ptrdiff_t>(run->first),
               scratch.begin() + static_cast<std::ptrdiff_t>(run->first + run->count));
}

}  // namespace bd
