/*
 * Checks a transform's pose, its order among siblings and its Euler angle conversions against
 * values worked out by hand. Objects are created in a test engine's scene, posed through local
 * fields or world setters, and read back through the world accessors, so the parent chain is
 * composed on the way. Near compares vectors and SameRotation compares quaternions, since
 * different quaternions or angle triples can stand for one turn. Table-driven tests that need
 * objects build a fresh engine per case, which keeps root lists and sibling indices free of
 * objects from earlier cases.
 */
#include "engine/scene/Transform.h"

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <glm/gtx/string_cast.hpp>

#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

constexpr float kTolerance = 1e-4f;

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected,
                                float tolerance = kTolerance) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << glm::to_string(actual) << " is not " << glm::to_string(expected);
}

// Same rotation: q and -q are the same turn. The angle between them is taken in double, from
// the chord, which stays precise for tiny angles where acos of a float dot does not.
::testing::AssertionResult SameRotation(const glm::quat& actual, const glm::quat& expected,
                                        double toleranceDegrees = 0.01) {
  glm::dquat a = glm::normalize(glm::dquat(actual));
  glm::dquat b = glm::normalize(glm::dquat(expected));
  // Without the flip, q against -q would give a sum of length 0 and so an angle of 180 degrees,
  // although both are the same turn.
  if (glm::dot(a, b) < 0.0) b = -b;
  double angle = glm::degrees(2.0 * std::atan2(glm::length(a - b), glm::length(a + b)));
  if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << glm::to_string(actual) << " is " << angle << " degrees from " << glm::to_string(expected);
}

std::vector<std::string> Names(const std::vector<Transform*>& transforms) {
  std::vector<std::string> names;
  for (const Transform* t : transforms) names.push_back(t->Owner().name);
  return names;
}

TEST(Transform, ComposesWorldPoseThroughParentChain) {
  TestEngine t;
  Scene& scene = t.scene();
  GameObject& grandparent = scene.CreateObject("Grandparent");
  GameObject& parent = scene.CreateObject("Parent", &grandparent);
  GameObject& child = scene.CreateObject("Child", &parent);
  grandparent.GetTransform().localPosition = {10, 0, 0};
  grandparent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  grandparent.GetTransform().localScale = glm::vec3(2.0f);
  // One unit along the grandparent's forward is stretched by its scale of 2, which puts the parent
  // at x = 10 + 2 * 1 = 12.
  parent.GetTransform().localPosition = {0, 0, 1};  // grandparent's forward is world +X
  parent.GetTransform().localScale = glm::vec3(3.0f);
  child.GetTransform().localPosition = {1, 0, 0};  // parent's right is world -Z, at scale 6
  child.GetTransform().SetLocalEulerAngles({0, 90, 0});
  // The uneven scale sits on the last link. On a parent with a turned child it could shear that
  // child, and no three-number scale describes a shear exactly.
  child.GetTransform().localScale = {1, 2, 0.5f};

  EXPECT_TRUE(Near(parent.GetTransform().Position(), {12, 0, 0}));
  EXPECT_TRUE(Near(child.GetTransform().Position(), {12, 0, -6}));
  EXPECT_TRUE(SameRotation(child.GetTransform().Rotation(), Transform::QuatFromEuler({0, 180, 0})));
  EXPECT_TRUE(Near(child.GetTransform().LossyScale(), {6, 12, 3}));
  EXPECT_TRUE(Near(child.GetTransform().Forward(), {0, 0, -1}));
  // The child's z scale is 2 * 3 * 0.5 = 3 and its forward is -Z, so local z = 1 lands 3 further
  // along, at -9.
  EXPECT_TRUE(Near(child.GetTransform().TransformPoint({0, 0, 1}), {12, 0, -6 - 3}));
  EXPECT_TRUE(Near(child.GetTransform().InverseTransformPoint({12, 0, -9}), {0, 0, 1}));

  // Setting the world pose through the chain lands where asked.
  child.GetTransform().SetPosition({1, 2, 3});
  child.GetTransform().SetRotation(Transform::QuatFromEuler({10, 20, 30}));
  // The position was set first, so this also shows that turning the child pivots it about its own
  // origin and leaves it in place.
  EXPECT_TRUE(Near(child.GetTransform().Position(), {1, 2, 3}));
  EXPECT_TRUE(SameRotation(child.GetTransform().Rotation(), Transform::QuatFromEuler({10, 20, 30})));
  EXPECT_TRUE(Near(child.GetTransform().EulerAngles(), {10, 20, 30}, 1e-3f));
  // The child is tilted and its parents scale by 6, yet y grows by 1: the offset is taken in world
  // axes and world units.
  child.GetTransform().Translate({0, 1, 0});
  EXPECT_TRUE(Near(child.GetTransform().Position(), {1, 3, 3}));
}

