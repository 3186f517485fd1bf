/*
 * Checks which lifecycle callbacks components get, in what order and in which frame, and what
 * stays reachable after objects are disabled or destroyed. Recorder components append one labelled
 * line per callback to a shared log; a test builds objects, steps the engine and compares the
 * lines, and Take also empties the log for the next stage. Hooks let a recorder add or destroy
 * objects while a pass is running. The log is declared before the engine because recorders also
 * write a line when freed, so it has to outlive them. The last tests cover component lookup and
 * handles that go empty with their target.
 */
#include "engine/scene/Scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::CallLog;
using test::Recorder;
using test::TestEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Hook = Recorder::Hook;

// One frame of exactly one fixed step, so every pass runs once per frame.
constexpr float kOneFixedStep = Time::kDefaultFixedStep;

// a2 comes last although it sits on the first object: waking follows the order of adding, not of
// objects. Awake and OnEnable come as a pair for each component, so b1.Awake follows a1.OnEnable.
TEST(Scene, WakesComponentsInOrderAddedWhenBuildScopeCloses) {
  CallLog log;
  TestEngine t;
  t.Build([&](Scene& scene) {
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    a.AddComponent<Recorder>(log, "a1");
    b.AddComponent<Recorder>(log, "b1");
    {
      // Only the outermost scope wakes.
      Scene::BuildScope inner(scene);
      a.AddComponent<Recorder>(log, "a2");
    }
    // Still inside the outer scope: closing the inner one must have woken nothing.
    EXPECT_THAT(log.Lines(), IsEmpty());
  });
  EXPECT_THAT(log.Take(),
              ElementsAre("a1.Awake", "a1.OnEnable", "b1.Awake", "b1.OnEnable", "a2.Awake", "a2.OnEnable"));
}

TEST(Scene, WakesComponentAtOnceOutsideBuildScope) {
  CallLog log;
  TestEngine t;
  GameObject& o = t.scene().CreateObject("O");
  o.AddComponent<Recorder>(log, "a");
  EXPECT_THAT(log.Take(), ElementsAre("a.Awake", "a.OnEnable"));
}

// Both components start before the first fixed step, then each pass runs over both before the next
// pass begins. The second frame has no Start lines, as a component starts once.
TEST(Scene, RunsPassesInCreationOrderWithStartOnceFirst) {
  CallLog log;
  TestEngine t;
  t.Build([&](Scene& scene) {
    GameObject& first = scene.CreateObject("First");
    GameObject& second = scene.CreateObject("Second");
    // Creation order of components, not of objects or tree position.
    second.AddComponent<Recorder>(log, "b");
    first.AddComponent<Recorder>(log, "a");
    second.GetTransform().SetParent(&first.GetTransform());
  });
  log.Clear();
  t.Step(1, kOneFixedStep);
  EXPECT_THAT(log.Take(), ElementsAre("b.Start", "a.Start", "b.FixedUpdate", "a.FixedUpdate", "b.Update",
                                      "a.Update", "b.LateUpdate", "a.LateUpdate"));
  t.Step(1, kOneFixedStep);
  EXPECT_THAT(log.Take(), ElementsAre("b.FixedUpdate", "a.FixedUpdate", "b.Update", "a.Update",
                                      "b.LateUpdate", "a.LateUpdate"));
}

