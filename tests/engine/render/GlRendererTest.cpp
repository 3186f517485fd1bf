// The OpenGL renderer drawing small scenes into a 270 x 480 offscreen context, checked by
// reading back what a player would see. Skipped where no GL 3.3 context can be made.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/base/Log.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MeshGroup.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Slider.h"
#include "engine/uikit/Text.h"
#include "engine/window/OffscreenGl.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Small scenes are built with the fixture's Add helpers, stepped for one frame, and judged by the
// colours read back at chosen pixels. The fixture owns the context and the engine; the engine owns
// the renderer, which the tests only point at. Scene changes go before Render and pixel reads
// after it, because the reads look at what the last frame left. Two scales turn positions into
// pixels: canvas units divided by 4 (1080 / 270), and about 416 / d pixels per world unit at
// distance d in front of the camera.
constexpr glm::ivec2 kSize{270, 480};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
// About (26, 217, 51) in bytes, so an unshaded green pixel passes IsGreen with wide margins: 191
// over red and 166 over blue.
constexpr glm::vec4 kGreen{0.1f, 0.85f, 0.2f, 1.0f};

std::string Show(glm::u8vec4 c) {
  return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
// Compares channels by ratio as well as level, so a lit red may darken with the angle of its face
// and still count, while white, grey and gold fail because their green is more than half their
// red.
bool IsRed(glm::u8vec4 c) { return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b; }
// The fixed margins over the other channels keep out white and the gold of the coins: (255, 217,
// 51) fails because its green is below its red.
bool IsGreen(glm::u8vec4 c) { return c.g > 120 && c.g > c.r + 60 && c.g > c.b + 40; }
// White fails here, since its blue does not exceed its red by 20, so white glyphs on the sky count
// as not sky.
bool IsSky(glm::u8vec4 c) { return c.b > 200 && c.b > c.r + 20 && c.g > c.r; }
// Sums the per-channel distances, giving 0 to 765. The bytes are promoted to int before
// subtracting, so a negative difference does not wrap around. Alpha is left out.
int Difference(glm::u8vec4 a, glm::u8vec4 b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A 270 x 480 offscreen context with the renderer on a headless test engine. The context
// is declared first so it outlives the renderer, which frees its GL objects with it current.
class GlRendererTest : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, but googletest still calls TearDown, which then
  // finds a null engine and has nothing to free.
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The system's GL driver leaks from a library it unloads at exit, which the leak checker
    // can neither name nor suppress; these pictures are checked by the plain test run.
    GTEST_SKIP() << "GL pixel tests run in the build without sanitizers";
#endif
    // Must be set before the context is created, and the final 1 replaces a value already in the
    // environment, so a developer's own video driver setting does not open a window.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gl = OffscreenGl::Create(kSize);
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 core context under the offscreen driver";
    engine = std::make_unique<test::TestEngine>();
    // The engine takes ownership of the renderer. The plain pointer kept here is valid only until
    // TearDown resets the engine.
    renderer =
        &static_cast<GlRenderer&>((*engine)->AddSystem(std::make_unique<GlRenderer>(engine->engine())));
    renderer->SetFramebufferSize(gl->Size());
  }
  // Destroys the engine, and the renderer with it, while gl is still alive; waiting for the
  // fixture's members to be destroyed would give the same order, as they go in reverse of their
  // declaration.
  void TearDown() override { engine.reset(); }

  Scene& scene() { return engine->scene(); }
  void Render() { engine->Step(1); }
  // Coordinates count from the top-left corner with y going down, unlike the bottom-left origin of
  // the camera's screen points and of screen-space particles.
  glm::u8vec4 Pixel(int x, int y) const { return renderer->ReadPixel({x, y}); }

  // A camera at the origin looking along +Z.
  GameObject& AddCamera() {
    GameObject& object = scene().CreateObject("MainCamera");
    // The tag is set before the camera component is added, marking this object as the main camera.
    object.tag = Camera::kMainCameraTag;
    object.AddComponent<Camera>();
    return object;
  }
  // Without a parent the position is a world position; with one it is relative to the parent. The
  // returned reference dies with its object, so it must not be used after the object is destroyed.
  MeshRenderer& AddMesh(MeshKind kind, glm::vec3 position, glm::vec3 scale, glm::vec4 color,
                        GameObject* parent = nullptr) {
    GameObject& object = scene().CreateObject("Mesh", parent);
    object.GetTransform().localPosition = position;
    object.GetTransform().localScale = scale;
    auto& mesh = object.AddComponent<MeshRenderer>();
    mesh.mesh = kind;
    mesh.SetColor(color);
    return mesh;
  }
  GameObject& AddCanvas() {
    GameObject& object = scene().CreateObject("Canvas");
    object.AddComponent<Canvas>();
    return object;
  }
  // A widget pinned to the canvas's top-left corner, `size` canvas units (1080 x 1920 reference).
  GameObject& AddWidget(GameObject& parent, glm::vec2 size, glm::vec2 corner = {0.0f, 1.0f}) {
    GameObject& object = scene().CreateObject("Widget", &parent);
    auto& rect = object.AddComponent<RectTransform>();
    // Giving both anchors and the pivot the same point makes sizeDelta the full size and pins that
    // point of the widget to the same point of its parent: {0, 1} is top-left, {1, 1} top-right,
    // {0.5, 0.5} the centre and {0, 0} bottom-left.
    rect.anchorMin = rect.anchorMax = rect.pivot = corner;
    rect.sizeDelta = size;
    return object;
  }
  // Pixels in the box [min, max) that are not the empty picture's pixels there.
  int InkIn(glm::ivec2 min, glm::ivec2 max, const std::vector<glm::u8vec4>& empty) const {
    // The empty picture must come from Picture(), whose row-by-row order the index y * 270 + x
    // relies on: pixel (10, 2) is entry 550. The threshold of 60 ignores faint differences such as
    // the weakest edge smoothing.
    int ink = 0;
    for (int y = min.y; y < max.y; ++y)
      for (int x = min.x; x < max.x; ++x)
        if (Difference(Pixel(x, y), empty[static_cast<size_t>(y * kSize.x + x)]) > 60) ++ink;
    return ink;
  }
  // Reads the whole frame pixel by pixel, rows from the top. Take it after a Render of the scene
  // without the thing to be measured, so that InkIn counts that thing alone.
  std::vector<glm::u8vec4> Picture() const {
    std::vector<glm::u8vec4> pixels;
    for (int y = 0; y < kSize.y; ++y)
      for (int x = 0; x < kSize.x; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  }

  std::unique_ptr<OffscreenGl> gl;
  std::unique_ptr<test::TestEngine> engine;
  GlRenderer* renderer = nullptr;
};

TEST_F(GlRendererTest, ShowsARedBoxInFrontOfTheCameraAndSkyAboveIt) {
  AddCamera();
  // The front face is 5.25 units away, where a unit is about 79 pixels, so the box reaches some 59
  // pixels from the centre. The samples at row 2 and column 5 lie well outside it.
  AddMesh(MeshKind::Box, {0.0f, 0.0f, 6.0f}, glm::vec3(1.5f), kRed);
  Render();
  EXPECT_TRUE(IsRed(Pixel(kSize.x / 2, kSize.y / 2))) << Show(Pixel(kSize.x / 2, kSize.y / 2));
  EXPECT_TRUE(IsSky(Pixel(kSize.x / 2, 2))) << Show(Pixel(kSize.x / 2, 2));
  EXPECT_TRUE(IsSky(Pixel(5, kSize.y / 2)));  // beside the box
}

TEST_F(GlRendererTest, DrawsEveryMeshKindLitAndNothingBehindTheCamera) {
  GameObject& camera = AddCamera();
  // Moving the camera back to z = -4 also shows that its position is honoured: the meshes at z = 2
  // are 6 units ahead, and the later z = -8 is 4 units behind.
  camera.GetTransform().localPosition = glm::vec3(0.0f, 0.0f, -4.0f);
  const MeshKind kinds[] = {MeshKind::Box,     MeshKind::Cylinder, MeshKind::Sphere,
                            MeshKind::Capsule, MeshKind::Wheel,    MeshKind::Plane};
  for (MeshKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    MeshRenderer& mesh = AddMesh(kind, {0.0f, 0.0f, 2.0f}, glm::vec3(2.0f), kRed);
    // The plane faces up: turn it to face the camera.
    if (kind == MeshKind::Plane) mesh.GetTransform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    Render();
    EXPECT_TRUE(IsRed(Pixel(kSize.x / 2, kSize.y / 2))) << Show(Pixel(kSize.x / 2, kSize.y / 2));
    mesh.GetTransform().localPosition = glm::vec3(0.0f, 0.0f, -8.0f);  // behind the camera
    Render();
    EXPECT_TRUE(IsSky(Pixel(kSize.x / 2, kSize.y / 2)));
    // Removes this kind before the next is added, so a red centre can only come from the mesh
    // under test.
    scene().Destroy(mesh.GetGameObject());
  }
}

TEST_F(GlRendererTest, SkipsInactiveObjectsHiddenRenderersAndSeeThroughColours) {
  AddCamera();
  struct Case {
    const char* name;
    // Applied to a mesh that has already been seen in a frame, so the renderer must notice the
    // change rather than just skip the mesh when it is first added.
    std::function<void(MeshRenderer&)> hide;
  };
  const Case cases[] = {
      {"object inactive", [](MeshRenderer& m) { m.GetGameObject().SetActive(false); }},
      {"parent inactive", [](MeshRenderer& m) { m.GetTransform().Parent()->Owner().SetActive(false); }},
      {"renderer disabled", [](MeshRenderer& m) { m.SetEnabled(false); }},
      {"renderer not visible", [](MeshRenderer& m) { m.visible = false; }},
      {"alpha 0", [](MeshRenderer& m) { m.GetMaterial().color.a = 0.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new parent and mesh because hiding leaves them altered, and the parent
    // inactive case reaches the parent through the mesh's transform.
    GameObject& parent = scene().CreateObject("Parent");
    MeshRenderer& mesh = AddMesh(MeshKind::Box, {0.0f, 0.0f, 6.0f}, glm::vec3(1.5f), kRed, &parent);
    Render();
    // Proves the box was showing first; without this, a box that was never drawn would pass as
    // hidden. ASSERT ends the whole test, since the later check would mean nothing.
    ASSERT_TRUE(IsRed(Pixel(kSize.x / 2, kSize.y / 2)));
    c.hide(mesh);
    Render();
    EXPECT_TRUE(IsSky(Pixel(kSize.x / 2, kSize.y / 2)));
    scene().Destroy(parent);
  }
}

TEST_F(GlRendererTest, DrawsAMeshGroupsPartsWhereTheyAreOnItsObjectUnlessItIsHidden) {
  AddCamera();
  GameObject& object = scene().CreateObject("Model");
  // The object stands one unit left of the view's axis and its parts are offset one unit right, so
  // only adding the two puts them in the middle column. A box drawn at the object's own origin
  // would span columns of about -4 to 115 and turn the sample at column 5 red.
  object.GetTransform().localPosition = {-1.0f, 0.0f, 6.0f};
  auto& group = object.AddComponent<MeshGroup>();
  group.Add(MeshKind::Box, {1.0f, 0.0f, 0.0f}, glm::vec3(1.5f), kRed);    // in the middle of the view
  group.Add(MeshKind::Box, {1.0f, 2.2f, 0.0f}, glm::vec3(0.8f), kGreen);  // above it
  Render();
  EXPECT_TRUE(IsRed(Pixel(kSize.x / 2, kSize.y / 2))) << Show(Pixel(kSize.x / 2, kSize.y / 2));
  EXPECT_TRUE(IsSky(Pixel(5, kSize.y / 2)));  // where the object itself stands, off its parts
  // Scans the upper half of the middle column instead of one pixel, so the check does not hang on
  // the exact row. The green part's front face covers rows of roughly 46 to 106, far more than the
  // 6 needed.
  int green = 0;
  for (int y = 0; y < kSize.y / 2; ++y) green += IsGreen(Pixel(kSize.x / 2, y)) ? 1 : 0;
  EXPECT_GT(green, 5);
  group.visible = false;
  Render();
  EXPECT_TRUE(IsSky(Pixel(kSize.x / 2, kSize.y / 2)));
}

TEST_F(GlRendererTest, DrawCallsStayTheSameFromTenToAThousandBoxes) {
  AddCamera();
  // Lays boxes out 40 to a row, half a unit apart: number 85 goes to column 5, row 2, at x = -7.5,
  // y = -5. Red rises with the number, from 0.2 to just under 1, so boxes differing in colour must
  // still share draw calls.
  auto addBoxes = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      AddMesh(MeshKind::Box,
              {static_cast<float>(i % 40) * 0.5f - 10.0f, static_cast<float>(i / 40) * 0.5f - 6.0f, 30.0f},
              glm::vec3(0.3f), glm::vec4(0.2f + 0.0008f * static_cast<float>(i), 0.5f, 0.9f, 1.0f));
  };
  addBoxes(0, 10);
  Render();
  const RenderStats ten = renderer->LastStats();
  addBoxes(10, 1000);
  Render();
  const RenderStats thousand = renderer->LastStats();
  // Equal, not merely close: one further draw call for the 990 added boxes would fail.
  EXPECT_EQ(thousand.drawCalls, ten.drawCalls);
  // A lower bound on the instances, so the draw calls cannot stay the same simply because boxes
  // were dropped.
  EXPECT_GE(thousand.instances, ten.instances + 990);
}

TEST_F(GlRendererTest, DrawsEveryInstanceWhenTheyFillSeveralRowsOfInstanceData) {
  // 400 boxes are 2,400 texels of instance data: more than two rows of the data texture.
  GameObject& cameraObject = AddCamera();
  // The grid is centred on the view, x from -5.25 to 5.25 and y from -8.4 to 8.4, and at distance
  // 20 it fits inside the picture. Boxes 0.45 wide at a spacing of 0.7 do not overlap, so a
  // missing one leaves a gap at its centre instead of being covered by a neighbour.
  std::vector<glm::vec3> centres;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 16; ++column)
      centres.emplace_back(static_cast<float>(column) * 0.7f - 5.25f, static_cast<float>(row) * 0.7f - 8.4f,
                           20.0f);
  for (const glm::vec3& centre : centres) AddMesh(MeshKind::Box, centre, glm::vec3(0.45f), kRed);
  Render();
  const Camera& camera = *cameraObject.GetComponent<Camera>();
  int missing = 0;
  for (const glm::vec3& centre : centres) {
    const glm::vec3 screen = camera.WorldToScreenPoint(centre);  // origin bottom-left
    // Turns the bottom-left origin into ReadPixel's top-left one: screen y 0 becomes row 479.
    const glm::ivec2 pixel(static_cast<int>(screen.x), kSize.y - 1 - static_cast<int>(screen.y));
    if (!IsRed(Pixel(pixel.x, pixel.y))) ++missing;
  }
  EXPECT_EQ(missing, 0);
}

TEST_F(GlRendererTest, OutlinesAHighlightedObjectsMeshesInTheProfileColour) {
  struct Case {
    const char* name;
    // Both ways of building the vehicle give the same shapes in the same places, so the pixel
    // positions and the count of extra draw calls below hold for both.
    bool group;  // the box and the sphere as parts of one mesh group, not child objects
  } cases[] = {{"child meshes", false}, {"a mesh group", true}};
  AddCamera();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& vehicle = scene().CreateObject("Vehicle");
    vehicle.GetTransform().localPosition = glm::vec3(0.0f, 0.0f, 6.0f);
    if (c.group) {
      auto& parts = vehicle.AddComponent<MeshGroup>();
      parts.Add(MeshKind::Box, glm::vec3(0.0f), glm::vec3(1.5f), kRed);
      parts.Add(MeshKind::Sphere, {0.0f, 1.2f, 0.0f}, glm::vec3(0.8f), kRed);
    } else {
      AddMesh(MeshKind::Box, glm::vec3(0.0f), glm::vec3(1.5f), kRed, &vehicle);
      AddMesh(MeshKind::Sphere, {0.0f, 1.2f, 0.0f}, glm::vec3(0.8f), kRed, &vehicle);  // a child part
    }
    Render();
    // Taken before the outline component exists, as the baseline for both the highlighted and the
    // removed state.
    const RenderStats plain = renderer->LastStats();
    // Just right of the box's silhouette, and just above the sphere's.
    const glm::ivec2 besideBox(kSize.x / 2 + 64, kSize.y / 2);
    // The sphere's top is 1.2 + 0.4 = 1.6 units up, about 111 pixels at distance 6, so 115 is just
    // clear of it. The box's edge is about 59 pixels out, and the 64 above clears it in the same
    // way.
    const glm::ivec2 aboveSphere(kSize.x / 2, kSize.y / 2 - 115);
    ASSERT_TRUE(IsSky(Pixel(besideBox.x, besideBox.y))) << Show(Pixel(besideBox.x, besideBox.y));
    ASSERT_TRUE(IsSky(Pixel(aboveSphere.x, aboveSphere.y))) << Show(Pixel(aboveSphere.x, aboveSphere.y));

    OutlineHighlight& outline = OutlineHighlight::AddTo(vehicle);
    outline.SetProfile({kGreen, 0.15f});
    // The profile is loaded before highlighting, and the frame after it must still look plain:
    // having a profile alone draws nothing.
    outline.LoadProfile();
    Render();
    EXPECT_TRUE(IsSky(Pixel(besideBox.x, besideBox.y))) << "not drawn until switched on";
    outline.SetHighlighted(true);
    Render();
    EXPECT_TRUE(IsGreen(Pixel(besideBox.x, besideBox.y))) << Show(Pixel(besideBox.x, besideBox.y));
    EXPECT_TRUE(IsGreen(Pixel(aboveSphere.x, aboveSphere.y))) << Show(Pixel(aboveSphere.x, aboveSphere.y));
    EXPECT_TRUE(IsRed(Pixel(kSize.x / 2, kSize.y / 2 + 20))) << "the meshes themselves keep their colour";
    EXPECT_TRUE(IsSky(Pixel(besideBox.x + 30, besideBox.y))) << "a thin outline, not a halo";
    // One extra draw per mesh kind outlined, whatever else the scene holds.
    EXPECT_EQ(renderer->LastStats().drawCalls, plain.drawCalls + 2);

    // Removal happens while the highlight is still on, so the renderer must stop drawing the
    // outline because the component is gone, not because it was switched off.
    OutlineHighlight::RemoveFrom(vehicle);
    Render();
    EXPECT_TRUE(IsSky(Pixel(besideBox.x, besideBox.y))) << Show(Pixel(besideBox.x, besideBox.y));
    EXPECT_EQ(renderer->LastStats().drawCalls, plain.drawCalls);
    scene().Destroy(vehicle);
  }
}

