#pragma once

#include <array>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlApi.h"
#include "engine/render/GlDataTexture.h"
#include "engine/render/GlProgram.h"

namespace bd {

struct RenderStats;

/// What the quad shader draws inside a quad.
enum class QuadShape {
  RoundedRect = 0,  ///< params: y corner radius, z edge softness, w top-to-bottom shading; color2.x radial
                    ///< fill (<1 cuts), color2.y inset of the shape from the quad
  Glyph = 1,  ///< a distance-field glyph: params y extra softness, z outline width (baked px); color2 outline
  Coin = 2,   ///< a gold coin tinted by colour
  Glow = 3,   ///< a soft round spark
  Icon = 4,   ///< a built-in icon (params.y: QuadIcon) in colour
};

/// The built-in icons an Image sprite name can ask for.
enum class QuadIcon {
  Circle = 0,
  ArrowLeft = 1,
  ArrowRight = 2,
  Lock = 3,
  Coin = 4,
  Car = 5,
  Ring = 6,
  ArrowDown = 7,
  ArrowUp = 8
};

/// A clip rect that lets everything through.
inline constexpr glm::vec4 kNoQuadClip{-1e30f, -1e30f, 1e30f, 1e30f};

/// One quad: a rectangle (x, y, width, height) either in pixels (screen quads) or in world
/// units on the camera's plane about `anchor` (billboards), plus what to draw in it. Colours
/// are straight RGBA 0..1. Screen quads draw only inside `clip` (pixels: min x, min y, max x,
/// max y); billboards ignore it.
struct QuadInstance {
  glm::vec4 anchor{0.0f};
  glm::vec4 rect{0.0f};
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
  glm::vec4 color{1.0f};
  glm::vec4 color2{1.0f};
  glm::vec4 params{0.0f};
  glm::vec4 clip = kNoQuadClip;
};

/// Draws lists of quads in order with one draw call per flush, blending with
/// premultiplied alpha. Needs a current GL 3.3 core or ES 3.0 context.
class GlQuadBatch {
 public:
  /// Builds the shader and buffers; the error is the shader log.
  static std::expected<std::unique_ptr<GlQuadBatch>, std::string> Create();
  ~GlQuadBatch();
  GlQuadBatch(const GlQuadBatch&) = delete;
  GlQuadBatch& operator=(const GlQuadBatch&) = delete;

  /// Quads waiting for the next flush, in drawing order.
  std::vector<QuadInstance>& Pending() { return pending; }
  /// Draws the pending quads as billboards facing the camera (depth tested, not written).
  void FlushWorld(const glm::mat4& viewProjection, const glm::vec3& right, const glm::vec3& up, GLuint font,
                  RenderStats& stats);
  /// Draws the pending quads over everything, their rects in pixels from the bottom-left.
  void FlushScreen(glm::vec2 screenSize, GLuint font, RenderStats& stats);

 private:
  GlQuadBatch() = default;
  void Flush(bool billboard, GLuint font, RenderStats& stats);

  GlProgram program;
  GLuint vao = 0;  // empty: everything is pulled from `quads`
  // The quads of each flush (a frame flushes twice: world, then screen), taken in turn, so that
  // no flush overwrites what a draw still waiting to be carried out reads.
  std::array<GlDataTexture, 4> quads;
  size_t quadTurn = 0;
  std::vector<QuadInstance> pending;
  GLint billboardAt = -1, viewProjectionAt = -1, rightAt = -1, upAt = -1, screenAt = -1, fontAt = -1;
};

}  // namespace bd
