// Which parts of the UI count as covering the 3D scene: only what is certain to be painted
// over completely, or the scene would show holes at panel corners and see-through widgets.
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/GlScreenOccluders.h"

namespace bd {
namespace {

QuadInstance Panel(glm::vec4 rect) {
  QuadInstance quad;
  quad.rect = rect;
  quad.color = glm::vec4(0.2f, 0.2f, 0.3f, 1.0f);
  quad.color2 = glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);  // full radial fill, no inset
  quad.params = glm::vec4(static_cast<float>(QuadShape::RoundedRect), 0.0f, 0.0f, 0.0f);
  return quad;
}

TEST(GlScreenOccluders, TakesOnlyTheCertainlyCoveredInsideOfBigOpaquePanels) {
  struct Case {
    const char* name;
    QuadInstance quad;
    std::vector<glm::vec4> expected;
  };
  QuadInstance rounded = Panel({0, 0, 500, 300});
  rounded.params.y = 20.0f;  // corner radius
  rounded.params.z = 2.0f;   // soft edge
  QuadInstance inset = Panel({0, 0, 500, 300});
  inset.color2.y = 10.0f;
  QuadInstance clipped = Panel({0, 0, 500, 300});
  clipped.clip = glm::vec4(100, -1e30f, 1e30f, 200);
  QuadInstance seeThrough = Panel({0, 0, 500, 300});
  seeThrough.color.a = 0.9f;
  QuadInstance ring = Panel({0, 0, 500, 300});
  ring.color2.x = 0.5f;  // a radial fill cuts part of it away
  QuadInstance glyph = Panel({0, 0, 500, 300});
  glyph.params.x = static_cast<float>(QuadShape::Glyph);
  const Case cases[] = {
      {"square panel", Panel({0, 0, 500, 300}), {{1, 1, 498, 298}}},
      {"rounded, soft panel", rounded, {{23, 23, 454, 254}}},
      {"inset shape", inset, {{11, 11, 478, 278}}},
      {"clipped panel", clipped, {{100, 1, 399, 199}}},
      {"see-through panel", seeThrough, {}},
      {"radial fill", ring, {}},
      {"glyph", glyph, {}},
      {"small button", Panel({0, 0, 60, 60}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<glm::vec4> rects;
    GlScreenOccluders::Collect({c.quad}, rects);
    ASSERT_EQ(rects.size(), c.expected.size());
    for (size_t i = 0; i < rects.size(); ++i)
      for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rects[i][k], c.expected[i][k]);
  }
}

TEST(GlScreenOccluders, KeepsTheLargestWhenThereAreTooMany) {
  std::vector<QuadInstance> quads;
  for (int i = 0; i < 40; ++i) quads.push_back(Panel({0, 0, 100.0f + static_cast<float>(i), 100}));
  std::vector<glm::vec4> rects;
  GlScreenOccluders::Collect(quads, rects);
  ASSERT_EQ(rects.size(), GlScreenOccluders::kMaxRects);
  EXPECT_FLOAT_EQ(rects.front().z, 137.0f);
  EXPECT_FLOAT_EQ(rects.back().z, 137.0f - static_cast<float>(GlScreenOccluders::kMaxRects - 1));
}

}  // namespace
}  // namespace bd
