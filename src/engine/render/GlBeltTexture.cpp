#include "engine/render/GlBeltTexture.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace bd {

// Rubber with two pale chevrons per repeat pointing the way the belt carries (+Z, down the
// texture), on a texture that tiles in both directions. 0.5 leaves the material colour as it is.
std::vector<uint8_t> GlBeltTexture::Pixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize;
      const float v = (static_cast<float>(y) + 0.5f) / kSize;
      const float phase = 2.0f * v + 0.7f * std::abs(u - 0.5f);
      const float stripe = phase - std::floor(phase);
      // Soft-edged band, a little lighter at its leading edge.
      const float band =
          glm::smoothstep(0.0f, 0.04f, stripe) * (1.0f - glm::smoothstep(0.20f, 0.24f, stripe));
      // Fine ribs across the belt, eight per repeat.
      const float rib = v * 16.0f - std::floor(v * 16.0f);
      const float ribShade = 0.035f * (glm::smoothstep(0.0f, 0.15f, rib) - glm::smoothstep(0.5f, 0.65f, rib));
      const float edge = 1.0f - glm::smoothstep(0.0f, 0.05f, std::min(u, 1.0f - u));
      glm::vec3 texel = glm::vec3(0.46f + ribShade);
      texel = glm::mix(texel, glm::vec3(0.98f, 0.95f, 0.86f), band * 0.95f);
      texel = glm::mix(texel, glm::vec3(0.30f), edge);
      const size_t at = static_cast<size_t>((y * kSize + x) * 4);
      for (int c = 0; c < 3; ++c)
        pixels[at + static_cast<size_t>(c)] =
            static_cast<uint8_t>(std::clamp(texel[c], 0.0f, 1.0f) * 255.0f + 0.5f);
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

std::vector<uint8_t> GlBeltTexture::HalfSize(const std::vector<uint8_t>& pixels, int size) {
  const int half = size / 2;
  std::vector<uint8_t> smaller(static_cast<size_t>(half * half * 4));
  auto at = [size](int x, int y, int c) { return static_cast<size_t>((y * size + x) * 4 + c); };
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x)
      for (int c = 0; c < 4; ++c) {
        const int sum = pixels[at(2 * x, 2 * y, c)] + pixels[at(2 * x + 1, 2 * y, c)] +
                        pixels[at(2 * x, 2 * y + 1, c)] + pixels[at(2 * x + 1, 2 * y + 1, c)];
        smaller[static_cast<size_t>((y * half + x) * 4 + c)] = static_cast<uint8_t>((sum + 2) / 4);
      }
  return smaller;
}

GlBeltTexture::GlBeltTexture() {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The smaller levels are averaged here, each texel of a level the mean of four of the one
  // above: glGenerateMipmap costs the software rasteriser a shader build of its own, most of
  // the renderer's start.
  std::vector<uint8_t> level = Pixels();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int size = kSize, mip = 0;; size /= 2, ++mip) {
    glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    if (size == 1) break;
    level = HalfSize(level, size);
  }
  // Trilinear only: anisotropic filtering stalls Mesa's software rasteriser for seconds on
  // pixels whose texture coordinates do not change.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

GlBeltTexture::~GlBeltTexture() { glDeleteTextures(1, &texture); }

}  // namespace bd
