/*
 * Stores an array of vec4 in the rows of a float texture, for shaders that fetch by index. The
 * constructor sets up the texture and leaves allocation and upload to `Replace`, which later
 * refills it and enlarges it when the data outgrows its rows. Moving hands over the name and the
 * row count together.
 */
#include "engine/render/GlDataTexture.h"

#include <algorithm>

namespace bd {

GlDataTexture::GlDataTexture(const glm::vec4* data, size_t count) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Float textures cannot be filtered in WebGL 2, and a texture whose filter wants mipmaps it
  // lacks reads as black: fetches only, no filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // `rows` is still 0 here, so this call allocates a store even when there is no data.
  Replace(data, count);
}

GlDataTexture::~GlDataTexture() { Release(); }

GlDataTexture& GlDataTexture::operator=(GlDataTexture&& other) noexcept {
  if (this != &other) {
    Release();
    texture = std::exchange(other.texture, 0);
    rows = std::exchange(other.rows, 0);
  }
  return *this;
}

void GlDataTexture::Release() {
  if (texture != 0) glDeleteTextures(1, &texture);
  texture = 0;
  rows = 0;
}

void GlDataTexture::Replace(const glm::vec4* data, size_t count) {
  glBindTexture(GL_TEXTURE_2D, texture);
  const auto width = static_cast<size_t>(kWidth);
  // Rounds up to whole rows: 1024 texels need one, 1025 need two, and none still get one.
  const int needed = std::max(1, static_cast<int>((count + width - 1) / width));
  if (needed > rows) {
    rows = std::max(needed + needed / 2, 1);  // room to grow before the next store
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, rows, 0, GL_RGBA, GL_FLOAT, nullptr);
  }
  if (data == nullptr || count == 0) return;
  // Uploaded in up to two parts, since a partly filled last row is no full rectangle: 2500 texels
  // are two full rows and 452 texels in the third. Reading a whole third row would run past the
  // end of `data`.
  const auto fullRows = static_cast<GLsizei>(count / width);
  if (fullRows > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, fullRows, GL_RGBA, GL_FLOAT, data);
  const auto rest = static_cast<GLsizei>(count % width);
  if (rest > 0)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, fullRows, rest, 1, GL_RGBA, GL_FLOAT,
                    data + static_cast<size_t>(fullRows) * width);
}

void GlDataTexture::Bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace bd
