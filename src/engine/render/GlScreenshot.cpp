/*
 * Copies the default framebuffer into memory and saves such a copy as a PNG. Both halves share one
 * layout, tightly packed RGBA rows from the top, so the result of ReadFramebuffer can go straight
 * to WritePng with the same size.
 */
#include "engine/render/GlScreenshot.h"

#include <cstring>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/base/Log.h"
#include "engine/render/GlApi.h"

namespace bd {

std::vector<uint8_t> GlScreenshot::ReadFramebuffer(glm::ivec2 size) {
  const auto width = static_cast<size_t>(size.x), height = static_cast<size_t>(size.y);
  std::vector<uint8_t> bottomUp(width * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Alignment 1 means no padding between rows, which the buffer size and the row copy below count
  // on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL counts rows from the bottom; pictures count them from the top.
  std::vector<uint8_t> topDown(bottomUp.size());
  // With three rows, output row 0 comes from GL row 2 and output row 2 from GL row 0.
  const size_t row = width * 4;
  for (size_t y = 0; y < height; ++y) std::memcpy(&topDown[y * row], &bottomUp[(height - 1 - y) * row], row);
  return topDown;
}

bool GlScreenshot::WritePng(const std::filesystem::path& file, glm::ivec2 size,
                            const std::vector<uint8_t>& pixels) {
  // A longer buffer is accepted and its tail ignored; a shorter one would be read past its end.
  if (size.x <= 0 || size.y <= 0 ||
      pixels.size() < static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4) {
    Log::Error("RENDER: no picture to save as {}", file.string());
    return false;
  }
  if (file.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
      Log::Error("RENDER: cannot make the folder {} for a screenshot: {}", file.parent_path().string(),
                 error.message());
      return false;
    }
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 3);
  // Alpha is dropped, so translucent framebuffer pixels do not become see-through in the picture.
  for (size_t i = 0, o = 0; o < rgb.size(); i += 4, o += 3) {
    rgb[o] = pixels[i];
    rgb[o + 1] = pixels[i + 1];
    rgb[o + 2] = pixels[i + 2];
  }
  if (stbi_write_png(file.string().c_str(), size.x, size.y, 3, rgb.data(), size.x * 3) == 0) {
    Log::Error("RENDER: cannot write the screenshot {}", file.string());
    return false;
  }
  return true;
}

}  // namespace bd
