#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace bd {

class Input;

/// Scripted pointer input for headless runs. One event a line:
///   `<seconds> tap <x> <y>`   press and release at screen pixel (x, y), origin bottom-left
///   `<seconds> down <x> <y>`  press (hold)
///   `<seconds> up <x> <y>`    release
/// Times are simulated seconds from the start of the run; blank lines and lines starting
/// with `#` are skipped. Events must come in time order.
class InputScript {
 public:
  enum class Kind { Tap, Down, Up };
  struct Event {
    double seconds;
    Kind kind;
    glm::vec2 position;
  };

  /// Parses the text; the error names the line and the reason.
  static std::expected<InputScript, std::string> Parse(std::string_view text);
  static std::expected<InputScript, std::string> Load(const std::filesystem::path& file);

  /// Feeds every event due by `now` (simulated seconds) into `input`. A tap presses in this
  /// frame and releases in the next, as a finger would.
  void Feed(double now, Input& input);
  bool Finished() const { return next >= events.size() && !releasePending; }
  const std::vector<Event>& Events() const { return events; }
  int TapCount() const { return taps; }

 private:
  std::vector<Event> events;
  size_t next = 0;
  bool releasePending = false;
  glm::vec2 releaseAt{0.0f};
  int taps = 0;
};

}  // namespace bd
