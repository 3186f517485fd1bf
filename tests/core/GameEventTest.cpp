/*
 * Checks how an event hands a raise to its listeners: latest first, with the record passed
 * through, and still correctly when a listener deactivates itself or adds another during the
 * raise. The fixture holds the event, a recorder and the engine, and the listeners it adds write
 * their name and record into the recorder before any extra response runs. Tests raise, compare the
 * names, and often clear them and raise again to see the lasting effect. The last test binds
 * component methods as responses instead.
 */
#include "core/GameEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameEventListener.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Records which listener answered, in order, and what record it got.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<const EventArgs*> records;
};

class GameEventTest : public ::testing::Test {
 protected:
  // Adding the component is enough to register it; no engine step is needed before a raise. The
  // recording response comes first, so the call is noted even if an extra response then switches
  // the listener off.
  GameEventListener& AddListener(const std::string& name, std::vector<EventResponse> extra = {}) {
    GameObject& object = test.scene().CreateObject(name);
    std::vector<EventResponse> response{[this, name](const EventArgs* args) {
      recorder.calls.push_back(name);
      recorder.records.push_back(args);
    }};
    for (auto& r : extra) response.push_back(std::move(r));
    return object.AddComponent<GameEventListener>(&event, std::move(response));
  }

  GameEvent event;  // outlives the engine, as application assets do
  Recorder recorder;
  // Declared last and so destroyed first, while the event and recorder that its listeners refer to
  // still exist.
  test::TestEngine test;
};

TEST_F(GameEventTest, LatestRegisteredListenerAnswersFirst) {
  AddListener("A");
  AddListener("B");
  event.RaiseEvent();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"B", "A"}));
}

TEST_F(GameEventTest, ListenerDeactivatingItselfWhileAnsweringLetsEveryOtherAnswerOnce) {
  AddListener("A");
  GameEventListener* selfRemoving = nullptr;
  // The lambda captures the pointer by reference because the listener it names exists only once
  // AddListener returns, which is before the raise.
  selfRemoving =
      &AddListener("B", {[&](const EventArgs*) { selfRemoving->GetGameObject().SetActive(false); }});
  AddListener("C");
  event.RaiseEvent();
  // B leaves the list while the list is being walked; A, registered earlier, must be neither
  // skipped nor called twice.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"C", "B", "A"}));
  recorder.calls.clear();
  event.RaiseEvent();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"C", "A"}));
}

TEST_F(GameEventTest, ListenerRegisteredTwiceAnswersTwiceUntilOneUnregister) {
  GameEventListener& listener = AddListener("A");
  // The component already registered itself, so this makes a second entry, and one Unregister
  // takes out just one.
  event.Register(listener);
  event.RaiseEvent();
  EXPECT_EQ(recorder.calls.size(), 2u);
  event.Unregister(listener);
  recorder.calls.clear();
  event.RaiseEvent();
  EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(GameEventTest, UnregisterOfAbsentListenerChangesNothing) {
  AddListener("A");
  GameObject& other = test.scene().CreateObject("Other");
  auto& stranger = other.AddComponent<GameEventListener>();
  event.Unregister(stranger);
  EXPECT_EQ(event.listeners.size(), 1u);
}

TEST_F(GameEventTest, RaiseWithoutRecordPassesNullAndRecordIsPassedThrough) {
  AddListener("A");
  event.RaiseEvent();
  // The record is compared by address: the listener must receive this very object, not a copy.
  TypeArgs<int32_t> args(3);
  event.RaiseEvent(&args);
  ASSERT_EQ(recorder.records.size(), 2u);
  EXPECT_EQ(recorder.records[0], nullptr);
  EXPECT_EQ(recorder.records[1], &args);
}

TEST_F(GameEventTest, ListenerRegisteredDuringRaiseDoesNotAnswerIt) {
  AddListener("A", {[&](const EventArgs*) {
                // Adds "Late" only once. On the second raise "Late" answers first, so the count is
                // already 2 when A gets here.
                if (recorder.calls.size() == 1) AddListener("Late");
              }});
  event.RaiseEvent();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"A"}));
  recorder.calls.clear();
  event.RaiseEvent();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Late", "A"}));
}

TEST_F(GameEventTest, DestroyedOrDisabledListenerNoLongerAnswers) {
  GameEventListener& a = AddListener("A");
  GameEventListener& b = AddListener("B");
  a.SetEnabled(false);
  // No frame is stepped after this, so both disabling and destroying must take the listener out of
  // the list at once.
  test.scene().Destroy(b.GetGameObject());
  event.RaiseEvent();
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(event.listeners.empty());
}

// A component whose answers are bound with Respond: typed records and no-argument calls.
class Answerer : public Component {
 public:
  int plain = 0;
  int lastValue = 0;
  int* answers = nullptr;  // counts every answer, kept outside the object
  void Plain() {
    ++plain;
    if (answers != nullptr) ++*answers;
  }
  void Typed(const TypeArgs<int32_t>& args) {
    lastValue = args.value;
    if (answers != nullptr) ++*answers;
  }
};

TEST_F(GameEventTest, RespondBindsPlainAndTypedAnswersAndSkipsDestroyedTargets) {
  int answers = 0;
  GameObject& object = test.scene().CreateObject("Answerer");
  Answerer& answerer = object.AddComponent<Answerer>();
  answerer.answers = &answers;
  GameObject& wiring = test.scene().CreateObject("Wiring");
  // The listener sits on a different object so that it survives the answerer's destruction; on the
  // same object it would go too, and the skipped call would not be tested.
  wiring.AddComponent<GameEventListener>(
      &event, std::vector<EventResponse>{Respond<Answerer>(&answerer, &Answerer::Plain),
                                         Respond<Answerer>(&answerer, &Answerer::Typed)});
  TypeArgs<int32_t> args(4);
  event.RaiseEvent(&args);
  EXPECT_EQ(answerer.plain, 1);
  EXPECT_EQ(answerer.lastValue, 4);
  EXPECT_EQ(answers, 2);
  test.scene().Destroy(object);
  test.Step();              // the object goes at the end of the frame
  event.RaiseEvent(&args);  // the listener stays; its target is gone and is not called
  EXPECT_EQ(answers, 2);
}

}  // namespace
}  // namespace bd
