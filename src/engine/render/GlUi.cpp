/*
 * Turns the object tree under a canvas into a flat list of quads in screen pixels. AddCanvas
 * starts the walk and AddObject recurses through the transforms, handing down alpha, scale, canvas
 * size and clip. For a visible object it appends image, slider and text quads to the shared list
 * `out`, then ClipFrom trims what was just added. Order in the list is paint order: an object's
 * quads come before its children's, and shadows before the faces they belong to. Layout rects are
 * in canvas units, become pixels when multiplied by the scale, and have y growing upwards.
 */
#include "engine/render/GlUi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Slider.h"

namespace bd {
namespace {

// Objects, images and text at or below this alpha count as invisible and add no quads.
constexpr float kMinAlpha = 0.002f;
// Corner radius of panels and buttons: a share of the short side, capped in canvas units.
constexpr float kCornerShare = 0.22f;
constexpr float kMaxCorner = 40.0f;
constexpr glm::vec4 kSliderFill{0.42f, 0.86f, 0.26f, 1.0f};

struct SpriteIcon {
  const char* name;
  QuadIcon icon;
};
// Sprite names drawn by built-in icons; any other name draws the image's plain panel.
constexpr std::array<SpriteIcon, 10> kSpriteIcons = {{{"circle", QuadIcon::Circle},
                                                      {"ring", QuadIcon::Ring},
                                                      {"arrow_down", QuadIcon::ArrowDown},
                                                      {"arrow_up", QuadIcon::ArrowUp},
                                                      {"arrow_left", QuadIcon::ArrowLeft},
                                                      {"arrow_right", QuadIcon::ArrowRight},
                                                      {"lock", QuadIcon::Lock},
                                                      {"coin", QuadIcon::Coin},
                                                      {"left", QuadIcon::ArrowLeft},
                                                      {"right", QuadIcon::ArrowRight}}};

// Matching ignores case. When nothing matches, `icon` is left untouched and the caller draws a
// panel instead. "car_buggy" matches the car rule, "cart" does not.
bool IconFor(std::string_view sprite, QuadIcon& icon) {
  std::string lower(sprite);
  // std::tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Every car picture ("car", "car_buggy"...) draws the toy car icon in the image's colour.
  if (lower == "car" || lower.starts_with("car_")) {
    icon = QuadIcon::Car;
    return true;
  }
  for (const SpriteIcon& entry : kSpriteIcons)
    if (lower == entry.name) {
      icon = entry.icon;
      return true;
    }
  return false;
}

// Takes two corners and stores position plus size. The slots must agree with what
// GlScreenOccluders::Collect reads: radius in params.y, softness in params.z, inset in color2.y.
// The 1 in color2.x means a full radial fill, which AddImage may lower afterwards.
QuadInstance Panel(glm::vec2 min, glm::vec2 max, glm::vec4 color, float radius, float softness = 0.0f,
                   float inset = 0.0f, float shade = 0.0f) {
  QuadInstance quad;
  quad.rect = glm::vec4(min, max - min);
  quad.color = color;
  quad.color2 = glm::vec4(1.0f, inset, 0.0f, 0.0f);
  quad.params = glm::vec4(static_cast<float>(QuadShape::RoundedRect), radius, softness, shade);
  return quad;
}

// The weights add up to 1, so white gives 1 and black gives 0.
float Luminance(glm::vec3 rgb) { return glm::dot(rgb, glm::vec3(0.299f, 0.587f, 0.114f)); }

}  // namespace

// Glyph positions arrive in the font's bake units relative to the block's top left, and `scale`
// brings them to pixels. Each quad is a copy of `style` with its own place and texture area, so
// AddText can run the same layout twice, once for the shadow and once for the letters.
void GlUi::AppendGlyphs(const TextLayout& layout, glm::vec2 origin, float scale, float boxWidth, float alignX,
                        const QuadInstance& style, glm::vec4 anchor, std::vector<QuadInstance>& out) {
  for (const PlacedGlyph& glyph : layout.glyphs) {
    const float lineWidth = layout.lineWidths[static_cast<size_t>(glyph.line)] * scale;
    // Each line is aligned by itself: a 120 pixel line in a 200 pixel box moves right by 40 when
    // alignX is 0.5. A line wider than the box gets a negative shift and sticks out on both sides.
    const glm::vec2 at = origin + glm::vec2((boxWidth - lineWidth) * alignX, 0.0f);
    QuadInstance quad = style;
    quad.anchor = anchor;
    quad.rect = glm::vec4(at + glyph.min * scale, (glyph.max - glyph.min) * scale);
    quad.uv = glm::vec4(glyph.uvMin, glyph.uvMax);
    out.push_back(quad);
  }
}

// The root starts with full alpha and no clip, whatever lies above the canvas in the scene.
void GlUi::AddCanvas(const Canvas& canvas) {
  const GameObject& root = canvas.GetGameObject();
  AddObject(root, 1.0f, canvas.ScaleFactor(), canvas.CanvasSize(), kNoQuadClip);
}

// Compacts the quads from `first` on in place; earlier ones belong to other objects and stay as
// they are. Quads wholly outside the clip are dropped, the rest carry it along. The clip holds two
// corners, while a quad's rect holds a corner and a size.
void GlUi::ClipFrom(size_t first, glm::vec4 clip) {
  size_t kept = first;
  for (size_t i = first; i < out.size(); ++i) {
    const glm::vec4& r = out[i].rect;
    if (r.x > clip.z || r.y > clip.w || r.x + r.z < clip.x || r.y + r.w < clip.y) continue;
    out[kept] = out[i];
    out[kept].clip = clip;
    ++kept;
  }
  out.resize(kept);
}

void GlUi::AddObject(const GameObject& object, float parentAlpha, float scale, glm::vec2 canvasSize,
                     glm::vec4 clip) {
  // Returning here skips the whole subtree, not just this object.
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  // Canvas groups multiply down the tree; one that ignores its parents starts afresh.
  float own = 1.0f;
  bool restart = false;
  for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
    if (!group->IsEnabled()) continue;
    // The finite test comes first because std::clamp would let a NaN through and spoil the alpha
    // of everything below.
    own *= std::isfinite(group->alpha) ? std::clamp(group->alpha, 0.0f, 1.0f) : 1.0f;
    restart = restart || group->ignoreParentGroups;
  }
  // A parent alpha of 0.5 and an own alpha of 0.4 give 0.2, or 0.4 when a group here ignores its
  // parents.
  const float alpha = (restart ? 1.0f : parentAlpha) * own;
  // A nested canvas changes the units for itself and its subtree. The clip needs no conversion, as
  // it is already in pixels.
  if (const Canvas* nested = object.GetComponent<Canvas>(); nested != nullptr && nested->IsEnabled()) {
    scale = nested->ScaleFactor();
    canvasSize = nested->CanvasSize();
  }