TEST_F(GlRendererTest, ScrollsTheBeltStripesWithTheTextureOffset) {
  GameObject& camera = AddCamera();
  camera.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});  // looking straight down
  MeshRenderer& belt = AddMesh(MeshKind::Plane, {0.0f, -10.0f, 0.0f}, glm::vec3(20.0f, 1.0f, 40.0f),
                               glm::vec4(0.3f, 0.3f, 0.35f, 1.0f));
  // The stripes repeat along the second texture axis, which the offsets below shift and which runs
  // down the screen under this camera.
  belt.GetMaterial().texture = "belt_stripes";
  belt.GetMaterial().textureScale = glm::vec2(1.0f, 4.0f);
  // Samples every second row of the middle column, 240 pixels, crossing the stripes.
  auto column = [&] {
    std::vector<glm::u8vec4> pixels;
    for (int y = 0; y < kSize.y; y += 2) pixels.push_back(Pixel(kSize.x / 2, y));
    return pixels;
  };
  auto differing = [](const std::vector<glm::u8vec4>& a, const std::vector<glm::u8vec4>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += Difference(a[i], b[i]) > 40 ? 1 : 0;
    return count;
  };
  Render();
  const auto start = column();
  // Start at the opposite ends of the range so the first sample replaces both.
  int darkest = 255, lightest = 0;
  for (glm::u8vec4 c : start) {
    darkest = std::min<int>(darkest, c.g);
    lightest = std::max<int>(lightest, c.g);
  }
  EXPECT_GT(lightest - darkest, 50) << "stripes lighter than the belt";
  // Counts samples above the midpoint between darkest and lightest. Needing 11 to 229 of the 240
  // rules out a nearly uniform belt with a few stray pixels, which the contrast check alone would
  // accept.
  int light = 0;
  for (glm::u8vec4 c : start) light += c.g > (darkest + lightest) / 2 ? 1 : 0;
  EXPECT_GT(light, 10);
  EXPECT_LT(light, static_cast<int>(start.size()) - 10) << "belt between the stripes";

  belt.GetMaterial().SetTextureOffset(Material::kMainTexture, {0.0f, 0.15f});
  Render();
  EXPECT_GT(differing(start, column()), 10);
  // An offset of 3 whole repeats must look like offset 0. Two differing samples are allowed, for
  // rounding at the stripe edges.
  belt.GetMaterial().SetTextureOffset(Material::kMainTexture, {0.0f, 3.0f});  // whole repeats
  Render();
  EXPECT_LE(differing(start, column()), 2);
}

