// How a crowd of world labels is drawn: read from the quads the label layer hands the quad
// batch (their alpha), with the real font in an offscreen context.
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/GlFont.h"
#include "engine/render/GlWorldLabels.h"
#include "engine/render/WorldText.h"
#include "engine/window/OffscreenGl.h"

namespace bd {
namespace {

constexpr glm::vec2 kScreen{540.0f, 960.0f};
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class GlWorldLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "GL tests run in the build without sanitizers";
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gl = OffscreenGl::Create(glm::ivec2(kScreen));
    if (!gl) GTEST_SKIP() << "no OpenGL context under the offscreen driver";
    auto loaded = GlFont::Load(kFont);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    font = std::move(*loaded);
  }
  // Labels straight ahead of a camera at the origin that sees x and y from -1 to 1 at depth 1.
  void Add(const WorldText& text, glm::vec3 position, float pixels) {
    labels.Add(text, position, text.size, position.z, pixels);
  }
  // The alpha of each label's glyphs, by its text colour's red value (labels tell themselves apart by it).
  float AlphaOf(const std::vector<QuadInstance>& quads, float red) const {
    for (const QuadInstance& quad : quads)
      if (quad.params.x == static_cast<float>(QuadShape::Glyph) && quad.color.r == red) return quad.color.a;
    return 0.0f;
  }

  std::unique_ptr<OffscreenGl> gl;
  std::unique_ptr<GlFont> font;
  GlWorldLabels labels;
  const glm::mat4 viewProjection{glm::vec4(1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 1),
                                 glm::vec4(0, 0, 0, 0)};  // x/z, y/z
};

TEST_F(GlWorldLabelsTest, FadesALabelANearerOneCoversAndKeepsApartOnesWhole) {
  WorldText near, behind, apart;
  near.text = behind.text = apart.text = "1.25k";
  near.color = glm::vec4(0.9f, 1.0f, 0.3f, 1.0f);
  behind.color = glm::vec4(0.8f, 1.0f, 0.3f, 1.0f);
  apart.color = glm::vec4(0.7f, 1.0f, 0.3f, 1.0f);
  near.size = behind.size = apart.size = 0.5f;
  Add(near, {0.0f, 0.0f, 10.0f}, 24.0f);
  Add(behind, {0.02f, 0.02f, 11.0f}, 22.0f);  // a few pixels off the near one
  Add(apart, {-6.0f, 6.0f, 12.0f}, 20.0f);    // far up-left on the screen
  std::vector<QuadInstance> quads;
  labels.Append(*font, viewProjection, kScreen, quads);
  EXPECT_FLOAT_EQ(AlphaOf(quads, 0.9f), 1.0f);
  EXPECT_LE(AlphaOf(quads, 0.8f), GlWorldLabels::kCoveredAlpha + 0.01f);
  EXPECT_GT(AlphaOf(quads, 0.8f), 0.0f) << "faded, not gone";
  EXPECT_FLOAT_EQ(AlphaOf(quads, 0.7f), 1.0f);
  // Far ones go first, so the near label draws over them.
  EXPECT_EQ(quads.back().color.r, 0.9f);
}

TEST_F(GlWorldLabelsTest, FadesLabelsOutAsTheyShrinkAndDropsUnreadableOnes) {
  struct Case {
    float pixels;
    float minAlpha, maxAlpha;
  };
  const Case cases[] = {{20.0f, 1.0f, 1.0f}, {7.0f, 0.05f, 0.95f}, {4.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    labels.Clear();
    WorldText text;
    text.text = "36";
    text.color = glm::vec4(0.5f, 1.0f, 0.3f, 1.0f);
    Add(text, {0.0f, 0.0f, 10.0f}, c.pixels);
    std::vector<QuadInstance> quads;
    labels.Append(*font, viewProjection, kScreen, quads);
    const float alpha = AlphaOf(quads, 0.5f);
    EXPECT_GE(alpha, c.minAlpha);
    EXPECT_LE(alpha, c.maxAlpha);
  }
}

}  // namespace
}  // namespace bd