// Take the FixedUpdate case. The component joins in the first of frame 1's two fixed steps, is not
// started yet and so misses the second; it starts before Update and gets Update and LateUpdate in
// that frame. Frame 2 gives two fixed steps, Update and LateUpdate. Added in Update or LateUpdate,
// it only wakes in frame 1 and starts in frame 2.
TEST(Scene, StartsComponentAddedMidFrameBeforeItsFirstUpdateOrFixedUpdate) {
  struct Case {
    const char* name;
    Hook addedIn;
    std::vector<std::string> expected;  // the new component's lines over two frames
  };
  // Two fixed steps per frame, so a component added in the first step could reach the second.
  const Case cases[] = {
      {"FixedUpdate",
       Hook::FixedUpdate,
       {"n.Awake", "n.OnEnable", "n.Start", "n.Update", "n.LateUpdate", "n.FixedUpdate", "n.FixedUpdate",
        "n.Update", "n.LateUpdate"}},
      {"Update",
       Hook::Update,
       {"n.Awake", "n.OnEnable", "n.Start", "n.FixedUpdate", "n.FixedUpdate", "n.Update", "n.LateUpdate"}},
      {"LateUpdate",
       Hook::LateUpdate,
       {"n.Awake", "n.OnEnable", "n.Start", "n.FixedUpdate", "n.FixedUpdate", "n.Update", "n.LateUpdate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    TestEngine t;
    Recorder* adder = nullptr;
    t.Build([&](Scene& scene) { adder = &scene.CreateObject("Adder").AddComponent<Recorder>(log, "adder"); });
    bool added = false;
    adder->On(c.addedIn, [&] {
      if (added) return;
      added = true;
      adder->GetGameObject().AddComponent<Recorder>(log, "n");
    });
    t.Step(2, 2 * kOneFixedStep);
    EXPECT_EQ(log.Of("n"), c.expected);
  }
}

// The child is switched off only through its parent: ActiveSelf stays true while ActiveInHierarchy
// is false. Searches go by the hierarchy, so Find and FindAll skip it.
TEST(Scene, GivesInactiveObjectsNoCallbacks) {
  CallLog log;
  TestEngine t;
  GameObject* parent = nullptr;
  t.Build([&](Scene& scene) {
    parent = &scene.CreateObject("Parent");
    GameObject& child = scene.CreateObject("Child", parent);
    child.AddComponent<Recorder>(log, "child");
    parent->SetActive(false);
  });
  t.Step(3, kOneFixedStep);
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_FALSE(parent->GetTransform().GetChild(0).Owner().ActiveInHierarchy());
  EXPECT_TRUE(parent->GetTransform().GetChild(0).Owner().ActiveSelf());
  EXPECT_EQ(t.scene().Find("Child"), nullptr);
  EXPECT_THAT(t.scene().FindAll<Recorder>(), IsEmpty());
}

// One component is added outside a build scope and one inside it; neither way may wake a component
// on an inactive object. Activation then wakes them within SetActive, in the order added, and
// Start waits for the next frame.
TEST(Scene, WakesObjectCreatedInactiveOnlyWhenFirstActivated) {
  CallLog log;
  TestEngine t;
  GameObject& o = t.scene().CreateObject("Late");
  o.SetActive(false);
  o.AddComponent<Recorder>(log, "a");
  t.Build([&](Scene&) { o.AddComponent<Recorder>(log, "b"); });
  t.Step(3);
  EXPECT_THAT(log.Lines(), IsEmpty());

  o.SetActive(true);
  EXPECT_THAT(log.Take(), ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"));
  t.Step(1, kOneFixedStep);
  EXPECT_THAT(log.Take(), ElementsAre("a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update",
                                      "b.Update", "a.LateUpdate", "b.LateUpdate"));
}

TEST(Scene, DeactivationDisablesEveryLiveComponentBelowButNotBelowAnInactiveChild) {
  CallLog log;
  log.Ignore("FixedUpdate");
  log.Ignore("LateUpdate");
  TestEngine t;
  GameObject *parent = nullptr, *kid = nullptr, *grandkid = nullptr, *sleeper = nullptr;
  t.Build([&](Scene& scene) {
    parent = &scene.CreateObject("Parent");
    kid = &scene.CreateObject("Kid", parent);
    grandkid = &scene.CreateObject("Grandkid", kid);
    sleeper = &scene.CreateObject("Sleeper", parent);
    parent->AddComponent<Recorder>(log, "p");
    kid->AddComponent<Recorder>(log, "k");
    grandkid->AddComponent<Recorder>(log, "g");
    sleeper->AddComponent<Recorder>(log, "s");
  });
  t.Step();
  // Switched off by itself, so later changes to the parent find it already inactive: no second
  // OnDisable, and no OnEnable when the parent comes back.
  sleeper->SetActive(false);
  log.Clear();

  parent->SetActive(false);
  EXPECT_THAT(log.Take(), ElementsAre("p.OnDisable", "k.OnDisable", "g.OnDisable"));
  t.Step(2);
  EXPECT_THAT(log.Lines(), IsEmpty());

  parent->SetActive(true);
  EXPECT_THAT(log.Take(), ElementsAre("p.OnEnable", "k.OnEnable", "g.OnEnable"));
  EXPECT_FALSE(sleeper->ActiveInHierarchy());
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("p.Update", "k.Update", "g.Update"));

  // It woke during the build, so activating it gives OnEnable without another Awake.
  sleeper->SetActive(true);
  EXPECT_THAT(log.Take(), ElementsAre("s.OnEnable"));

  // Deactivating a child under an inactive parent changes nothing it could notice.
  parent->SetActive(false);
  log.Clear();
  // The child was already inactive in the hierarchy and stays so through both calls, hence no
  // lines.
  kid->SetActive(false);
  kid->SetActive(true);
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST(Component, SetEnabledSwitchesCallbacksWithoutWakingTwice) {
  CallLog log;
  log.Ignore("FixedUpdate");
  log.Ignore("LateUpdate");
  TestEngine t;
  Recorder *on = nullptr, *off = nullptr;
  t.Build([&](Scene& scene) {
    GameObject& o = scene.CreateObject("O");
    on = &o.AddComponent<Recorder>(log, "on");
    off = &o.AddComponent<Recorder>(log, "off");
    off->SetEnabled(false);
  });
  // A disabled component still wakes, but is neither enabled nor started.
  EXPECT_THAT(log.Take(), ElementsAre("on.Awake", "on.OnEnable", "off.Awake"));
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("on.Start", "on.Update"));

  on->SetEnabled(false);
  // Setting the same state again is a no-op: the log below holds a single OnDisable.
  on->SetEnabled(false);
  EXPECT_FALSE(on->IsActiveAndEnabled());
  off->SetEnabled(true);
  EXPECT_THAT(log.Take(), ElementsAre("on.OnDisable", "off.OnEnable"));
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("off.Start", "off.Update"));

  // A disabled component sleeps through its object's deactivation and reactivation.
  GameObject& o = on->GetGameObject();
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_THAT(log.Take(), ElementsAre("off.OnDisable", "off.OnEnable"));
  // It has started before, so it gets OnEnable and then Update without another Start, and it still
  // updates ahead of the other component.
  on->SetEnabled(true);
  EXPECT_THAT(log.Take(), ElementsAre("on.OnEnable"));
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("on.Update", "off.Update"));
}