  // A mask clips what lies below it (not its own image) to the overlap with any mask above.
  glm::vec4 childClip = clip;
  for (const RectMask2D* mask : object.GetComponents<RectMask2D>())
    if (const RectTransform* rect = mask->ClipRect()) {
      // Several masks on one object narrow the clip in turn. A clip from (0, 0) to (400, 300) and
      // a mask from (100, 50) to (500, 200) leave (100, 50) to (400, 200).
      const Rect drawn = rect->GetDrawnRect();
      childClip = glm::vec4(glm::max(glm::vec2(childClip), drawn.min * scale),
                            glm::min(glm::vec2(childClip.z, childClip.w), drawn.max * scale));
    }

  // A hidden object draws nothing itself, but a child whose group ignores its parents may.
  if (alpha > kMinAlpha) {
    // Remembers where this object's quads begin, so that ClipFrom touches no others. The slider
    // fill follows the image and the text follows both, which puts a label on top.
    const size_t first = out.size();
    AddImage(object, alpha, scale, canvasSize);
    AddSliderFill(object, alpha, scale);
    if (const Text* text = object.GetComponent<Text>(); text != nullptr && text->IsEnabled())
      AddText(object, *text, alpha, scale);
    if (clip != kNoQuadClip) ClipFrom(first, clip);
  }
  if (childClip.x >= childClip.z || childClip.y >= childClip.w) return;  // nothing below can show
  for (const Transform* child : object.GetTransform().Children())
    AddObject(child->Owner(), alpha, scale, canvasSize, childClip);
}