TEST(Transform, ReparentsKeepingWorldPoseOrLocalPose) {
  struct Case {
    const char* name;
    glm::vec3 parentPosition, parentEuler;
    float parentScale;
  };
  const Case cases[] = {
      {"identity", {0, 0, 0}, {0, 0, 0}, 1.0f},         {"moved", {5, -2, 7}, {0, 0, 0}, 1.0f},
      {"turned", {0, 0, 0}, {30, 60, 90}, 1.0f},        {"scaled", {1, 1, 1}, {0, 0, 0}, 4.0f},
      {"everything", {-3, 8, 2}, {-45, 200, 15}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine t;
    Transform& parent = t.scene().CreateObject("Parent").GetTransform();
    parent.localPosition = c.parentPosition;
    parent.SetLocalEulerAngles(c.parentEuler);
    parent.localScale = glm::vec3(c.parentScale);
    Transform& kept = t.scene().CreateObject("Kept").GetTransform();
    Transform& local = t.scene().CreateObject("Local").GetTransform();
    for (Transform* tr : {&kept, &local}) {
      tr->localPosition = {1, 2, 3};
      tr->SetLocalEulerAngles({10, 20, 30});
      tr->localScale = {2, 2, 2};
    }
    const glm::quat rotation = Transform::QuatFromEuler({10, 20, 30});

    // With true the local values are recomputed to hold the world pose. In the scaled case, with
    // the parent at (1, 1, 1) and scale 4, the local position becomes (0, 0.25, 0.5) and the local
    // scale 0.5.
    kept.SetParent(&parent, true);
    EXPECT_EQ(kept.Parent(), &parent);
    EXPECT_TRUE(Near(kept.Position(), {1, 2, 3}));
    EXPECT_TRUE(SameRotation(kept.Rotation(), rotation));
    EXPECT_TRUE(Near(kept.LossyScale(), {2, 2, 2}));

    // With false the local values stay and the world pose changes: in the scaled case (1, 2, 3)
    // lands at (5, 9, 13), with world scale 2 * 4 = 8.
    local.SetParent(&parent, false);
    EXPECT_TRUE(Near(local.localPosition, {1, 2, 3}));
    EXPECT_TRUE(Near(local.Position(), parent.TransformPoint({1, 2, 3})));
    EXPECT_TRUE(SameRotation(local.Rotation(), parent.Rotation() * rotation));
    EXPECT_TRUE(Near(local.LossyScale(), glm::vec3(2 * c.parentScale)));
    EXPECT_THAT(Names(parent.Children()), ::testing::ElementsAre("Kept", "Local"));

    // Back to a root, world pose kept; it goes last among the roots.
    kept.SetParent(nullptr, true);
    EXPECT_EQ(kept.Parent(), nullptr);
    EXPECT_TRUE(Near(kept.Position(), {1, 2, 3}));
    EXPECT_TRUE(SameRotation(kept.Rotation(), rotation));
    EXPECT_TRUE(Near(kept.localScale, {2, 2, 2}));
    EXPECT_THAT(Names(parent.Children()), ::testing::ElementsAre("Local"));
    EXPECT_THAT(Names(t.scene().Roots()), ::testing::ElementsAre("Parent", "Kept"));
  }
}

TEST(Transform, MovesSiblingsByIndex) {
  enum class Move { ToIndex, First, Last };
  struct Case {
    const char* name;
    int moved;  // index before the move
    Move move;
    // The index the object has after the move, counted with it already taken out of its old place:
    // a to 2 gives b, c, a, d. Values beyond either end are clamped, and First and Last ignore it.
    int to;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"b to 0", 1, Move::ToIndex, 0, {"b", "a", "c", "d"}},
      {"a to 2", 0, Move::ToIndex, 2, {"b", "c", "a", "d"}},
      {"a to 3", 0, Move::ToIndex, 3, {"b", "c", "d", "a"}},
      {"d to 1", 3, Move::ToIndex, 1, {"a", "d", "b", "c"}},
      {"b stays", 1, Move::ToIndex, 1, {"a", "b", "c", "d"}},
      {"c past the end", 2, Move::ToIndex, 99, {"a", "b", "d", "c"}},
      {"d before the start", 3, Move::ToIndex, -99, {"d", "a", "b", "c"}},
      {"c first", 2, Move::First, 0, {"c", "a", "b", "d"}},
      {"b last", 1, Move::Last, 0, {"a", "c", "d", "b"}},
  };
  for (bool amongRoots : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (amongRoots ? " among roots" : " among children"));
      TestEngine t;
      GameObject* parent = amongRoots ? nullptr : &t.scene().CreateObject("Parent");
      for (const char* name : {"a", "b", "c", "d"}) t.scene().CreateObject(name, parent);
      if (parent != nullptr)
        parent->GetTransform().SetSiblingIndex(0);  // a parent's own move leaves its children
      // Read again after the move, so this has to refer to the live list; a copy would still show
      // the old order.
      const std::vector<Transform*>& list =
          amongRoots ? t.scene().Roots() : parent->GetTransform().Children();
      Transform& moved = *list[static_cast<size_t>(c.moved)];
      EXPECT_EQ(moved.GetSiblingIndex(), c.moved);
      switch (c.move) {
        case Move::ToIndex:
          moved.SetSiblingIndex(c.to);
          break;
        case Move::First:
          moved.SetAsFirstSibling();
          break;
        case Move::Last:
          moved.SetAsLastSibling();
          break;
      }
      EXPECT_EQ(Names(list), c.expected);
      for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->GetSiblingIndex(), static_cast<int>(i));
      if (parent != nullptr) {
        EXPECT_EQ(parent->GetTransform().FirstChild(), list.front());
      }
    }
  }
}

