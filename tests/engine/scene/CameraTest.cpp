/*
 * Checks the camera's conversions between world points, screen points, rays and clip space, and
 * how the scene's main camera is chosen. Screen points count pixels from the bottom left and carry
 * the depth along the camera's forward axis as z. That depth is what lets a screen point be turned
 * back into one world point. The matrices are tested against the same screen convention, so
 * drawing and picking agree.
 */
#include "engine/scene/Camera.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The viewport size is set by hand on each camera, because the pixel results depend on it. Each
// call adds one more untagged camera object to the fixture's scene.
class CameraTest : public ::testing::Test {
 protected:
  Camera& MakeCamera(const glm::vec3& position, const glm::vec3& euler, float fov, glm::vec2 viewport) {
    GameObject& object = t.scene().CreateObject("Camera");
    object.GetTransform().localPosition = position;
    object.GetTransform().SetLocalEulerAngles(euler);
    Camera& camera = object.AddComponent<Camera>();
    camera.fieldOfView = fov;
    camera.SetViewportSize(viewport);
    return camera;
  }

  test::TestEngine t;
};

TEST_F(CameraTest, ProjectsKnownPointsWithXRightYUpAndTheOriginBottomLeft) {
  // 90 degrees on a square viewport: the frustum edge at depth d is d off the axis.
  Camera& camera = MakeCamera(glm::vec3(0.0f), glm::vec3(0.0f), 90.0f, {1000.0f, 1000.0f});
  struct Case {
    const char* name;
    glm::vec3 world;
    glm::vec3 screen;
  };
  // With this view x / depth runs from -1 to 1 across the screen, so x = 5 at depth 20 is 0.25 of
  // the half width: 500 + 0.25 * 500 = 625. Behind the camera the depth is -10, the quotient turns
  // to -0.5 and the point lands at 250.
  const Case cases[] = {
      {"straight ahead", {0, 0, 10}, {500, 500, 10}},
      {"right edge", {10, 0, 10}, {1000, 500, 10}},
      {"top edge", {0, 10, 10}, {500, 1000, 10}},
      {"bottom-left corner", {-4, -4, 4}, {0, 0, 4}},
      {"halfway right, farther", {5, 0, 20}, {625, 500, 20}},
      {"behind: mirrored, negative depth", {5, 0, -10}, {250, 500, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, 1e-3f);
  }

  // Turned a quarter about Y, the camera looks along world +X.
  camera.GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
  ExpectNear(camera.WorldToScreenPoint({10, 0, 0}), {500, 500, 10}, 1e-3f);
  // After the turn the camera's right is world -Z, so this point is 10 ahead and 10 to the right,
  // on the edge of the view.
  ExpectNear(camera.WorldToScreenPoint({10, 0, -10}), {1000, 500, 10}, 1e-3f);
}

TEST_F(CameraTest, RoundTripsBetweenWorldScreenAndRays) {
  struct Pose {
    const char* name;
    glm::vec3 position;
    glm::vec3 euler;
    float fov;
    glm::vec2 viewport;
  };
  const Pose poses[] = {
      {"portrait at the origin", {0, 0, 0}, {0, 0, 0}, 60.0f, {1080, 1920}},
      {"looking down at the belts", {10, 25, -20}, {40, 15, 0}, 50.0f, {1080, 1920}},
      {"rolled landscape", {-3, 2, 8}, {-10, 200, 30}, 75.0f, {1920, 1080}},
  };
  // The sign of z is dropped when the points are used, so the last one lies 5 in front of the
  // camera.
  const glm::vec3 points[] = {{0, 0, 30}, {5, -3, 40}, {-12, 8, 25}, {20, 0, -5}};
  for (const Pose& pose : poses) {
    Camera& camera = MakeCamera(pose.position, pose.euler, pose.fov, pose.viewport);
    for (const glm::vec3& offset : points) {
      SCOPED_TRACE(testing::Message()
                   << pose.name << ", point " << offset.x << " " << offset.y << " " << offset.z);
      // A point in front of this camera: the offset turned into the camera's frame.
      const glm::vec3 world = pose.position + camera.GetTransform().Rotation() *
                                                  glm::vec3(offset.x, offset.y, std::abs(offset.z));
      const glm::vec3 screen = camera.WorldToScreenPoint(world);
      // The depth has to be passed back in, as a pixel alone stands for a whole line of points.
      ExpectNear(camera.ScreenToWorldPoint({screen.x, screen.y}, screen.z), world, 1e-3f);

      const Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      ExpectNear(ray.origin, pose.position, 1e-5f);
      // A ray is measured by true distance and not by depth: the offset (5, -3, 40) has depth 40
      // but lies about 40.42 away. This works because the direction has length 1.
      ExpectNear(ray.GetPoint(glm::distance(ray.origin, world)), world, 1e-3f);
    }
  }
}

TEST_F(CameraTest, MatricesProjectLikeWorldToScreenPoint) {
  Camera& camera = MakeCamera({2, 6, -9}, {25, -30, 0}, 55.0f, {1080, 1920});
  camera.nearClipPlane = 0.5f;
  camera.farClipPlane = 200.0f;
  const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
  struct Case {
    float depth;
    float ndcDepth;
  };
  // The near plane must land on -1 and the far plane on +1, the depth range OpenGL expects.
  for (const Case& c : {Case{0.5f, -1.0f}, Case{200.0f, 1.0f}}) {
    SCOPED_TRACE(c.depth);
    const glm::vec3 world = camera.ScreenToWorldPoint({300.0f, 1500.0f}, c.depth);
    const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // After the divide by w, -1..1 is mapped to 0..size without flipping y. Pixel (300, 1500) of
    // 1080 x 1920 is about (-0.444, 0.5625) before this step.
    const glm::vec2 screen = (glm::vec2(ndc) * 0.5f + 0.5f) * camera.ViewportSize();
    EXPECT_NEAR(screen.x, 300.0f, 1e-2f);
    EXPECT_NEAR(screen.y, 1500.0f, 1e-2f);
    EXPECT_NEAR(ndc.z, c.ndcDepth, 1e-3f);
  }
}

TEST_F(CameraTest, MainIsTheFirstActiveCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(t.scene()), nullptr);
  Camera& untagged = MakeCamera({}, {}, 60.0f, {1080, 1920});
  Camera& hidden = MakeCamera({}, {}, 60.0f, {1080, 1920});
  Camera& disabled = MakeCamera({}, {}, 60.0f, {1080, 1920});
  Camera& main = MakeCamera({}, {}, 60.0f, {1080, 1920});
  Camera& second = MakeCamera({}, {}, 60.0f, {1080, 1920});
  // The first camera is left without the tag. The hidden and the disabled one have it and were
  // made before the expected one, so a search that skipped one of these checks would return the
  // wrong camera.
  for (Camera* camera : {&hidden, &disabled, &main, &second})
    camera->GetGameObject().tag = Camera::kMainCameraTag;
  hidden.GetGameObject().SetActive(false);
  disabled.SetEnabled(false);
  EXPECT_EQ(Camera::Main(t.scene()), &main);

  // With the main camera gone, the next one that qualifies takes over without a frame in between.
  t.scene().Destroy(main.GetGameObject());
  EXPECT_EQ(Camera::Main(t.scene()), &second);
  (void)untagged;
}

TEST_F(CameraTest, IgnoresABadViewportSize) {
  Camera& camera = MakeCamera({}, {}, 60.0f, {720, 1280});
  LogCapture log;
  // One bad side refuses the whole size, so the good side of each pair is not taken over either.
  // Each refusal logs a warning of its own.
  camera.SetViewportSize({0.0f, 1280.0f});
  camera.SetViewportSize({720.0f, std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(camera.ViewportSize(), glm::vec2(720, 1280));
  EXPECT_EQ(log.Count(LogLevel::Warning, "CAMERA: viewport"), 2);
}

}  // namespace
}  // namespace bd