TEST_F(GlRendererTest, DrawsUiImagesByLayoutUnlessHidden) {
  struct Case {
    const char* name;
    // Runs before the case's first frame, and gets both objects because a case may act on the
    // canvas, on the image or on both.
    std::function<void(GameObject& canvas, GameObject& image)> change;
    bool shown;
  };
  const Case cases[] = {
      {"shown", [](GameObject&, GameObject&) {}, true},
      {"inactive", [](GameObject&, GameObject& image) { image.SetActive(false); }, false},
      {"image disabled",
       [](GameObject&, GameObject& image) { image.GetComponent<Image>()->SetEnabled(false); }, false},
      {"canvas group alpha 0",
       [](GameObject& canvas, GameObject&) { canvas.AddComponent<CanvasGroup>().alpha = 0.0f; }, false},
      {"canvas group ignored by its child",
       [](GameObject& canvas, GameObject& image) {
         canvas.AddComponent<CanvasGroup>().alpha = 0.0f;
         // The image's own group, with alpha left as it is, cuts it off from the canvas's alpha of
         // 0, so the image must show.
         image.AddComponent<CanvasGroup>().ignoreParentGroups = true;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& canvas = AddCanvas();
    GameObject& image = AddWidget(canvas, {400.0f, 400.0f});  // 100 x 100 pixels at the top-left
    image.AddComponent<Image>().color = kGreen;
    c.change(canvas, image);
    Render();
    // Three points well inside the 100 x 100 square, away from its rounded corners, are enough to
    // notice an image that is shifted or only partly drawn.
    for (glm::ivec2 p : {glm::ivec2(30, 30), glm::ivec2(80, 50), glm::ivec2(50, 85)})
      EXPECT_EQ(IsGreen(Pixel(p.x, p.y)), c.shown) << p.x << "," << p.y;
    EXPECT_FALSE(IsGreen(Pixel(140, 30))) << "right of the image";
    EXPECT_FALSE(IsGreen(Pixel(30, 140))) << "below the image";
    scene().Destroy(canvas);
  }
}

TEST_F(GlRendererTest, ShowsTheSceneRightUpToTheRoundedCornersOfAnOpaquePanel) {
  // The panel's inside is kept from the 3D pass; its cut corners and its edges must not be.
  AddCamera();
  // A 20-unit face at distance 5.5 covers far more than the view, so a pixel wrongly kept from the
  // 3D pass cannot pass for background: it would not be red.
  AddMesh(MeshKind::Box, {0.0f, 0.0f, 6.0f}, glm::vec3(20.0f, 20.0f, 1.0f), kRed);
  GameObject& canvas = AddCanvas();
  AddWidget(canvas, {800.0f, 800.0f}).AddComponent<Image>().color = kGreen;  // 200 x 200 pixels
  Render();
  EXPECT_TRUE(IsGreen(Pixel(100, 100))) << Show(Pixel(100, 100));
  EXPECT_TRUE(IsRed(Pixel(1, 1))) << "in the rounded-off corner: " << Show(Pixel(1, 1));
  EXPECT_TRUE(IsRed(Pixel(203, 100))) << "right of the panel: " << Show(Pixel(203, 100));
  EXPECT_TRUE(IsRed(Pixel(100, 203))) << "below the panel: " << Show(Pixel(100, 203));
}

TEST_F(GlRendererTest, KeepsShowingAnUnchangedUiAndShowsEachChangeInTheNextFrame) {
  // The UI's steady part is kept as a picture between frames: every frame must still show
  // it, and whatever changes (a widget drawn late or early, its colour, place or presence)
  // must show at once.
  AddCamera();
  GameObject& canvas = AddCanvas();
  // Pointers to early tiles are used after later ones are added, so this relies on components
  // staying at their addresses as the scene grows.
  std::vector<Image*> tiles;  // a row of 40 tiles along the bottom, enough to be kept
  for (int i = 0; i < 40; ++i) {
    GameObject& tile = AddWidget(canvas, {24.0f, 24.0f}, {0.0f, 0.0f});
    // A tile is 6 pixels wide at a step of 6.5, starting 3 pixels from the left and bottom edges.
    // The last starts at 39 * 26 + 12 = 1026 units and ends at 1050, still inside the canvas's
    // 1080.
    tile.GetComponent<RectTransform>()->anchoredPosition =
        glm::vec2(static_cast<float>(i) * 26.0f + 12.0f, 12.0f);
    tiles.push_back(&tile.AddComponent<Image>());
    tiles.back()->color = kGreen;
  }
  GameObject& widget = AddWidget(canvas, {400.0f, 400.0f});  // 100 x 100 pixels at the top-left, drawn last
  Image& image = widget.AddComponent<Image>();
  image.color = kGreen;
  // The first tile covers columns 3 to 8 and rows 471 to 476, so (4, 475) is inside it.
  const glm::ivec2 firstTile(4, kSize.y - 5);
  // Several unchanged frames are needed, because the first ones may be drawn in full before a kept
  // picture is used.
  for (int frame = 0; frame < 4; ++frame) {
    Render();
    EXPECT_TRUE(IsGreen(Pixel(50, 50))) << "frame " << frame << ": " << Show(Pixel(50, 50));
    EXPECT_TRUE(IsGreen(Pixel(firstTile.x, firstTile.y))) << "frame " << frame;
  }
  image.color = kRed;
  Render();
  EXPECT_TRUE(IsRed(Pixel(50, 50))) << Show(Pixel(50, 50));
  EXPECT_TRUE(IsGreen(Pixel(firstTile.x, firstTile.y)));
  // Changes a widget at the start of the drawing order, after the change above to the last one, so
  // a change anywhere in the kept part must be noticed.
  tiles.front()->color = kRed;
  Render();
  EXPECT_TRUE(IsRed(Pixel(firstTile.x, firstTile.y))) << Show(Pixel(firstTile.x, firstTile.y));
  // The widget moves from rows 0-99 to rows 200-299. Its old place must show the sky again, which
  // fails if a stale picture is still laid over the scene.
  widget.GetComponent<RectTransform>()->anchoredPosition = glm::vec2(0.0f, -800.0f);  // 200 pixels down
  Render();
  EXPECT_TRUE(IsSky(Pixel(50, 50))) << Show(Pixel(50, 50));
  EXPECT_TRUE(IsRed(Pixel(50, 250))) << Show(Pixel(50, 250));
  widget.SetActive(false);
  tiles.front()->GetGameObject().SetActive(false);
  Render();
  EXPECT_TRUE(IsSky(Pixel(50, 250))) << Show(Pixel(50, 250));
  EXPECT_FALSE(IsRed(Pixel(firstTile.x, firstTile.y))) << Show(Pixel(firstTile.x, firstTile.y));
}

TEST_F(GlRendererTest, DrawsLaterSiblingsAndHigherCanvasesOnTop) {
  GameObject& low = AddCanvas();
  GameObject& high = AddCanvas();
  high.GetComponent<Canvas>()->sortingOrder = 1;
  // The higher canvas gets its widget first, so the order in which the widgets were made would put
  // red on top; only sortingOrder can make green win.
  AddWidget(high, {400.0f, 400.0f}).AddComponent<Image>().color = kGreen;
  AddWidget(low, {400.0f, 400.0f}).AddComponent<Image>().color = kRed;
  GameObject& below = AddWidget(low, {400.0f, 400.0f}, {1.0f, 1.0f});
  below.AddComponent<Image>().color = kGreen;
  AddWidget(low, {400.0f, 400.0f}, {1.0f, 1.0f}).AddComponent<Image>().color = kRed;
  Render();
  EXPECT_TRUE(IsGreen(Pixel(50, 50)));          // the higher canvas wins
  EXPECT_TRUE(IsRed(Pixel(kSize.x - 50, 50)));  // the later sibling wins
}

TEST_F(GlRendererTest, ClipsWidgetsBelowAMaskToItsRect) {
  GameObject& canvas = AddCanvas();
  GameObject& mask = AddWidget(canvas, {400.0f, 400.0f});  // pixels 0..100 at the top-left
  mask.AddComponent<RectMask2D>();
  // Twice as wide as the mask: only its left half may show.
  AddWidget(mask, {800.0f, 200.0f}).AddComponent<Image>().color = kGreen;
  // Wholly right of the mask: nothing of it may show.
  GameObject& outside = AddWidget(mask, {200.0f, 200.0f});
  // 520 units put it at columns 130 to 179, so of the samples below 150 falls on it, and 106 and
  // 190 on the wide green widget alone.
  outside.GetComponent<RectTransform>()->anchoredPosition = glm::vec2(520.0f, 0.0f);
  outside.AddComponent<Image>().color = kRed;
  Render();
  for (int x : {20, 60, 95}) EXPECT_TRUE(IsGreen(Pixel(x, 25))) << x << ": " << Show(Pixel(x, 25));
  for (int x : {106, 150, 190}) {
    EXPECT_FALSE(IsGreen(Pixel(x, 25))) << x << ": " << Show(Pixel(x, 25));
    EXPECT_FALSE(IsRed(Pixel(x, 25))) << x << ": " << Show(Pixel(x, 25));
  }

  // Without the mask the same widgets reach past it.
  mask.GetComponent<RectMask2D>()->SetEnabled(false);
  // Shows that the mask did the clipping: unmasked, green runs to column 199, with red over it
  // from 130 because it is the later sibling.
  Render();
  EXPECT_TRUE(IsGreen(Pixel(115, 25))) << Show(Pixel(115, 25));
  EXPECT_TRUE(IsRed(Pixel(170, 25))) << Show(Pixel(170, 25));
}

TEST_F(GlRendererTest, ShowsButtonStatesAPlayerCanTellApart) {
  GameObject& canvas = AddCanvas();
  GameObject& object = AddWidget(canvas, {600.0f, 300.0f}, {0.5f, 0.5f});
  object.AddComponent<Image>().color = glm::vec4(0.2f, 0.6f, 1.0f, 1.0f);
  Button& button = object.AddComponent<Button>();
  // The sample sits in the middle of the 150 x 75 pixel button, clear of its edges and corners.
  const glm::ivec2 centre = kSize / 2;
  Render();
  const glm::u8vec4 normal = Pixel(centre.x, centre.y);
  button.SetPressedInternal(true);
  Render();
  const glm::u8vec4 pressed = Pixel(centre.x, centre.y);
  // The press is released before the button is disabled, so the third sample shows the disabled
  // look alone.
  button.SetPressedInternal(false);
  button.SetInteractable(false);
  Render();
  const glm::u8vec4 disabled = Pixel(centre.x, centre.y);
  auto brightness = [](glm::u8vec4 c) { return c.r + c.g + c.b; };
  auto saturation = [](glm::u8vec4 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
  // Pressed must be darker by more than 40 of the 765 possible, and disabled must lose over half
  // its colour. The strongly blue base leaves room for both: untinted, (51, 153, 255) has a
  // saturation of 204.
  EXPECT_LT(brightness(pressed) + 40, brightness(normal));
  EXPECT_LT(saturation(disabled) * 2, saturation(normal));
}

TEST_F(GlRendererTest, FillsTheSliderTrackInProportionToItsValue) {
  GameObject& canvas = AddCanvas();
  GameObject& object = AddWidget(canvas, {800.0f, 120.0f}, {0.5f, 0.5f});
  object.AddComponent<Image>().color = glm::vec4(1.0f);
  Slider& slider = object.AddComponent<Slider>();
  const int y = kSize.y / 2;
  // Across the track from 12% to 88% of its width, the share that shows the fill's green.
  auto filledShare = [&] {
    // Takes 41 samples, 4 pixels apart, and returns a fraction. The total is counted in the loop
    // so it follows the range if that changes.
    int filled = 0, total = 0;
    for (int x = kSize.x / 2 - 80; x <= kSize.x / 2 + 80; x += 4, ++total)
      filled += IsGreen(Pixel(x, y)) ? 1 : 0;
    return static_cast<float>(filled) / static_cast<float>(total);
  };
  for (float value : {0.0f, 0.25f, 0.75f, 1.0f}) {
    SCOPED_TRACE(value);
    slider.SetValue(value);
    Render();
    // The track is 200 pixels wide and sampling starts 20 pixels in and spans 160. A value of 0.25
    // fills 50 pixels, so 30 / 160 = 0.19 of the samples; 0.75 gives 0.81. The clamp covers 0 and
    // 1, whose ends lie outside the sampled span.
    const float expected = std::clamp((value * 200.0f - 20.0f) / 160.0f, 0.0f, 1.0f);
    // The tolerance of 0.12 is about 19 pixels of track, room for the shape of the fill's end but
    // far less than the step between two tested values.
    EXPECT_NEAR(filledShare(), expected, 0.12f);
  }
}

TEST_F(GlRendererTest, DrawsTextInsideItsRectWithTheCulturesCharacters) {
  GameObject& canvas = AddCanvas();
  GameObject& label = AddWidget(canvas, {1000.0f, 300.0f}, {0.5f, 0.5f});  // 250 x 75 px, centred
  Text& text = label.AddComponent<Text>();
  text.fontSize = 160.0f;
  text.color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  text.text = "";
  Render();
  // The same label with empty text is the baseline, so whatever differs later is glyphs alone.
  const std::vector<glm::u8vec4> empty = Picture();
  const glm::ivec2 min(10, kSize.y / 2 - 37), max(kSize.x - 10, kSize.y / 2 + 37);
  // Changes the label's text and draws a frame on each call, so the text stays as the last call
  // left it.
  auto ink = [&](const char* utf8) {
    text.text = utf8;
    Render();
    return InkIn(min, max, empty);
  };
  EXPECT_GT(ink("$"), 100);
  EXPECT_GT(ink("\u20AC"), 100);
  // Comparing with the same digits without the separator shows that the comma itself is drawn.
  EXPECT_GT(ink("1,5"), ink("15"));
  EXPECT_GT(ink("1.5"), ink("15"));
  // Group separators are blanks, not a missing-character mark.
  const int plain = ink("1000");
  // The escape takes exactly four hex digits, so this is 1, a no-break space, then 000. A blank
  // adds no ink, so the count may differ from 1000 by an eighth at most, which a visible
  // replacement mark would exceed.
  EXPECT_NEAR(ink("1\u00A0000"), plain, plain / 8);
  EXPECT_NEAR(ink("1\u202F000"), plain, plain / 8);
  // Nothing outside the rect's rows.
  text.text = "$1 234";
  Render();
  // The 4 spare rows allow for smoothing at the rect's edge, and an exact 0 then means no glyph
  // strays above or below it.
  EXPECT_EQ(InkIn({0, 0}, {kSize.x, min.y - 4}, empty), 0);
  EXPECT_EQ(InkIn({0, max.y + 4}, {kSize.x, kSize.y}, empty), 0);
}

TEST_F(GlRendererTest, WrapsLongTextAtSpacesInsideItsRect) {
  GameObject& canvas = AddCanvas();
  GameObject& label = AddWidget(canvas, {200.0f, 800.0f}, {0.5f, 1.0f});  // 50 x 200 px, top centre
  Text& text = label.AddComponent<Text>();
  // 80 canvas units are 20 pixels, so line n fills rows 20n to 20n + 19. The checks below look at
  // rows 20n + 4 to 20n + 15, leaving the gaps between lines out.
  text.fontSize = 80.0f;  // 20 px lines
  text.color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  text.alignment = TextAlignment::TopLeft;
  Render();
  const std::vector<glm::u8vec4> empty = Picture();
  text.text = "one two six ten";  // a word fits a line, two do not
  Render();
  const int left = kSize.x / 2 - 25, right = kSize.x / 2 + 25;
  EXPECT_EQ(InkIn({0, 0}, {left - 2, 240}, empty), 0) << "left of the rect";
  EXPECT_EQ(InkIn({right + 2, 0}, {kSize.x, 240}, empty), 0) << "right of the rect";
  // Four lines from the top, one word each, and nothing below them.
  for (int line = 0; line < 4; ++line) {
    SCOPED_TRACE(line);
    EXPECT_GT(InkIn({left, line * 20 + 4}, {right, line * 20 + 16}, empty), 20);
  }
  // Starts 6 rows into a fifth line, so descenders of the fourth do not count, but a fifth line
  // would.
  EXPECT_EQ(InkIn({left, 4 * 20 + 6}, {right, 240}, empty), 0);
}

TEST_F(GlRendererTest, DrawsWorldLabelsAndParticlesWhereTheyAre) {
  AddCamera();
  GameObject& label = scene().CreateObject("Label");
  label.GetTransform().localPosition = glm::vec3(0.0f, 2.0f, 10.0f);
  auto& text = label.AddComponent<WorldText>();
  text.text = "888";
  text.size = 1.5f;
  GameObject& sparks = scene().CreateObject("Sparks");
  sparks.GetTransform().localPosition = glm::vec3(0.0f, -2.0f, 10.0f);
  auto& world = sparks.AddComponent<ParticleSystem>();
  // Zero speed and a lifetime of 10 seconds keep the single particle where it was emitted, still
  // alive in the one frame that is checked.
  world.startSpeed = 0.0f;
  world.startSize = 1.5f;
  world.startLifetime = 10.0f;
  world.Emit(1);
  GameObject& coins = scene().CreateObject("Coins");
  auto& screen = coins.AddComponent<ParticleSystem>();
  // For a screen-space system, positions and sizes are in pixels: the coin is 40 pixels across,
  // while the spark's 1.5 is in world units.
  screen.screenSpace = true;
  screen.simulationSpace = ParticleSimulationSpace::World;
  screen.startSpeed = 0.0f;
  screen.startSize = 40.0f;
  screen.startLifetime = 10.0f;
  coins.GetTransform().localPosition = glm::vec3(50.0f, 50.0f, 0.0f);  // pixels from the bottom-left
  screen.Emit(1);
  Render();
  // The label sits above the middle, the spark below it, the coin near the bottom-left corner.
  const glm::ivec2 centre = kSize / 2;
  // At distance 10 with a half view angle of 30 degrees this is 480 / 11.55, about 41.6 pixels per
  // unit. Two units are then 83 pixels, which puts the label at row 157 and the spark at row 323.
  const float pixelsPerUnit = static_cast<float>(kSize.y) / (2.0f * 10.0f * std::tan(glm::radians(30.0f)));
  const int labelY = centre.y - static_cast<int>(2.0f * pixelsPerUnit);
  int labelInk = 0;
  // One pixel could fall into a gap within or between the digits, so 31 samples along the label's
  // middle row are taken, and more than 5 must be something other than sky.
  for (int x = centre.x - 30; x <= centre.x + 30; x += 2) labelInk += IsSky(Pixel(x, labelY)) ? 0 : 1;
  EXPECT_GT(labelInk, 5);
  EXPECT_FALSE(IsSky(Pixel(centre.x, centre.y + static_cast<int>(2.0f * pixelsPerUnit))));
  EXPECT_FALSE(IsSky(Pixel(50, kSize.y - 50)));
  // The opposite corner stays sky, so the coin check cannot pass just because the whole bottom of
  // the picture was painted over.
  EXPECT_TRUE(IsSky(Pixel(kSize.x - 50, kSize.y - 50)));
}

TEST_F(GlRendererTest, DrawsWorldLabelsFacingTheCameraHoweverTheirObjectIsTurned) {
  AddCamera();
  const std::vector<glm::u8vec4> empty = Picture();
  struct Case {
    const char* name;
    glm::vec3 eulerDegrees;
  } cases[] = {{"unturned", {0.0f, 0.0f, 0.0f}},
               {"turned away", {0.0f, 180.0f, 0.0f}},
               {"turned edge-on", {0.0f, 90.0f, 0.0f}},
               {"tipped over", {0.0f, 30.0f, 100.0f}}};
  int unturned = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& car = scene().CreateObject("Car");
    car.GetTransform().localPosition = glm::vec3(0.0f, 0.0f, 10.0f);
    car.GetTransform().SetLocalEulerAngles(c.eulerDegrees);
    // The label is a child of the turned car and inherits its rotation, which the renderer must
    // disregard when placing the glyphs.
    auto& text = scene().CreateObject("Label", &car).AddComponent<WorldText>();
    text.text = "888";
    text.size = 1.5f;
    Render();
    // The same glyphs, as wide and as high, in the middle of the view.
    const int ink = InkIn({kSize.x / 2 - 60, kSize.y / 2 - 30}, {kSize.x / 2 + 60, kSize.y / 2 + 30}, empty);
    // The first case sets the reference count for the rest, so the unturned entry must stay first
    // in the table.
    if (unturned == 0) unturned = ink;
    EXPECT_GT(ink, 100);
    // Allows 5% for rounding. A label turned edge-on would shrink to almost nothing, and one
    // tipped over would reach out of the measured box.
    EXPECT_NEAR(ink, unturned, unturned / 20);
    scene().Destroy(car);
  }
}

TEST_F(GlRendererTest, RimsWorldLabelsInDarkAndDrawsTheirCoinFlatBeforeTheText) {
  AddCamera();
  GameObject& label = scene().CreateObject("Label");
  label.GetTransform().localPosition = glm::vec3(0.0f, 0.0f, 10.0f);
  auto& text = label.AddComponent<WorldText>();
  text.text = "888";
  text.size = 1.2f;
  text.color = glm::vec4(1.0f);
  text.icon = WorldTextIcon::Coin;
  Render();
  // On the sky: white glyphs with a dark rim around them, and a gold disc left of them.
  int white = 0, dark = 0, goldLeft = 0, goldRight = 0;
  const glm::ivec2 centre = kSize / 2;
  for (int y = centre.y - 25; y <= centre.y + 25; ++y)
    for (int x = centre.x - 80; x <= centre.x + 80; ++x) {
      const glm::u8vec4 c = Pixel(x, y);
      if (c.r > 235 && c.g > 235 && c.b > 235) ++white;
      if (c.r < 70 && c.g < 70 && c.b < 70) ++dark;
      // Low blue separates gold from the white glyphs, and high red and green separate it from the
      // dark rim and the sky.
      const bool gold = c.r > 190 && c.g > 130 && c.b < 110;
      (x < centre.x - 20 ? goldLeft : goldRight) += gold ? 1 : 0;
    }
  EXPECT_GT(white, 150);
  EXPECT_GT(dark, 150) << "the glyphs' rim";
  EXPECT_GT(goldLeft, 60) << "the coin";
  // Needs exactly none on the right, so the coin is drawn once, left of the text, and does not
  // tint the glyphs.
  EXPECT_EQ(goldRight, 0);
}

TEST_F(GlRendererTest, DrawsScreenParticlesOverTheGameCanvasAndUnderHigherOverlays) {
  AddCamera();
  // A green panel on the game canvas over the left half, a red overlay canvas above it over
  // the right half; a coin in the middle of each half.
  AddWidget(AddCanvas(), {540.0f, 1920.0f}).AddComponent<Image>().color = kGreen;
  GameObject& overlay = AddCanvas();
  // Puts this canvas above the default-order one. The coins are drawn between the two, so a coin's
  // visibility depends on which canvas it overlaps.
  overlay.GetComponent<Canvas>()->sortingOrder = 10;
  AddWidget(overlay, {540.0f, 1920.0f}, {1.0f, 1.0f}).AddComponent<Image>().color = kRed;
  for (float x : {kSize.x * 0.25f, kSize.x * 0.75f}) {
    GameObject& coin = scene().CreateObject("Coin");
    coin.GetTransform().localPosition = glm::vec3(x, kSize.y * 0.5f, 0.0f);  // pixels
    auto& system = coin.AddComponent<ParticleSystem>();
    system.screenSpace = true;
    system.simulationSpace = ParticleSimulationSpace::World;
    system.startSpeed = 0.0f;
    system.startSize = 40.0f;
    system.startLifetime = 10.0f;
    // Gold fails both IsGreen and IsRed, so either check tells the coin apart from the panel
    // beneath or above it.
    system.startColor = glm::vec4(1.0f, 0.85f, 0.2f, 1.0f);
    system.Emit(1);
  }
  Render();
  EXPECT_FALSE(IsGreen(Pixel(kSize.x / 4, kSize.y / 2))) << "the coin over the game canvas shows";
  EXPECT_TRUE(IsRed(Pixel(kSize.x * 3 / 4, kSize.y / 2))) << "the overlay covers the coin under it";
}

TEST_F(GlRendererTest, WritesRequestedScreenshotsTheSizeOfTheFramebuffer) {
  test::TempDir dir;
  AddCamera();
  AddMesh(MeshKind::Box, {0.0f, 0.0f, 6.0f}, glm::vec3(1.5f), kRed);
  AddWidget(AddCanvas(), {400.0f, 400.0f}).AddComponent<Image>().color = kGreen;
  // The first path lies in folders that do not exist yet, so saving has to create them. Two
  // requests before one frame show that a later request does not replace an earlier one.
  const std::filesystem::path first = dir / "new/folder/shot.png", second = dir / "again.png";
  (*engine)->RequestScreenshot(first);
  (*engine)->RequestScreenshot(second);
  Render();
  // Both requests must have been served by the single frame just drawn.
  EXPECT_EQ((*engine)->PendingScreenshots(), 0u);
  for (const auto& file : {first, second}) {
    SCOPED_TRACE(file.string());
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels makes stb_image return 4 bytes per pixel whatever the file holds,
    // which the indexing below depends on; channels receives the file's own count.
    unsigned char* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, kSize.x);
    EXPECT_EQ(height, kSize.y);
    // Rows are stored from the top with no padding, so pixel (40, 40) starts at byte (40 * 270 +
    // 40) * 4 = 43360.
    auto at = [&](int x, int y) {
      const unsigned char* p =
          pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      return glm::u8vec4(p[0], p[1], p[2], p[3]);
    };
    EXPECT_TRUE(IsGreen(at(40, 40)));  // the picture's top is the screen's top
    EXPECT_TRUE(IsRed(at(kSize.x / 2, kSize.y / 2)));
    EXPECT_TRUE(IsSky(at(kSize.x - 10, 5)));
    stbi_image_free(pixels);
  }
}

TEST_F(GlRendererTest, ReportsAScreenshotItCannotWrite) {
  test::TempDir dir;
  // The temporary stream closes at the end of the statement, leaving a plain file where the next
  // path needs a folder, so the save must fail.
  std::ofstream(dir / "file") << "not a folder";
  Render();
  // Starts after the frame, so the captured error comes from the save and not from rendering.
  LogCapture log;
  EXPECT_FALSE(renderer->SaveScreenshot(dir / "file" / "shot.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RENDER:"));
  // A save to a good path straight afterwards shows that the failed one left the renderer usable.
  EXPECT_TRUE(renderer->SaveScreenshot(dir / "shot.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
}

}  // namespace
}  // namespace bd