// Settles the button state first, then draws either an icon or a panel. An icon returns early, so
// fill modes, shadows and the button lip apply to panels only.
void GlUi::AddImage(const GameObject& object, float alpha, float scale, glm::vec2 canvasSize) {
  const Image* image = object.GetComponent<Image>();
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (image == nullptr || !image->IsEnabled() || rect == nullptr) return;
  const Rect layout = rect->GetDrawnRect();
  glm::vec2 min = layout.min * scale, max = layout.max * scale;
  glm::vec4 color = image->color;
  color.a *= alpha;

  const Button* button = object.GetComponent<Button>();
  const bool isButton = button != nullptr && button->IsEnabled();
  const ButtonState state = isButton ? button->State() : ButtonState::Normal;
  if (state == ButtonState::Pressed) {
    // Pressed: darker and pushed in a little.
    const glm::vec2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f * 0.95f;
    // The face shrinks to 95% about its centre, so a 200 pixel wide button loses 5 pixels on each
    // side.
    min = centre - half;
    max = centre + half;
    color = glm::vec4(glm::vec3(color) * 0.8f, color.a);
  } else if (state == ButtonState::Disabled) {
    // Brightness from 0 to 1 is squeezed into 0.3 to 0.85, so a disabled button turns neither
    // black nor white.
    const float grey = Luminance(glm::vec3(color)) * 0.55f + 0.3f;
    color = glm::vec4(glm::mix(glm::vec3(color), glm::vec3(grey), 0.8f), color.a * 0.9f);
  }
  // Tested after the state change, because disabling lowers the alpha.
  if (color.a <= kMinAlpha) return;
  glm::vec2 size = max - min;
  if (size.x <= 0.0f || size.y <= 0.0f) return;

  QuadIcon icon{};
  if (!image->sprite.empty() && IconFor(image->sprite, icon)) {
    // Icons keep their proportions, centred in the rect.
    const float side = std::min(size.x, size.y);
    const glm::vec2 centre = (min + max) * 0.5f;
    QuadInstance quad;
    quad.rect = glm::vec4(centre - side * 0.5f, side, side);
    quad.color = color;
    quad.params = glm::vec4(static_cast<float>(QuadShape::Icon), static_cast<float>(icon), 0.0f, 0.0f);
    // The halo goes in before the icon and 4% of its side lower, so it shows around and below it.
    if (icon != QuadIcon::Coin) {
      // A soft dark halo keeps light icons readable over the world.
      QuadInstance halo = quad;
      halo.rect += glm::vec4(0.0f, -side * 0.04f, 0.0f, 0.0f);
      halo.color = glm::vec4(0.0f, 0.0f, 0.0f, 0.28f * color.a);
      out.push_back(halo);
    }
    out.push_back(quad);
    return;
  }

  float fillRadial = 1.0f;
  // Horizontal and vertical fills cut the rect itself, from the left or the bottom: 200 pixels at
  // 0.25 become 50. Corners and shadow then follow the shortened panel. A radial fill keeps the
  // rect and passes its share on in the quad.
  switch (image->fill) {
    case ImageFill::Horizontal:
      max.x = min.x + size.x * image->FillAmount();
      break;
    case ImageFill::Vertical:
      max.y = min.y + size.y * image->FillAmount();
      break;
    case ImageFill::Radial:
      fillRadial = image->FillAmount();
      break;
    case ImageFill::None:
      break;
  }
  size = max - min;
  if (size.x <= 0.0f || size.y <= 0.0f || fillRadial <= 0.0f) return;

  // Judged on the layout rect, before any fill or press shrinks it, with 2% of slack. Such a
  // backdrop gets square corners, no shadow and no shading.
  const bool fullScreen = layout.Width() >= canvasSize.x * 0.98f && layout.Height() >= canvasSize.y * 0.98f;
  const float shortSide = std::min(size.x, size.y);
  // At scale 1 a short side of 100 gives a radius of 22, while one of 300 would give 66 and is
  // capped at 40.
  float radius = std::min(shortSide * kCornerShare, kMaxCorner * scale);
  if (object.GetComponent<Slider>() != nullptr) radius = size.y * 0.5f;  // a pill-shaped track
  if (fullScreen) radius = 0.0f;

  // Faint or tiny panels get no shadow or lip.
  if (!fullScreen && color.a > 0.5f && shortSide > 6.0f) {
    const float shadowAlpha = 0.22f * color.a;
    if (isButton) {
      // A raised button: a darker lip under the face that the press pushes the face into.
      const float lip =
          std::min(size.y * 0.09f, 14.0f * scale) * (state == ButtonState::Pressed ? 0.4f : 1.0f);
      // At scale 1 a 100 pixel high face has a 9 pixel lip. Pressed, its height is already 95, and
      // the lip drops to about 3.4.
      const glm::vec2 down(0.0f, lip);
      const float soft = std::min(shortSide * 0.12f, 16.0f * scale);
      // The rect grows by `soft` on each side and the inset takes the same length back, which
      // leaves room for the blurred edge.
      out.push_back(Panel(min - down - soft, max - down + soft, glm::vec4(0, 0, 0, shadowAlpha),
                          radius + soft, soft * 2.0f, soft));
      // Same size as the face but lower, so once the face is drawn over it just the bottom strip
      // remains visible.
      out.push_back(Panel(min - down, max - down, glm::vec4(glm::vec3(color) * 0.62f, color.a), radius));
    } else {
      const float drop = std::min(size.y * 0.05f, 8.0f * scale);
      const float soft = std::min(shortSide * 0.10f, 14.0f * scale);
      out.push_back(Panel(min - glm::vec2(0.0f, drop) - soft, max - glm::vec2(0.0f, drop) + soft,
                          glm::vec4(0, 0, 0, shadowAlpha * 0.8f), radius + soft, soft * 2.0f, soft));
    }
  }
  QuadInstance face = Panel(min, max, color, radius, 0.0f, 0.0f, fullScreen ? 0.0f : 0.14f);
  // A partial radial fill also keeps the quad out of GlScreenOccluders::Collect, which skips
  // values under 0.999; the unfilled part does not hide the scene.
  face.color2.x = fillRadial;
  out.push_back(face);
}

