#pragma once

#include <cstddef>
#include <utility>

#include <glm/vec4.hpp>

#include "engine/render/GlApi.h"

namespace bd {

/// A 2D RGBA32F texture used as an array of vec4 for data the vertex shader pulls by index:
/// texel i sits at (i % kWidth, i / kWidth), and shaders read it with `FetchTexel(data, i)`
/// (from the vertex prelude of `GlProgram`). Both GL 3.3 and WebGL 2 have this, unlike
/// buffer textures. Owns the GL name; move-only; needs the context current.
class GlDataTexture {
 public:
  /// Texels per row; the shaders' fetch splits an index with `& 1023` and `>> 10`.
  static constexpr int kWidth = 1024;

  GlDataTexture() = default;
  /// A texture holding the `count` texels at `data` (may be null with count 0).
  GlDataTexture(const glm::vec4* data, size_t count);
  ~GlDataTexture();
  GlDataTexture(GlDataTexture&& other) noexcept
      : texture(std::exchange(other.texture, 0)), rows(std::exchange(other.rows, 0)) {}
  GlDataTexture& operator=(GlDataTexture&& other) noexcept;
  GlDataTexture(const GlDataTexture&) = delete;
  GlDataTexture& operator=(const GlDataTexture&) = delete;

  /// Replaces the first `count` texels. The store is kept and only grows: a fresh store for
  /// every upload piles up in some drivers (Mesa's software renderer held over 100 MB of
  /// them after a minute of play). Leaves the texture bound to the active texture unit.
  void Replace(const glm::vec4* data, size_t count);
  /// Binds the texture to texture unit `unit`.
  void Bind(int unit) const;

 private:
  void Release();
  GLuint texture = 0;
  int rows = 0;  // rows of the current store
};

}  // namespace bd
