#pragma once

#include <cstddef>
#include <utility>

#include <epoxy/gl.h>

namespace bd {

/// A GL buffer seen by shaders as a buffer texture (texelFetch on a samplerBuffer), for data
/// the vertex shader pulls by index. Owns both GL names; move-only; needs the context current.
class GlBufferTexture {
 public:
  GlBufferTexture() = default;
  /// A buffer of `bytes` from `data` (may be null), read as texels of `format` (GL_RGBA32F, GL_R32I, ...).
  GlBufferTexture(GLenum format, const void* data, size_t bytes);
  ~GlBufferTexture();
  GlBufferTexture(GlBufferTexture&& other) noexcept
      : buffer(std::exchange(other.buffer, 0)),
        texture(std::exchange(other.texture, 0)),
        capacity(std::exchange(other.capacity, 0)) {}
  GlBufferTexture& operator=(GlBufferTexture&& other) noexcept;
  GlBufferTexture(const GlBufferTexture&) = delete;
  GlBufferTexture& operator=(const GlBufferTexture&) = delete;

  /// Replaces the contents. The store is kept and only grows: a fresh store for every
  /// upload piles up in some drivers (Mesa's software renderer held over 100 MB of them
  /// after a minute of play).
  void Replace(const void* data, size_t bytes);
  /// Binds the texture to texture unit `unit`.
  void Bind(int unit) const;

 private:
  void Release();
  GLuint buffer = 0;
  GLuint texture = 0;
  size_t capacity = 0;  // bytes of the current store
};

}  // namespace bd