// Components freed before others move the rest of the scene's lists up: switching a later
// one off and on again must still reach exactly that one, also on a survivor of a load.
TEST(Scene, SwitchesTheRightComponentsAfterEarlierOnesAreFreedOrTheSceneIsLoaded) {
  CallLog log;
  log.Ignore("FixedUpdate");
  log.Ignore("LateUpdate");
  TestEngine t;
  std::vector<GameObject*> objects;
  std::vector<Recorder*> recorders;
  t.Build([&](Scene& scene) {
    for (const char* label : {"a", "b", "c", "d", "e"}) {
      objects.push_back(&scene.CreateObject(label));
      recorders.push_back(&objects.back()->AddComponent<Recorder>(log, label));
    }
  });
  t.Step();
  log.Clear();
  // The vectors keep raw pointers by letter, from a at 0 to e at 4. Freeing a and c leaves b, d
  // and e, and the steps below switch d and e, whose places in the scene's lists have changed by
  // then.
  t.scene().Destroy(*objects[0]);
  t.scene().Destroy(*objects[2]);
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("a.OnDisable", "a.OnDestroy", "c.OnDisable", "c.OnDestroy", "b.Update",
                                      "d.Update", "e.Update", "a.~", "c.~"));
  recorders[3]->SetEnabled(false);
  objects[4]->SetActive(false);
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("d.OnDisable", "e.OnDisable", "b.Update"));
  recorders[3]->SetEnabled(true);
  objects[4]->SetActive(true);
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("d.OnEnable", "e.OnEnable", "b.Update", "d.Update", "e.Update"));

  // e survives a load into a scene with a component of its own, then is switched off.
  t.scene().DontDestroyOnLoad(*objects[4]);
  t.engine().Scenes().Register(
      "Next", [&](Scene& scene) { scene.CreateObject("f").AddComponent<Recorder>(log, "f"); });
  t.engine().Scenes().Load("Next");
  t.Step(2);  // the load, then f's start
  log.Clear();
  // While e is off, f is alone in the update pass; once back on, e updates before f again, since
  // it is the older component.
  recorders[4]->SetEnabled(false);
  t.Step();
  recorders[4]->SetEnabled(true);
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("e.OnDisable", "f.Update", "e.OnEnable", "e.Update", "f.Update"));
}

