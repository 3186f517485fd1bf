/*
 * Routes log messages to one shared spdlog logger, which is made on first use and writes to stderr
 * until Open replaces it with a new set of sinks. Write first copies each message into the
 * innermost live capture, then hands it to that logger. Captures link themselves into a stack as
 * they are built and unlink as they are destroyed, so they must end in reverse order.
 */
#include "engine/base/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace bd {
namespace {

// Innermost live capture; captures form a stack through `outer`.
LogCapture* activeCapture = nullptr;

std::shared_ptr<spdlog::logger>& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto made = std::make_shared<spdlog::logger>("beltdrop", console);
    made->set_pattern("[%H:%M:%S.%e] [%l] %v");
    made->set_level(spdlog::level::info);
    return made;
  }();
  return logger;
}

spdlog::level::level_enum ToSpdlog(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void Log::Open(const std::filesystem::path& file, bool console) {
  std::vector<spdlog::sink_ptr> sinks;
  if (console) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  std::string fileError;
  if (!file.empty()) {
    try {
      std::filesystem::create_directories(file.parent_path());
      // False appends to an existing file instead of truncating it.
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false));
    } catch (const std::exception& e) {
      fileError = e.what();
    }
  }
  auto logger = std::make_shared<spdlog::logger>("beltdrop", sinks.begin(), sinks.end());
  logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::warn);
  Logger() = logger;
  // Comes after the swap so that the warning goes through the new logger; a file that failed to
  // open leaves the console sink, if asked for, working.
  if (!fileError.empty()) Log::Warning("LOG: cannot write the log file {}: {}", file.string(), fileError);
}

void Log::Close() {
  Logger()->flush();
  Open({}, true);
}

void Log::Write(LogLevel level, std::string_view message) {
  if (activeCapture != nullptr) activeCapture->entries.push_back({level, std::string(message)});
  // The message goes in as an argument, so braces inside it are not parsed as a format.
  Logger()->log(ToSpdlog(level), "{}", message);
}

LogCapture::LogCapture() : outer(activeCapture) { activeCapture = this; }

LogCapture::~LogCapture() { activeCapture = outer; }

int LogCapture::Count(LogLevel level, std::string_view text) const {
  int count = 0;
  for (const LogEntry& entry : entries)
    if (entry.level == level && entry.message.find(text) != std::string::npos) ++count;
  return count;
}

}  // namespace bd
