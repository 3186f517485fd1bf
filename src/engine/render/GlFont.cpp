/*
 * Turns a font file into distance-field glyphs packed in one atlas, and lays out text as quads
 * that refer to it. Loading takes the start glyphs from a prepared atlas file when that matches
 * the font and settings, and bakes them otherwise; only then is the texture made. Characters met
 * later are baked on first use by `GlyphFor` and uploaded singly. The atlas exists twice, as
 * `pixels` in memory and as the GL texture, and both must stay alike. `Layout` works in baked
 * pixels with y pointing up.
 */
#include "engine/render/GlFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/base/Log.h"

namespace bd {
namespace {

constexpr int kPadding = 8;  // baked pixels of distance field around each glyph
constexpr char32_t kReplacement = U'?';

// Characters number and money texts use beyond Latin-1: euro, typographic spaces, minus,
// dashes, quotes, ellipsis, bullet, multiplication sign is Latin-1 already.
constexpr char32_t kExtras[] = {U'\u20AC', U'\u2009', U'\u202F', U'\u2007', U'\u2008', U'\u2212', U'\u2013',
                                U'\u2014', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2026', U'\u2022'};

// Blanks take no room in the atlas, and `Layout` leaves them out of a line's width when they
// trail. Only the plain space allows a line break.
bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200B') || c == U'\u202F' ||
         c == U'\u205F' || c == U'\u3000';
}

// UTF-8 to code points; a byte that starts no valid sequence becomes one replacement.
void Decode(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char lead = s[i];
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      code = lead & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text is invalid, and the loop below then reads nothing
    // beyond it.
    bool valid = i + static_cast<size_t>(extra) < n;
    for (int k = 1; valid && k <= extra; ++k) {
      const unsigned char next = s[i + static_cast<size_t>(k)];
      if ((next & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // The least code is looked up by the number of following bytes: C0 80 decodes to 0, below the
    // 0x80 that two bytes must reach, and is refused.
    if (valid && (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out.push_back(kReplacement);
      // Only the lead byte is skipped, so decoding picks up again at the very next byte. A text
      // ending in the cut-off pair E2 82 gives two replacements.
      ++i;
      continue;
    }
    out.push_back(code);
    i += static_cast<size_t>(extra) + 1;
  }
}

}  // namespace

float TextLayout::Width() const {
  float widest = 0.0f;
  for (float w : lineWidths) widest = std::max(widest, w);
  return widest;
}

std::expected<std::unique_ptr<GlFont>, std::string> GlFont::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected("cannot read font file " + file.string());
  std::unique_ptr<GlFont> font(new GlFont());
  font->fontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The font info keeps pointing into `fontData`, so those bytes must stay in place and unchanged
  // as long as the font is used.
  font->info = std::make_unique<stbtt_fontinfo>();
  // An empty file is turned away before the parser would read its first bytes.
  const int offset = font->fontData.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->fontData.data(), 0);
  if (offset < 0 || stbtt_InitFont(font->info.get(), font->fontData.data(), offset) == 0)
    return std::unexpected("not a TrueType font: " + file.string());
  font->scale = stbtt_ScaleForPixelHeight(font->info.get(), kBakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(font->info.get(), &ascent, &descent, &gap);
  font->ascent = static_cast<float>(ascent) * font->scale;
  // The descent is normally negative, measured from the baseline, so subtracting it adds the part
  // below: 800, -200 and a gap of 100 make 1100 font units.
  font->lineHeight = static_cast<float>(ascent - descent + gap) * font->scale;
  font->pixels.assign(static_cast<size_t>(font->atlasSize.x * font->atlasSize.y), 0);
  return font;
}

std::expected<std::unique_ptr<GlFont>, std::string> GlFont::Load(const std::filesystem::path& file,
                                                                 const std::filesystem::path& atlasFile) {
  auto font = Read(file);
  if (!font) return std::unexpected(font.error());
  GlFont& f = **font;
  f.fromAtlasFile = !atlasFile.empty() && f.ReadAtlas(atlasFile);
  if (!f.fromAtlasFile) {
    Log::Info("RENDER: no baked glyph atlas for {} at {}; baking it now", file.string(), atlasFile.string());
    // Baked before the texture exists, so the glyphs go into `pixels` alone and `CreateTexture`
    // uploads them in one go.
    f.BakeStartGlyphs();
  }
  f.CreateTexture();
  return font;
}

std::expected<void, std::string> GlFont::BakeAtlasFile(const std::filesystem::path& file,
                                                       const std::filesystem::path& atlasFile) {
  // Works without a GL context: the texture name stays 0, so `Bake` uploads nothing and the
  // destructor deletes nothing.
  auto font = Read(file);
  if (!font) return std::unexpected(font.error());
  (*font)->BakeStartGlyphs();
  return (*font)->WriteAtlas(atlasFile);
}

void GlFont::BakeStartGlyphs() {
  // The ranges leave out the control characters below 0x20 and from 0x7F to 0x9F.
  for (char32_t c = 0x20; c < 0x7F; ++c) GlyphFor(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) GlyphFor(c);
  for (char32_t c : kExtras) GlyphFor(c);
}

void GlFont::CreateTexture() {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize.x, atlasSize.y, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

namespace {

// The atlas file: a header naming the font (its size and hash) and the bake's settings, the
// glyph records, then the atlas rows in use. Written and read on the same machine by the
// same build, so in its own byte order.
constexpr uint32_t kAtlasMagic = 0x41464442;  // "BDFA"
constexpr uint32_t kAtlasVersion = 1;
constexpr uint32_t kMaxAtlasGlyphs = 65536;

// The defaults are this build's own settings, so a freshly made header doubles as the one
// `ReadAtlas` expects. It is written byte for byte, as is `AtlasGlyph`, so a change to the fields
// of either needs a new `kAtlasVersion`.
struct AtlasHeader {
  uint32_t magic = kAtlasMagic, version = kAtlasVersion;
  uint64_t fontBytes = 0, fontHash = 0;
  float bakeSize = GlFont::kBakeSize, edge = GlFont::kEdgeValue, unitsPerPixel = GlFont::kUnitsPerPixel;
  int32_t padding = kPadding;
  int32_t width = 0, height = 0, rows = 0;  // atlas size and the rows written
  int32_t shelfX = 0, shelfY = 0, shelfHeight = 0;
  uint32_t glyphs = 0;
};

struct AtlasGlyph {
  uint32_t codepoint = 0;
  float offset[2]{}, size[2]{}, uvMin[2]{}, uvMax[2]{};
  float advance = 0.0f;
  int32_t index = 0;
};

// The 64-bit FNV-1a hash of the font file, which tells apart two fonts that happen to have the
// same size.
uint64_t Fnv1a(const std::vector<unsigned char>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  return hash;
}

}  // namespace

std::expected<void, std::string> GlFont::WriteAtlas(const std::filesystem::path& atlasFile) const {
  AtlasHeader header;
  header.fontBytes = fontData.size();
  header.fontHash = Fnv1a(fontData);
  header.width = atlasSize.x;
  header.height = atlasSize.y;
  // Everything down to the bottom of the open shelf, plus the empty row under it: a shelf at row
  // 101 that is 40 high gives 142 rows. What lies below is still zero and need not be stored.
  header.rows = std::min(atlasSize.y, shelfAt.y + shelfHeight + 1);
  header.shelfX = shelfAt.x;
  header.shelfY = shelfAt.y;
  header.shelfHeight = shelfHeight;
  std::vector<AtlasGlyph> glyphs;
  auto add = [&](char32_t codepoint, const Glyph& g) {
    glyphs.push_back({static_cast<uint32_t>(codepoint),
                      {g.offset.x, g.offset.y},
                      {g.size.x, g.size.y},
                      {g.uvMin.x, g.uvMin.y},
                      {g.uvMax.x, g.uvMax.y},
                      g.advance,
                      g.index});
  };
  // The Latin table has a slot for each code, used or not, so only baked ones are written; entries
  // of `others` exist only once baked.
  for (size_t c = 0; c < latin.size(); ++c)
    if (latin[c].baked) add(static_cast<char32_t>(c), latin[c]);
  for (const auto& [codepoint, glyph] : others) add(codepoint, glyph);
  header.glyphs = static_cast<uint32_t>(glyphs.size());
  // Written beside and moved into place, so a reader never meets half a file.
  std::filesystem::path partial = atlasFile;
  partial += ".partial";
  {
    // The inner block closes the stream before the rename, so the file is complete when it gets
    // its final name.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(glyphs.data()),
              static_cast<std::streamsize>(glyphs.size() * sizeof(AtlasGlyph)));
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(header.rows) * header.width);
    if (!out) return std::unexpected("cannot write glyph atlas " + partial.string());
  }
  std::error_code error;
  std::filesystem::rename(partial, atlasFile, error);
  if (error)
    return std::unexpected("cannot write glyph atlas " + atlasFile.string() + ": " + error.message());
  return {};
}

bool GlFont::ReadAtlas(const std::filesystem::path& atlasFile) {
  std::ifstream in(atlasFile, std::ios::binary);
  AtlasHeader header;
  if (!in || !in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  const AtlasHeader expected;
  // The row and glyph counts are bounded here before they size the buffers below. The atlas size
  // must match exactly, because the texture coordinates are fractions of it and the rows are
  // copied without any change of width.
  if (header.magic != expected.magic || header.version != expected.version || header.bakeSize != kBakeSize ||
      header.edge != kEdgeValue || header.unitsPerPixel != kUnitsPerPixel || header.padding != kPadding ||
      header.width != atlasSize.x || header.height != atlasSize.y || header.rows < 0 ||
      header.rows > atlasSize.y || header.glyphs > kMaxAtlasGlyphs || header.fontBytes != fontData.size() ||
      header.fontHash != Fnv1a(fontData))
    return false;
  std::vector<AtlasGlyph> glyphs(header.glyphs);
  std::vector<unsigned char> rows(static_cast<size_t>(header.rows) * static_cast<size_t>(header.width));
  // The file must end right after the last row; one that is shorter or longer is refused.
  if (!in.read(reinterpret_cast<char*>(glyphs.data()),
               static_cast<std::streamsize>(glyphs.size() * sizeof(AtlasGlyph))) ||
      !in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size())) ||
      in.peek() != std::ifstream::traits_type::eof())
    return false;
  // The font is changed only from here on, after every check has passed, so a refused file leaves
  // it clean for `BakeStartGlyphs`.
  for (const AtlasGlyph& g : glyphs) {
    Glyph glyph;
    glyph.offset = {g.offset[0], g.offset[1]};
    glyph.size = {g.size[0], g.size[1]};
    glyph.uvMin = {g.uvMin[0], g.uvMin[1]};
    glyph.uvMax = {g.uvMax[0], g.uvMax[1]};
    glyph.advance = g.advance;
    glyph.index = g.index;
    glyph.baked = true;
    if (g.codepoint < latin.size())
      latin[g.codepoint] = glyph;
    else
      others[static_cast<char32_t>(g.codepoint)] = glyph;
  }
  std::copy(rows.begin(), rows.end(), pixels.begin());
  // Taking over the shelf position lets later glyphs be packed after the stored ones instead of
  // over them.
  shelfAt = {header.shelfX, header.shelfY};
  shelfHeight = header.shelfHeight;
  return true;
}

GlFont::~GlFont() {
  if (texture != 0) glDeleteTextures(1, &texture);
}

const GlFont::Glyph& GlFont::GlyphFor(char32_t codepoint) {
  if (codepoint < latin.size()) {
    Glyph& glyph = latin[codepoint];
    if (!glyph.baked) glyph = Bake(codepoint);
    return glyph;
  }
  auto found = others.find(codepoint);
  if (found != others.end()) return found->second;
  return others.emplace(codepoint, Bake(codepoint)).first->second;
}

GlFont::Glyph GlFont::Bake(char32_t codepoint) {
  Glyph glyph;
  // Set first, so that a glyph without an outline also counts as done and is not baked again at
  // each use.
  glyph.baked = true;
  const auto code = static_cast<int>(codepoint);
  glyph.index = stbtt_FindGlyphIndex(info.get(), code);
  // Index 0 is the font's own missing-glyph entry.
  if (glyph.index == 0) {
    // A blank the font lacks is still a blank of about the right width; anything else shows as "?".
    if (IsBlank(codepoint)) {
      glyph = GlyphFor(U' ');
      if (codepoint == U'\u202F' || codepoint == U'\u2009') glyph.advance *= 0.6f;
      return glyph;
    }
    // Ends the fallback: a font without "?" gets an empty glyph here, where asking for the
    // replacement again would recurse without end.
    if (codepoint == kReplacement) return glyph;
    return GlyphFor(kReplacement);
  }
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(info.get(), glyph.index, &advance, &bearing);
  glyph.advance = static_cast<float>(advance) * scale;
  // The advance is all a blank needs.
  if (IsBlank(codepoint)) return glyph;

  int width = 0, height = 0, xoff = 0, yoff = 0;
  unsigned char* sdf =
      stbtt_GetGlyphSDF(info.get(), scale, glyph.index, kPadding, static_cast<unsigned char>(kEdgeValue),
                        kUnitsPerPixel, &width, &height, &xoff, &yoff);
  if (sdf == nullptr) return glyph;  // no outline (a control character, a blank)
  // Glyphs fill shelves from left to right. One that does not fit starts a new shelf below the
  // tallest glyph of this one, with an empty pixel between them so that linear filtering does not
  // blend neighbours: a shelf at row 1 that is 40 high is followed by one at row 42.
  if (shelfAt.x + width + 1 > atlasSize.x) {
    shelfAt = glm::ivec2(1, shelfAt.y + shelfHeight + 1);
    shelfHeight = 0;
  }
  if (shelfAt.y + height + 1 > atlasSize.y) {
    stbtt_FreeSDF(sdf, nullptr);
    if (!atlasFullLogged) Log::Warning("RENDER: the glyph atlas is full; further characters show as \"?\"");
    atlasFullLogged = true;
    // With no room for "?" itself there is nothing left to fall back on, so it stays empty and the
    // recursion stops.
    if (codepoint == kReplacement) return glyph;
    Glyph fallback = GlyphFor(kReplacement);
    return fallback;
  }
  for (int row = 0; row < height; ++row)
    std::copy_n(sdf + static_cast<ptrdiff_t>(row) * width, width,
                pixels.begin() + static_cast<ptrdiff_t>(shelfAt.y + row) * atlasSize.x + shelfAt.x);
  // During the start bake there is no texture yet; afterwards only the new glyph's rectangle is
  // sent.
  if (texture != 0) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfAt.x, shelfAt.y, width, height, GL_RED, GL_UNSIGNED_BYTE, sdf);
  }
  stbtt_FreeSDF(sdf, nullptr);
  // stb counts y downwards from the baseline and the layout upwards, hence the sign: a bitmap
  // starting at -30 has its top 30 above the baseline.
  glyph.offset = glm::vec2(static_cast<float>(xoff), -static_cast<float>(yoff));
  glyph.size = glm::vec2(static_cast<float>(width), static_cast<float>(height));
  const glm::vec2 atlas(atlasSize);
  // The bitmap's first row is its top; texture rows count from the atlas's first row.
  glyph.uvMin = glm::vec2(shelfAt) / atlas;
  glyph.uvMax = (glm::vec2(shelfAt) + glyph.size) / atlas;
  shelfAt.x += width + 1;
  shelfHeight = std::max(shelfHeight, height);
  return glyph;
}

