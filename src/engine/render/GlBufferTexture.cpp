/*
 * Holds a GL buffer and the buffer texture through which shaders read it. The constructor makes
 * and joins both, `Replace` refills the buffer, and `Bind` selects the texture for drawing. Moving
 * hands over both names and leaves zeros behind, which `Release` skips.
 */
#include "engine/render/GlBufferTexture.h"

#include <algorithm>

namespace bd {
namespace {

// Zero-sized stores are not portable: keep at least one texel's worth.
constexpr size_t kMinBytes = 16;

}  // namespace

GlBufferTexture::GlBufferTexture(GLenum format, const void* data, size_t bytes) {
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_TEXTURE_BUFFER, buffer);
  capacity = std::max(bytes, kMinBytes);
  // Allocated empty and filled separately, because the store may be larger than the data: 4 bytes
  // of data get a 16-byte store, and passing `data` here would read past its end.
  glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STATIC_DRAW);
  if (data != nullptr && bytes > 0)
    glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_BUFFER, texture);
  // The texture refers to the buffer object itself, so `Replace` can give the buffer a new store
  // without attaching it again.
  glTexBuffer(GL_TEXTURE_BUFFER, format, buffer);
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

GlBufferTexture::~GlBufferTexture() { Release(); }

GlBufferTexture& GlBufferTexture::operator=(GlBufferTexture&& other) noexcept {
  if (this != &other) {
    Release();
    buffer = std::exchange(other.buffer, 0);
    texture = std::exchange(other.texture, 0);
    capacity = std::exchange(other.capacity, 0);
  }
  return *this;
}

void GlBufferTexture::Release() {
  if (texture != 0) glDeleteTextures(1, &texture);
  if (buffer != 0) glDeleteBuffers(1, &buffer);
  texture = buffer = 0;
  capacity = 0;
}

void GlBufferTexture::Replace(const void* data, size_t bytes) {
  glBindBuffer(GL_TEXTURE_BUFFER, buffer);
  if (bytes > capacity) {
    // An upload of 1000 bytes that does not fit gets a store of 1500.
    capacity = std::max(bytes + bytes / 2, kMinBytes);  // room to grow before the next store
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (data != nullptr && bytes > 0)
    glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

void GlBufferTexture::Bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_BUFFER, texture);
}

}  // namespace bd
