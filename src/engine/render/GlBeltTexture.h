#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/GlApi.h"

namespace bd {

/// The belts' rubber: a tiling texture of pale chevrons pointing the way the belt carries
/// (+Z, down the texture) and fine ribs across it, mipmapped. 0.5 grey leaves the material's
/// colour as it is. Owns the GL name; needs the context current.
class GlBeltTexture {
 public:
  static constexpr int kSize = 128;

  GlBeltTexture();
  ~GlBeltTexture();
  GlBeltTexture(const GlBeltTexture&) = delete;
  GlBeltTexture& operator=(const GlBeltTexture&) = delete;

  /// The RGBA pixels, rows from the top, kSize x kSize.
  static std::vector<uint8_t> Pixels();
  /// The next smaller mipmap level of the `size` x `size` RGBA `pixels`: each texel the mean
  /// of the four above it.
  static std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& pixels, int size);
  GLuint Texture() const { return texture; }

 private:
  GLuint texture = 0;
};

}  // namespace bd
