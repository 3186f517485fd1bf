#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace bd {

enum class LogLevel { Info, Warning, Error };

/// The game's log: three levels, to the console and to a file in the profile folder.
/// Messages from the engine start with a module tag ("STORE: ..."); game messages are plain.
namespace Log {

/// Sends the log to stderr (when `console`) and to `file` (when not empty). Safe to call again.
void Open(const std::filesystem::path& file, bool console = true);
/// Flushes and detaches the file sink; later messages go to the console only.
void Close();

void Write(LogLevel level, std::string_view message);

template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace Log

struct LogEntry {
  LogLevel level;
  std::string message;
};

/// Collects every message written while it lives (tests); captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries; }
  /// Number of messages at `level` that contain `text`.
  int Count(LogLevel level, std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
  void Clear() { entries.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogEntry> entries;
  LogCapture* outer = nullptr;
};

}  // namespace bd