float GlFont::Kerning(int leftIndex, int rightIndex) {
  // Both indices go into one key, the left in the upper half: 3 and 5 give 0x0000000300000005. The
  // order matters, as a pair may kern differently when reversed.
  const uint64_t key =
      (static_cast<uint64_t>(static_cast<uint32_t>(leftIndex)) << 32) | static_cast<uint32_t>(rightIndex);
  auto found = kerning.find(key);
  if (found != kerning.end()) return found->second;
  const float kern = static_cast<float>(stbtt_GetGlyphKernAdvance(info.get(), leftIndex, rightIndex)) * scale;
  kerning.emplace(key, kern);
  return kern;
}

void GlFont::Layout(std::string_view text, float wrapWidth, TextLayout& out) {
  out.Clear();
  out.lineHeight = lineHeight;
  Decode(text, decoded);
  int line = 0;
  float pen = 0.0f;
  int previous = 0;
  size_t lineStart = 0;          // first glyph of the current line in out.glyphs
  size_t breakGlyph = SIZE_MAX;  // glyphs from here on move down when the line wraps
  float breakPen = 0.0f;         // pen where the glyph after the last breakable space starts
  // The top of the first line lies at y = 0, and each further line sits `lineHeight` lower.
  const float baseline = -ascent;
  // Closes the current line and resets the state for the next. `lineWidth` is left alone, so the
  // caller must correct it: to 0 after a newline, or by the shift after a wrap.
  auto newLine = [&](float width) {
    out.lineWidths.push_back(width);
    ++line;
    pen = 0.0f;
    previous = 0;
    lineStart = out.glyphs.size();
    breakGlyph = SIZE_MAX;
  };
  float lineWidth = 0.0f;  // pen after the last non-blank glyph
  float widthAtBreak = 0.0f;
  for (char32_t c : decoded) {
    if (c == U'\n') {
      newLine(lineWidth);
      lineWidth = 0.0f;
      continue;
    }
    if (c == U'\r') continue;
    const Glyph& glyph = GlyphFor(c);
    // `previous` is 0 at the start of a line and after a glyph the font lacks, and no kerning
    // applies then.
    if (previous != 0 && glyph.index != 0) pen += Kerning(previous, glyph.index);
    if (c == U' ') {
      // Kept without the space, so a line that wraps here does not count it in its width.
      widthAtBreak = lineWidth;
      pen += glyph.advance;
      breakGlyph = out.glyphs.size();
      breakPen = pen;
      previous = glyph.index;
      continue;
    }
    if (glyph.size.x > 0.0f) {
      PlacedGlyph placed;
      placed.min = glm::vec2(pen + glyph.offset.x, baseline - static_cast<float>(line) * lineHeight +
                                                       glyph.offset.y - glyph.size.y);
      placed.max = placed.min + glyph.size;
      // The atlas counts rows from the glyph's top while the quad's minimum is its bottom, so the
      // v coordinates change places.
      placed.uvMin = glm::vec2(glyph.uvMin.x, glyph.uvMax.y);
      placed.uvMax = glm::vec2(glyph.uvMax.x, glyph.uvMin.y);
      placed.line = line;
      out.glyphs.push_back(placed);
    }
    pen += glyph.advance;
    if (!IsBlank(c)) lineWidth = pen;
    previous = glyph.index;
    // Tested after each glyph, by the width up to the last non-blank one. There must be a space on
    // this line with a glyph before it; a single word wider than the limit therefore runs over
    // rather than leaving an empty line.
    if (wrapWidth > 0.0f && lineWidth > wrapWidth && breakGlyph != SIZE_MAX && breakGlyph > lineStart) {
      // Move the word after the last space down to a new line.
      const size_t moveFrom = breakGlyph;
      // With a limit of 60, a word that starts at pen 50 and has reached 72 moves 50 to the left
      // and one line down, and writing goes on at 22.
      const float shift = breakPen;
      const float penBefore = pen;
      newLine(widthAtBreak);
      pen = penBefore;
      for (size_t g = moveFrom; g < out.glyphs.size(); ++g) {
        out.glyphs[g].min += glm::vec2(-shift, -lineHeight);
        out.glyphs[g].max += glm::vec2(-shift, -lineHeight);
        out.glyphs[g].line = line;
      }
      // `newLine` put the start behind all glyphs, but the moved ones already belong to the new
      // line.
      lineStart = moveFrom;
      pen -= shift;
      lineWidth -= shift;
      // The word continues across the wrap, so its next letter still kerns against this one.
      previous = glyph.index;
    }
  }
  // The last line has no newline to close it. Empty text thus gives one line of width 0, and a
  // trailing newline adds an empty line.
  out.lineWidths.push_back(lineWidth);
}

}  // namespace bd
