// The font's start glyphs come from the atlas baked when the game is built, and lay out exactly
// as glyphs baked at start do; an atlas that does not match its font is never used.
#include "engine/render/GlFont.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/window/OffscreenGl.h"

namespace bd {
namespace {

// The tests need both DejaVu files at these paths. Two different fonts are used so that an atlas
// can be well formed and still belong to the wrong one.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kOtherFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Start glyphs (Latin-1, the euro, a thin space, a minus) and one baked only when laid out.
constexpr const char* kText = "Coins: 1\u202F250,5 k \u20AC \u2212 \u00C9t\u00E9\nnext line \u03A9";

// Gives each test an offscreen GL context and a temporary folder for atlas files.
class GlFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // Skipping in SetUp returns from it at once and keeps the test body from running.
    GTEST_SKIP() << "GL tests run in the build without sanitizers";
#endif
    // Set before the context is created, because SDL reads the driver's name when its video part
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gl = OffscreenGl::Create(glm::ivec2(64, 64));
    if (!gl) GTEST_SKIP() << "no OpenGL context under the offscreen driver";
    // Comes after both skips, so a skipped test leaves no folder behind.
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // TearDown also runs after a skip, when there may be no folder. With an error code, a failed
    // removal is not thrown as an exception.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The layout of kText by a font loaded with `atlas`, and whether the atlas was taken.
  TextLayout LayOut(const std::filesystem::path& atlas, bool& fromAtlas) {
    auto font = GlFont::Load(kFont, atlas);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
    // error text is evaluated only on failure, when there is an error to read.
    EXPECT_TRUE(font.has_value()) << font.error();
    TextLayout layout;
    // A font that failed to load gives an empty layout and leaves `fromAtlas` as the caller set
    // it.
    if (!font) return layout;
    fromAtlas = (*font)->FromAtlasFile();
    (*font)->Layout(kText, 300.0f, layout);
    return layout;
  }
  static void ExpectSameLayout(const TextLayout& a, const TextLayout& b) {
    // Guards the loop, which indexes both lists by the length of the first. It leaves only this
    // helper, so the calling test goes on.
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    EXPECT_EQ(a.lineWidths, b.lineWidths);
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a.glyphs[i].min, b.glyphs[i].min);
      EXPECT_EQ(a.glyphs[i].max, b.glyphs[i].max);
      // Comparing texture coordinates as well means that the glyphs must sit at the same places in
      // both atlases, not just have the same size on screen.
      EXPECT_EQ(a.glyphs[i].uvMin, b.glyphs[i].uvMin);
      EXPECT_EQ(a.glyphs[i].uvMax, b.glyphs[i].uvMax);
    }
  }

  std::unique_ptr<OffscreenGl> gl;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("beltdrop-glfont-" + std::to_string(::getpid()));
};

TEST_F(GlFontTest, TakesTheBakedAtlasAndLaysOutAsBakingAtStartDoes) {
  const std::filesystem::path atlas = dir / "font.atlas";
  ASSERT_TRUE(GlFont::BakeAtlasFile(kFont, atlas).has_value());
  // Starts as the opposite of what is expected, so the check below also proves that LayOut set it.
  bool fromAtlas = true;
  const TextLayout baked = LayOut({}, fromAtlas);
  EXPECT_FALSE(fromAtlas);
  const TextLayout loaded = LayOut(atlas, fromAtlas);
  EXPECT_TRUE(fromAtlas);
  // Two empty layouts would compare as equal, so an empty one has to be ruled out first.
  ASSERT_FALSE(loaded.glyphs.empty());
  ExpectSameLayout(loaded, baked);
}

TEST_F(GlFontTest, BakesAtStartWhenTheAtlasDoesNotMatchItsFont) {
  const std::filesystem::path good = dir / "good.atlas";
  ASSERT_TRUE(GlFont::BakeAtlasFile(kFont, good).has_value());
  ASSERT_TRUE(GlFont::BakeAtlasFile(kOtherFont, dir / "other.atlas").has_value());
  const auto size = std::filesystem::file_size(good);
  std::filesystem::copy_file(good, dir / "short.atlas");
  // Cutting off 100 bytes and, below, adding a single one show that an atlas must have exactly the
  // right length.
  std::filesystem::resize_file(dir / "short.atlas", size - 100);
  std::filesystem::copy_file(good, dir / "long.atlas");
  // The temporary stream is closed at the end of the statement, so the extra byte is in the file
  // before any font is loaded.
  std::ofstream(dir / "long.atlas", std::ios::app | std::ios::binary) << "x";
  std::ofstream(dir / "garbage.atlas", std::ios::binary) << std::string(4096, '\x7f');
  bool fromAtlas = true;
  const TextLayout reference = LayOut({}, fromAtlas);
  for (const char* name : {"missing.atlas", "other.atlas", "short.atlas", "long.atlas", "garbage.atlas"}) {
    SCOPED_TRACE(name);
    // Reset for each file, as the previous round left it false.
    fromAtlas = true;
    // LayOut also expects the load to succeed: a missing or unusable atlas costs only the baking
    // at start, never the font.
    const TextLayout layout = LayOut(dir / name, fromAtlas);
    EXPECT_FALSE(fromAtlas);
    ExpectSameLayout(layout, reference);
  }
}

TEST_F(GlFontTest, AnUnreadableFontSaysSoAndWritesNoAtlas) {
  std::ofstream(dir / "not-a-font.ttf", std::ios::binary) << "no font here";
  for (const std::filesystem::path& font : {dir / "missing.ttf", dir / "not-a-font.ttf"}) {
    SCOPED_TRACE(font.string());
    auto baked = GlFont::BakeAtlasFile(font, dir / "font.atlas");
    ASSERT_FALSE(baked.has_value());
    // The message has to name the font's path, so that a failed build says which file was at
    // fault.
    EXPECT_NE(baked.error().find(font.string()), std::string::npos) << baked.error();
    EXPECT_FALSE(std::filesystem::exists(dir / "font.atlas"));
    // Without a readable font there is nothing to fall back on, so here loading fails as well.
    EXPECT_FALSE(GlFont::Load(font, {}).has_value());
  }
}

}  // namespace
}  // namespace bd