void GlUi::AddSliderFill(const GameObject& object, float alpha, float scale) {
  // A slider with its own fill widget draws through that widget; without one the track
  // gets a groove and a fill of its own.
  const Slider* slider = object.GetComponent<Slider>();
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (slider == nullptr || !slider->IsEnabled() || rect == nullptr || slider->fillRect) return;
  const Rect layout = rect->GetDrawnRect();
  const glm::vec2 min = layout.min * scale, max = layout.max * scale;
  const glm::vec2 size = max - min;
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  // A 40 pixel high track at scale 1 has an inset of 6.4, leaving a groove 27.2 high.
  const float inset = std::min(size.y * 0.16f, 8.0f * scale);
  const glm::vec2 innerMin = min + inset, innerMax = max - inset;
  const float innerHeight = innerMax.y - innerMin.y;
  if (innerHeight <= 0.0f || innerMax.x <= innerMin.x) return;
  out.push_back(Panel(innerMin, innerMax, glm::vec4(0.05f, 0.07f, 0.15f, 0.55f * alpha), innerHeight * 0.5f));
  const float value = std::clamp(slider->NormalizedValue(), 0.0f, 1.0f);
  // At zero just the groove is drawn; the minimum width below would otherwise show progress.
  if (value <= 0.0f) return;
  // Never narrower than its own height, so a little progress still reads as a pill.
  const float width = std::max((innerMax.x - innerMin.x) * value, innerHeight);
  glm::vec4 fill = kSliderFill;
  fill.a *= alpha;
  // The right end is held to the groove's, since the minimum width can exceed a groove that is
  // narrower than it is high.
  out.push_back(Panel(innerMin, glm::vec2(std::min(innerMin.x + width, innerMax.x), innerMax.y), fill,
                      innerHeight * 0.5f, 0.0f, 0.0f, 0.35f));
}