// Destroying the parent ends the whole subtree within the call, parent first, though the objects
// still count and stay linked until the end of the frame. The raw pointers remain readable until
// then, but the handles read empty from that moment.
TEST(Scene, DestroyEndsComponentsAtOnceAndFreesThemAtEndOfFrame) {
  CallLog log;
  log.Ignore("FixedUpdate");
  log.Ignore("LateUpdate");
  TestEngine t;
  GameObject *parent = nullptr, *child = nullptr, *bystander = nullptr;
  Recorder* childRecorder = nullptr;
  t.Build([&](Scene& scene) {
    parent = &scene.CreateObject("Parent");
    child = &scene.CreateObject("Child", parent);
    bystander = &scene.CreateObject("Bystander");
    parent->AddComponent<Recorder>(log, "p");
    childRecorder = &child->AddComponent<Recorder>(log, "c");
    bystander->AddComponent<Recorder>(log, "b");
  });
  t.Step();
  Ref<GameObject> parentRef = parent;
  Ref<GameObject> childRef = child;
  Ref<Recorder> recorderRef = childRecorder;
  log.Clear();

  t.scene().Destroy(*parent);
  EXPECT_THAT(log.Take(), ElementsAre("p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"));
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recorderRef);
  EXPECT_TRUE(child->IsDestroyed());
  EXPECT_EQ(t.scene().Find("Child"), nullptr);
  EXPECT_EQ(t.scene().FindAll<Recorder>().size(), 1u);
  // The memory stays until the end of the frame.
  EXPECT_EQ(t.scene().ObjectCount(), 3u);
  EXPECT_EQ(parent->GetTransform().ChildCount(), 1);

  t.scene().Destroy(*parent);
  t.scene().Destroy(*child);
  EXPECT_THAT(log.Lines(), IsEmpty());

  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("b.Update", "p.~", "c.~"));  // freed in creation order
  EXPECT_EQ(t.scene().ObjectCount(), 1u);
  ASSERT_EQ(t.scene().Roots().size(), 1u);
  EXPECT_EQ(&t.scene().Roots()[0]->Owner(), bystander);
}

// OnDisable and OnDestroy are owed only to a component that has woken. Here a is destroyed before
// its build scope closes and b sits on an inactive object, so each leaves nothing but the line of
// its freeing.
TEST(Scene, DestroyOfNeverWokenComponentRunsNoCallbacks) {
  CallLog log;
  TestEngine t;
  t.Build([&](Scene& scene) {
    GameObject& o = scene.CreateObject("O");
    o.AddComponent<Recorder>(log, "a");
    scene.Destroy(o);
  });
  GameObject& sleeping = t.scene().CreateObject("Sleeping");
  sleeping.SetActive(false);
  sleeping.AddComponent<Recorder>(log, "b");
  t.scene().Destroy(sleeping);
  EXPECT_THAT(log.Lines(), IsEmpty());
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("a.~", "b.~"));
}