TEST(Transform, AppliesEulerAnglesZThenXThenY) {
  struct Case {
    glm::vec3 euler, input, expected;
  };
  // The first three cases tell the order apart: for (0, 90, 90), turning Y before Z would send +X
  // to -Z, not to +Y. The last two fix the direction of a single turn.
  const Case cases[] = {
      // Z first turns +X to +Y; the Y turn then leaves it there.
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
      // X first tips +Z down to -Y; the Y turn then leaves it there.
      {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
      // Z then X: +X goes to +Y, then X tips +Y to +Z.
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
      // Yaw alone swings +Z towards +X.
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(glm::to_string(c.euler));
    EXPECT_TRUE(Near(Transform::QuatFromEuler(c.euler) * c.input, c.expected));
  }
}

TEST(Transform, RoundTripsEulerAnglesIncludingGimbalLock) {
  struct Case {
    glm::vec3 euler;
    bool unique;  // the angles read back must equal the input (mod 360)
  };
  // At a pitch of 90 or -90, yaw and roll turn about the same axis and cannot be told apart.
  // Beyond that, a second triple with a smaller pitch describes the same turn, such as (80, 200,
  // 210) for (100, 20, 30). The cases at 89.9 show that angles close to the pole must still be
  // recovered separately.
  const Case cases[] = {
      {{0, 0, 0}, true},        {{30, 45, 60}, true},        {{10, 200, 350}, true},
      {{-30, -45, -60}, true},  {{359.5f, 0.5f, 180}, true}, {{45, 0, 0}, true},
      {{0, 0, 135}, true},      {{80, 10, 20}, true},        {{89, 30, 60}, true},
      {{89.5f, 30, 60}, true},  {{89.9f, 120, 200}, true},   {{-89.9f, 250, 10}, true},
      {{90, 30, 0}, false},     {{90, 30, 60}, false},       {{-90, 10, 20}, false},
      {{270, 100, 300}, false}, {{450, 0, 0}, false},        {{180, 0, 0}, false},
      {{100, 20, 30}, false},   {{-120, 400, -700}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(glm::to_string(c.euler));
    glm::quat q = Transform::QuatFromEuler(c.euler);
    glm::vec3 back = Transform::EulerFromQuat(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_TRUE(SameRotation(Transform::QuatFromEuler(back), q));
    if (c.unique) {
      for (int i = 0; i < 3; ++i) {
        // The inner fmod keeps the sign, so -30 becomes 330 only after adding 360; the outer one
        // brings 30 + 360 back to 30.
        float expected = std::fmod(std::fmod(c.euler[i], 360.0f) + 360.0f, 360.0f);
        float diff = std::abs(back[i] - expected);
        // Measured around the circle, so 359.999 against 0 counts as 0.001 apart.
        EXPECT_LT(std::min(diff, 360.0f - diff), 0.01f) << "axis " << i << " read back " << back[i];
      }
    }
    // Through the object API as well.
    TestEngine t;
    Transform& tr = t.scene().CreateObject("O").GetTransform();
    tr.SetEulerAngles(c.euler);
    EXPECT_TRUE(SameRotation(Transform::QuatFromEuler(tr.EulerAngles()), q));
    EXPECT_TRUE(SameRotation(Transform::QuatFromEuler(tr.LocalEulerAngles()), q));
  }
}

TEST(Transform, GivesAxesForYaw90) {
  TestEngine t;
  Transform& tr = t.scene().CreateObject("O").GetTransform();
  tr.SetEulerAngles({0, 90, 0});
  EXPECT_TRUE(Near(tr.Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(tr.Right(), {0, 0, -1}));
  EXPECT_TRUE(Near(tr.Up(), {0, 1, 0}));
  // Turning by its own axes: a further yaw 90 faces backwards.
  tr.Rotate({0, 90, 0});
  EXPECT_TRUE(Near(tr.Forward(), {0, 0, -1}));
  // Numbers are compared here, so the read-back has to pick (0, 180, 0) over (180, 0, 180), which
  // is the same turn.
  EXPECT_TRUE(Near(tr.EulerAngles(), {0, 180, 0}, 1e-3f));
}

TEST(Transform, LeavesParentWhenObjectIsFreed) {
  TestEngine t;
  GameObject& parent = t.scene().CreateObject("Parent");
  GameObject& doomed = t.scene().CreateObject("Doomed", &parent);
  t.scene().CreateObject("Kept", &parent);
  t.scene().Destroy(doomed);
  // Runs a frame so that the destroyed object's memory is gone before the parent's child list is
  // read.
  t.Step();
  EXPECT_THAT(Names(parent.GetTransform().Children()), ::testing::ElementsAre("Kept"));
  // Kept was created second, so its index has to drop from 1 to 0 to close the gap.
  EXPECT_EQ(parent.GetTransform().GetChild(0).GetSiblingIndex(), 0);
  EXPECT_EQ(parent.GetTransform().FirstChild(), &parent.GetTransform().GetChild(0));
  parent.GetTransform().GetChild(0).SetParent(nullptr);
  EXPECT_EQ(parent.GetTransform().FirstChild(), nullptr) << "the last child left";
}

}  // namespace
}  // namespace bd
