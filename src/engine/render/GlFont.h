#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlApi.h"

struct stbtt_fontinfo;

namespace bd {

/// A glyph placed by `GlFont::Layout`, in baked pixels with Y up; the first line's top is
/// at y = 0 and lines go down from there.
struct PlacedGlyph {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
  int line = 0;
};

/// Text laid out by `GlFont::Layout`.
struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  /// Width of each line, baked pixels.
  std::vector<float> lineWidths;
  /// Distance between baselines, baked pixels.
  float lineHeight = 0.0f;
  /// Height of the whole block: lines × line height.
  float Height() const { return lineHeight * static_cast<float>(lineWidths.size()); }
  float Width() const;
  void Clear() {
    glyphs.clear();
    lineWidths.clear();
  }
};

/// A TrueType font baked into a signed-distance atlas (one GL texture, red channel): the
/// value 180/255 is the glyph's edge, each baked pixel outwards takes 22.5/255 off, so the
/// shader can draw sharp text, outlines and shadows at any size. Latin-1, the euro sign and
/// the typographic spaces and signs number texts use are baked once, when the game is built,
/// into an atlas file beside the font (`BakeAtlasFile`), and taken from it at load; without a
/// matching atlas file they are baked at load. Any other character the font has is baked the
/// first time it is laid out. Loading needs a current GL context; baking the file does not.
class GlFont {
 public:
  /// Glyphs are baked at this pixel height (ascent to descent).
  static constexpr float kBakeSize = 48.0f;
  /// Distance-field encoding: edge value and units per baked pixel (out of 255).
  static constexpr float kEdgeValue = 180.0f;
  static constexpr float kUnitsPerPixel = 22.5f;

  /// Reads the font file and takes the start glyphs from `atlasFile` when it was baked from
  /// this very font with this bake's settings, else bakes them now; the error says what could
  /// not be read.
  static std::expected<std::unique_ptr<GlFont>, std::string> Load(
      const std::filesystem::path& file, const std::filesystem::path& atlasFile = {});
  /// Bakes the start glyphs of the font file into `atlasFile`, without GL (a build step).
  static std::expected<void, std::string> BakeAtlasFile(const std::filesystem::path& file,
                                                        const std::filesystem::path& atlasFile);
  /// True when the start glyphs came from the atlas file.
  bool FromAtlasFile() const { return fromAtlasFile; }
  ~GlFont();
  GlFont(const GlFont&) = delete;
  GlFont& operator=(const GlFont&) = delete;

  /// Lays out UTF-8 `text` (invalid bytes show as "?"), breaking lines at "\n" and, when
  /// `wrapWidth` (baked pixels) is positive, at spaces before a line grows past it. No-break
  /// spaces never break. Replaces what `out` held.
  void Layout(std::string_view text, float wrapWidth, TextLayout& out);
  /// The atlas texture (GL_R8, linear filtering).
  GLuint Texture() const { return texture; }
  /// Ascent above the baseline, baked pixels.
  float Ascent() const { return ascent; }

 private:
  struct Glyph {
    glm::vec2 offset{0.0f};  // bitmap's top-left from the pen, baked pixels, Y up
    glm::vec2 size{0.0f};    // bitmap size, baked pixels (0 for blank glyphs)
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    float advance = 0.0f;
    int index = 0;  // the font's glyph index
    bool baked = false;
  };
  GlFont() = default;
  /// The font file read and measured; no glyph baked, no GL touched.
  static std::expected<std::unique_ptr<GlFont>, std::string> Read(const std::filesystem::path& file);
  void BakeStartGlyphs();
  std::expected<void, std::string> WriteAtlas(const std::filesystem::path& atlasFile) const;
  /// Takes glyphs and pixels from the atlas file; false (nothing taken) unless it matches.
  bool ReadAtlas(const std::filesystem::path& atlasFile);
  void CreateTexture();
  const Glyph& GlyphFor(char32_t codepoint);
  Glyph Bake(char32_t codepoint);
  float Kerning(int leftIndex, int rightIndex);

  std::vector<unsigned char> fontData;
  std::unique_ptr<stbtt_fontinfo> info;
  float scale = 1.0f;  // font units to baked pixels
  float ascent = 0.0f, lineHeight = 0.0f;
  GLuint texture = 0;  // 0 while baking without GL
  glm::ivec2 atlasSize{1024, 1024};
  std::vector<unsigned char> pixels;  // the atlas as uploaded, row by row from its first
  bool fromAtlasFile = false;
  glm::ivec2 shelfAt{1, 1};
  int shelfHeight = 0;
  bool atlasFullLogged = false;
  std::array<Glyph, 256> latin{};
  std::unordered_map<char32_t, Glyph> others;
  std::unordered_map<uint64_t, float> kerning;
  std::vector<char32_t> decoded;
};

}  // namespace bd