// The killer comes first in each pass, so it acts before the victim's turn. In the Start case the
// victim has woken but not started: it gets OnDisable and OnDestroy, and no Start. In the Awake
// and OnEnable cases the killer's pair runs before the victim wakes, so the victim has no
// callbacks at all.
TEST(Scene, DestroyedComponentGetsNoLaterCallbackInTheSamePass) {
  struct Case {
    const char* name;
    Hook destroyIn;
    std::vector<std::string> victim;  // every line the later component ever logs
  };
  const Case cases[] = {
      {"Awake", Hook::Awake, {"v.~"}},
      {"OnEnable", Hook::OnEnable, {"v.~"}},
      {"Start", Hook::Start, {"v.Awake", "v.OnEnable", "v.OnDisable", "v.OnDestroy", "v.~"}},
      {"FixedUpdate",
       Hook::FixedUpdate,
       {"v.Awake", "v.OnEnable", "v.Start", "v.OnDisable", "v.OnDestroy", "v.~"}},
      {"Update",
       Hook::Update,
       {"v.Awake", "v.OnEnable", "v.Start", "v.FixedUpdate", "v.OnDisable", "v.OnDestroy", "v.~"}},
      {"LateUpdate",
       Hook::LateUpdate,
       {"v.Awake", "v.OnEnable", "v.Start", "v.FixedUpdate", "v.Update", "v.OnDisable", "v.OnDestroy",
        "v.~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    {
      TestEngine t;
      Ref<GameObject> victim;
      t.Build([&](Scene& scene) {
        Recorder& killer = scene.CreateObject("Killer").AddComponent<Recorder>(log, "k");
        // Set after AddComponent, yet in time even for Awake, because the open build scope holds
        // waking back.
        killer.On(c.destroyIn, [&] {
          // The hook may run again in later frames; the handle is empty by then, so the victim is
          // destroyed once.
          if (victim) t.scene().Destroy(*victim);
        });
        victim = scene.CreateObject("Victim");
        victim->AddComponent<Recorder>(log, "v");
      });
      t.Step(3, kOneFixedStep);
    }
    EXPECT_EQ(log.Of("v"), c.victim);
  }
}

// Three orders meet here. Updates follow component creation: e, p, s, with l destroyed before its
// turn. Destroy walks the tree from the root, so p comes ahead of e, whose component was created
// earlier. Freeing follows object creation, and Root was created before Earlier, so p is again
// first.
TEST(Scene, ComponentCanDestroyItsOwnTreeWhileBeingUpdated) {
  CallLog log;
  log.Ignore("FixedUpdate");
  TestEngine t;
  Recorder *parent = nullptr, *self = nullptr, *earlier = nullptr;
  t.Build([&](Scene& scene) {
    GameObject& root = scene.CreateObject("Root");
    earlier = &scene.CreateObject("Earlier", &root).AddComponent<Recorder>(log, "e");
    parent = &root.AddComponent<Recorder>(log, "p");
    self = &scene.CreateObject("Self", &root).AddComponent<Recorder>(log, "s");
    scene.CreateObject("Later", &root).AddComponent<Recorder>(log, "l");
  });
  t.Step();
  self->On(Hook::Update, [&] {
    t.scene().Destroy(self->GetGameObject().GetTransform().Parent()->Owner());
    // The object's memory lasts to the end of the frame, so it may still read itself.
    log.Add("still " + self->GetGameObject().name);
  });
  log.Clear();
  t.Step(2);
  EXPECT_THAT(log.Take(),
              ElementsAre("e.Update", "p.Update", "s.Update", "p.OnDisable", "p.OnDestroy", "e.OnDisable",
                          "e.OnDestroy", "s.OnDisable", "s.OnDestroy", "l.OnDisable", "l.OnDestroy",
                          "still Self", "p.~", "e.~", "s.~", "l.~"));
  EXPECT_EQ(t.scene().ObjectCount(), 0u);
}

// The parent's hook destroys the child while SetActive is still working its way down. The child
// gets OnDisable and OnDestroy through Destroy, and the deactivation must not then give it a
// second OnDisable.
TEST(Scene, DestroyFromOnDisableDuringDeactivationIsSafe) {
  CallLog log;
  TestEngine t;
  GameObject* parent = nullptr;
  Recorder* parentRecorder = nullptr;
  t.Build([&](Scene& scene) {
    parent = &scene.CreateObject("Parent");
    parentRecorder = &parent->AddComponent<Recorder>(log, "p");
    scene.CreateObject("Child", parent).AddComponent<Recorder>(log, "c");
  });
  parentRecorder->On(Hook::OnDisable, [&] {
    if (parent->GetTransform().ChildCount() > 0)
      t.scene().Destroy(parent->GetTransform().GetChild(0).Owner());
  });
  log.Clear();
  parent->SetActive(false);
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("p.OnDisable", "c.OnDisable", "c.OnDestroy", "c.~"));
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
}

// EXPECT_DEBUG_DEATH depends on the build. Without NDEBUG it runs the block in a child process and
// expects it to die with the message; with NDEBUG it simply runs the block here, so the checks
// inside it take effect.
TEST(Scene, AddingComponentToDestroyedObjectStopsCheckedBuildsAndElseLeavesItDead) {
  CallLog log;
  TestEngine t;
  GameObject& o = t.scene().CreateObject("O");
  t.scene().Destroy(o);
  // A programming error: checked builds stop at the assert, others add a component that is
  // dead from the start and goes with its object.
  EXPECT_DEBUG_DEATH(
      {
        Recorder& late = o.AddComponent<Recorder>(log, "late");
        EXPECT_FALSE(late.IsAlive());
        EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
      },
      "adding a component to a destroyed object");
  t.Step();
#ifdef NDEBUG
  EXPECT_THAT(log.Take(), ElementsAre("late.~"));
#else
  // The component was added only in the child process, so this process's log has no line from it.
  EXPECT_TRUE(log.Take().empty());
#endif
}

