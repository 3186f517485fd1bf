/*
 * Replays a text script of timed pointer events as input. Load reads the file and passes its text
 * to Parse, which gives up at the first bad line and otherwise yields events in time order. Feed
 * walks that list with a cursor that only moves forward, handing over the events that are due. A
 * tap takes two calls, one for the press and the next for the release.
 */
#include "app/InputScript.h"

#include <fstream>
#include <sstream>

#include "engine/base/Input.h"
#include "engine/text/Culture.h"
#include "engine/text/NumberText.h"

namespace bd {

std::expected<InputScript, std::string> InputScript::Parse(std::string_view text) {
  InputScript script;
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  double last = 0.0;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so an error names the line as numbered in the file.
    ++number;
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    if (parts.empty() || parts[0].starts_with('#')) continue;
    auto fail = [&](const std::string& reason) {
      return std::unexpected("line " + std::to_string(number) + ": " + reason);
    };
    if (parts.size() != 4) return fail("expected '<seconds> tap|down|up <x> <y>'");
    const Culture& invariant = Culture::Invariant();
    auto seconds = NumberText::ParseFloat(parts[0], invariant);
    auto x = NumberText::ParseFloat(parts[2], invariant);
    auto y = NumberText::ParseFloat(parts[3], invariant);
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0)
      return fail("the time must be seconds, 0 or more");
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return fail("the position must be two numbers");
    // Feed stops at the first event that is not yet due, so an earlier time further down would be
    // delivered late. Equal times are allowed and keep their order.
    if (*seconds < last) return fail("events must come in time order");
    last = *seconds;
    Kind kind;
    if (parts[1] == "tap") {
      kind = Kind::Tap;
    } else if (parts[1] == "down") {
      kind = Kind::Down;
    } else if (parts[1] == "up") {
      kind = Kind::Up;
    } else {
      return fail("unknown event '" + parts[1] + "' (tap, down or up)");
    }
    script.events.push_back({*seconds, kind, glm::vec2(static_cast<float>(*x), static_cast<float>(*y))});
  }
  return script;
}

std::expected<InputScript, std::string> InputScript::Load(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error))
    return std::unexpected(file.string() + ": is a folder, not a script");
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(file.string() + ": cannot be read");
  std::stringstream text;
  // An empty file leaves the text empty, which parses to a script without events.
  text << in.rdbuf();
  if (in.bad()) return std::unexpected(file.string() + ": cannot be read");
  auto script = Parse(text.str());
  if (!script) return std::unexpected(file.string() + ": " + script.error());
  return script;
}

void InputScript::Feed(double now, Input& input) {
  // The release goes out whatever the time, at the position of the press, so a tap never moves the
  // pointer.
  if (releasePending) {
    input.FeedPointerUp(releaseAt);
    releasePending = false;
    return;  // a new press waits for the next frame
  }
  // The small tolerance lets an event fire on its own frame when summed frame times fall just
  // short, such as 0.9999999999 for 1.0.
  while (next < events.size() && events[next].seconds <= now + 1e-9) {
    const Event& event = events[next++];
    switch (event.kind) {
      case Kind::Tap:
        input.FeedPointerDown(event.position);
        releasePending = true;
        releaseAt = event.position;
        ++taps;
        // Later events wait even if due: with a tap and a down both at 1.0, successive calls feed
        // press, release, then the down.
        return;
      case Kind::Down:
        input.FeedPointerDown(event.position);
        ++taps;
        break;
      case Kind::Up:
        input.FeedPointerUp(event.position);
        break;
    }
  }
}

}  // namespace bd