// Lays the text out in the font's bake units, finds the top of the block from the alignment, then
// appends every glyph twice: first as shadow or edge, then as the letter itself.
void GlUi::AddText(const GameObject& object, const Text& text, float alpha, float scale) {
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (font == nullptr || rect == nullptr || text.text.empty()) return;
  const float pixels = text.fontSize * scale;
  glm::vec4 color = text.color;
  color.a *= alpha;
  // Written as a negated comparison so that a NaN size is rejected too.
  if (!(pixels >= 1.0f) || color.a <= kMinAlpha) return;
  const float s = pixels / GlFont::kBakeSize;
  const Rect layoutRect = rect->GetDrawnRect();
  const glm::vec2 min = layoutRect.min * scale, max = layoutRect.max * scale;
  const float boxWidth = max.x - min.x;
  // The box width is divided by `s` because Layout works at bake size: with s at 0.5, a 300 pixel
  // box is 600 units wide.
  font->Layout(text.text, boxWidth > 0.0f ? boxWidth / s : 0.0f, layout);

  // Centre is the default, so the cases below set just the axis that differs from it.
  float alignX = 0.5f, alignY = 0.5f;  // 0 = left / bottom, 1 = right / top
  switch (text.alignment) {
    case TextAlignment::TopLeft:
      alignX = 0.0f;
      alignY = 1.0f;
      break;
    case TextAlignment::Top:
      alignY = 1.0f;
      break;
    case TextAlignment::TopRight:
      alignX = 1.0f;
      alignY = 1.0f;
      break;
    case TextAlignment::Left:
      alignX = 0.0f;
      break;
    case TextAlignment::Center:
      break;
    case TextAlignment::Right:
      alignX = 1.0f;
      break;
    case TextAlignment::BottomLeft:
      alignX = 0.0f;
      alignY = 0.0f;
      break;
    case TextAlignment::Bottom:
      alignY = 0.0f;
      break;
    case TextAlignment::BottomRight:
      alignX = 1.0f;
      alignY = 0.0f;
      break;
  }
  const float blockHeight = layout.Height() * s;
  const float boxHeight = max.y - min.y;
  // The block's top: the line box's descent makes centred digits sit high, so nudge down a little.
  const float top =
      min.y + blockHeight + (boxHeight - blockHeight) * alignY - (alignY == 0.5f ? pixels * 0.04f : 0.0f);
  // With a box from 0 to 100, a block 40 high and 40 pixel text, top alignment gives 100, bottom
  // gives 40, and centre gives 70 less the 1.6 nudge.
  const glm::vec2 origin(min.x, top);

  QuadInstance style;
  style.params = glm::vec4(static_cast<float>(QuadShape::Glyph), 0.0f, 0.0f, 0.0f);
  // Alpha plays no part here: white counts as light, a mid grey of 0.5 as dark.
  const bool light = Luminance(glm::vec3(color)) > 0.55f;
  if (light) {
    // Light text gets a dark rim and a soft drop shadow so it reads over the sky and the world.
    QuadInstance shadow = style;
    shadow.color = shadow.color2 = glm::vec4(0.0f, 0.02f, 0.08f, 0.38f * color.a);
    shadow.params.y = 2.0f;
    shadow.params.z = 2.5f;
    // The offset is negative because y grows upwards: 40 pixel text drops its shadow by 2.8
    // pixels, and small text by at least one.
    AppendGlyphs(layout, origin + glm::vec2(0.0f, -std::max(1.0f, pixels * 0.07f)), s, boxWidth, alignX,
                 shadow, glm::vec4(0.0f), out);
    style.color2 = glm::vec4(0.05f, 0.06f, 0.16f, 0.55f * color.a);
    style.params.z = 2.0f;
  } else {
    // Dark text gets a faint light edge below it, as if pressed into the panel.
    QuadInstance shadow = style;
    shadow.color = shadow.color2 = glm::vec4(1.0f, 1.0f, 1.0f, 0.28f * color.a);
    shadow.params.y = 1.0f;
    AppendGlyphs(layout, origin + glm::vec2(0.0f, -std::max(1.0f, pixels * 0.05f)), s, boxWidth, alignX,
                 shadow, glm::vec4(0.0f), out);
    // The second colour matches the first, so dark letters get no contrasting rim.
    style.color2 = color;
  }
  style.color = color;
  // Comes last so that the letters lie over their shadow.
  AppendGlyphs(layout, origin, s, boxWidth, alignX, style, glm::vec4(0.0f), out);
}

}  // namespace bd
