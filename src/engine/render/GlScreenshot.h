#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

namespace bd {

/// Reading the drawn picture back and saving it.
class GlScreenshot {
 public:
  /// The default framebuffer's pixels, RGBA 8 bits each, rows from the top of the picture.
  static std::vector<uint8_t> ReadFramebuffer(glm::ivec2 size);
  /// Writes RGBA pixels (rows from the top) as an RGB PNG, creating parent folders; false
  /// with a "RENDER: ..." log line when the folder or file cannot be written.
  static bool WritePng(const std::filesystem::path& file, glm::ivec2 size,
                       const std::vector<uint8_t>& pixels);
};

}  // namespace bd
