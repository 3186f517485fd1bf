/*
 * Checks two kinds of text input to a run: scripts of timed pointer events and grants of stored
 * values. A script is parsed whole, then fed the clock once per frame and passes its due events to
 * Input. A grant is parsed into a key, a type and a value, then written to the preference store
 * under that type. Both parsers return either a result or an error, so bad text is refused before
 * anything is fed or stored.
 */
#include "app/InputScript.h"

#include <gtest/gtest.h>

#include "app/Grants.h"
#include "engine/base/Input.h"
#include "engine/store/PreferenceStore.h"

namespace bd {
namespace {

TEST(InputScript, TapPressesInItsFrameAndReleasesInTheNext) {
  // Both taps are due at 0.5 s, which forces them to queue; the comment and the blank line yield
  // no events.
  auto script = InputScript::Parse("# two taps\n0.5 tap 100 200\n\n0.5 tap 300 400\n");
  ASSERT_TRUE(script.has_value()) << script.error();
  Input input;
  script->Feed(0.4, input);
  EXPECT_FALSE(input.PointerDownThisFrame());
  script->Feed(0.5, input);
  EXPECT_TRUE(input.PointerDownThisFrame());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(100, 200));
  // Clears the down and up flags of the frame. Without it the press would still show after the
  // next Feed.
  input.EndFrameInternal();
  // The release comes with the next Feed, whatever its time. The second tap is already due, but
  // pressing now would put an up and a down in one frame.
  script->Feed(0.52, input);
  EXPECT_TRUE(input.PointerUpThisFrame());
  EXPECT_FALSE(input.PointerDownThisFrame());  // the second tap waits a frame
  input.EndFrameInternal();
  script->Feed(0.53, input);
  EXPECT_TRUE(input.PointerDownThisFrame());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(300, 400));
  EXPECT_EQ(script->TapCount(), 2);
}

TEST(InputScript, BadLinesNameTheLineAndTheReason) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1 tap 10", "line 1: expected '<seconds> tap|down|up <x> <y>'"},
      {"\n-1 tap 1 2", "line 2: the time must be seconds, 0 or more"},
      {"1 tap x 2", "line 1: the position must be two numbers"},
      {"2 tap 1 2\n1 tap 1 2", "line 2: events must come in time order"},
      {"1 swipe 1 2", "line 1: unknown event 'swipe' (tap, down or up)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto script = InputScript::Parse(c.text);
    ASSERT_FALSE(script.has_value());
    EXPECT_EQ(script.error(), c.expected);
  }
  EXPECT_EQ(InputScript::Load("/nonexistent/taps.txt").error(), "/nonexistent/taps.txt: cannot be read");
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  EXPECT_EQ(InputScript::Load(folder).error(), folder.string() + ": is a folder, not a script");
}

// Unforced, a whole number becomes Int, another number Float and the rest Text. A prefix such as
// text: sets the type and is cut from the value, which otherwise keeps its spelling: 2.50e21 is
// not reformatted. Numbers must fit their type, so -1e39 is refused because a float ends near
// 3.4e38.
TEST(Grants, ValuesTakeTheTypeTheyLookLikeUnlessForced) {
  struct Case {
    const char* text;
    Grant::Type type;
    const char* key;
    const char* value;
  } cases[] = {
      {"CarLevelBuggy=1", Grant::Type::Int, "CarLevelBuggy", "1"},
      {"ProgressionPercent=0.5", Grant::Type::Float, "ProgressionPercent", "0.5"},
      {"Coins=2.50e21", Grant::Type::Float, "Coins", "2.50e21"},
      {"Coins=text:2.50e21", Grant::Type::Text, "Coins", "2.50e21"},
      {"Name=Ada Lovelace", Grant::Type::Text, "Name", "Ada Lovelace"},
      {"Level=float:3", Grant::Type::Float, "Level", "3"},
      {"Empty=", Grant::Type::Text, "Empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto grant = ParseGrant(c.text);
    ASSERT_TRUE(grant.has_value()) << grant.error();
    EXPECT_EQ(grant->type, c.type);
    EXPECT_EQ(grant->key, c.key);
    EXPECT_EQ(grant->value, c.value);
  }
  // A whole number that does not fit 32 bits is refused, not stored as a float.
  for (const char* bad :
       {"NoEquals", "=5", "Level=int:5.5", "Level=int:99999999999", "Level=float:abc",
        "GeneralLevel=2147483648", "GeneralLevel=-2147483649", "GeneralLevel=99999999999999999999",
        "Level=float:nan", "Level=float:inf", "Volume=float:-1e39"})
    EXPECT_FALSE(ParseGrant(bad).has_value()) << bad;
}

TEST(Grants, AreWrittenWithTheirTypes) {
  auto prefs = PreferenceStore::CreateInMemory();
  // Coins needs the text: prefix, since a bare 5000 would be stored as an integer while the check
  // below reads a string.
  ApplyGrants({*ParseGrant("CarLevelBuggy=3"), *ParseGrant("ProgressionPercent=0.25"),
               *ParseGrant("Coins=text:5000")},
              *prefs);
  EXPECT_EQ(prefs->GetInt("CarLevelBuggy"), 3);
  EXPECT_FLOAT_EQ(prefs->GetFloat("ProgressionPercent"), 0.25f);
  EXPECT_EQ(prefs->GetString("Coins"), "5000");
}

}  // namespace
}  // namespace bd