// The downward searches skip inactive objects unless called with true. The upward search includes
// the starting object, even an inactive one such as hidden. Asking for Component finds the
// Recorder too, as lookup accepts derived types.
TEST(GameObject, FindsComponentsOnItselfChildrenAndParents) {
  CallLog log;
  TestEngine t;
  GameObject *root = nullptr, *kid = nullptr, *hidden = nullptr;
  t.Build([&](Scene& scene) {
    root = &scene.CreateObject("Root");
    kid = &scene.CreateObject("Kid", root);
    hidden = &scene.CreateObject("Hidden", root);
    kid->AddComponent<Recorder>(log, "k");
    hidden->AddComponent<Recorder>(log, "h");
    hidden->SetActive(false);
  });
  EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>()->Label(), "k");
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_EQ(hidden->GetComponentInParent<Recorder>()->Label(), "h");
  EXPECT_EQ(kid->GetComponentInParent<Component>(), kid->GetComponent<Recorder>());
  t.scene().Destroy(*kid);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
}

// Two classes below Component give the handle tests a chain of three types to convert along.
class Base : public Component {};
class Derived : public Base {};

TEST(Ref, ReadsEmptyWhenDefaultNullOrTargetGone) {
  TestEngine t;
  GameObject& doomed = t.scene().CreateObject("Doomed");
  Ref<GameObject> ref = doomed;
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref.Get(), &doomed);
  t.scene().Destroy(doomed);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  // Taken while the memory is still there but the object is already destroyed: such a handle must
  // be empty from the start, not just after the freeing.
  Ref<GameObject> takenAfterDestroy = doomed;  // still in memory until the frame ends
  t.Step();
  // The memory may now be reused by new objects; a stale handle must not see them.
  for (int i = 0; i < 8; ++i) t.scene().CreateObject("New");

  struct Case {
    const char* name;
    Ref<GameObject> ref;
  };
  const Case cases[] = {
      {"default", Ref<GameObject>()},
      {"null", Ref<GameObject>(nullptr)},
      {"null pointer", Ref<GameObject>(static_cast<GameObject*>(nullptr))},
      {"freed target", ref},
      {"taken from a destroyed target", takenAfterDestroy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.ref);
    EXPECT_EQ(c.ref.Get(), nullptr);
    EXPECT_TRUE(c.ref == nullptr);
    EXPECT_TRUE(c.ref == Ref<GameObject>());
  }
}

TEST(Ref, ConvertsDerivedToBaseAndComparesByTarget) {
  TestEngine t;
  GameObject& o = t.scene().CreateObject("O");
  Derived& first = o.AddComponent<Derived>();
  // A second component of the same type on the same object, so that comparison has to tell targets
  // apart rather than owners or types.
  Derived& second = o.AddComponent<Derived>();
  Ref<Derived> derived = first;
  Ref<Base> base = derived;
  Ref<Component> component = base;
  EXPECT_EQ(base.Get(), &first);
  EXPECT_EQ(component.Get(), &first);
  EXPECT_TRUE(base == &first);
  EXPECT_TRUE(&first == base);
  EXPECT_TRUE(base == derived);
  EXPECT_TRUE(derived == base);
  EXPECT_FALSE(base == &second);
  EXPECT_TRUE(Ref<Base>(second) != base);
  EXPECT_TRUE(base != nullptr);
  // A Base handle may point at something that is not a Derived, so the implicit conversion is
  // ruled out at compile time.
  static_assert(!std::is_convertible_v<Ref<Base>, Ref<Derived>>, "base must not convert to derived");

  t.scene().Destroy(o);
  // Every form of the handle empties together, and they compare equal to an empty one.
  EXPECT_FALSE(derived);
  EXPECT_FALSE(base);
  EXPECT_FALSE(component);
  EXPECT_TRUE(base == Ref<Base>());
  // Converting a handle whose target is already gone gives an empty one too.
  EXPECT_TRUE(base == Ref<Base>(derived));
}

}  // namespace
}  // namespace bd
