/*
 * Works out which folder holds the user's profile, names the files inside it and creates it on
 * request. `ResolveProfileDir` only computes a path; `EnsureProfileDir` is the step that touches
 * the disk and should succeed before the file paths are used. An empty path means that no folder
 * was found, and `EnsureProfileDir` turns it into an error.
 */
#include "engine/store/ProfilePaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include <fmt/format.h>

namespace bd {
namespace {

constexpr const char* kFolderName = "beltdrop";

// The variable's value, or empty when unset.
std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path AccountHome() {
  std::filesystem::path home = FromEnvironment("HOME");
  if (!home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // `sysconf` gives -1 when the system states no limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 with `found` still null means the user has no account entry. `pw_dir` points
  // into `buffer`, so it is copied into the returned path before the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

// The first usable source wins; a variable set to an empty text counts as unset.
std::filesystem::path Chosen(std::optional<std::filesystem::path> commandLine) {
  if (commandLine && !commandLine->empty()) return *commandLine;
  if (auto profile = FromEnvironment("BELTDROP_PROFILE"); !profile.empty()) return profile;
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules ask.
  if (auto data = FromEnvironment("XDG_DATA_HOME"); data.is_absolute()) return data / kFolderName;
  if (auto home = AccountHome(); !home.empty()) return home / ".local" / "share" / kFolderName;
  return {};
}

}  // namespace

std::filesystem::path ResolveProfileDir(std::optional<std::filesystem::path> commandLine) {
  std::filesystem::path dir = Chosen(std::move(commandLine));
  if (dir.empty()) return dir;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(dir, error);
  // Works on the text alone, so links are not followed: "/tmp/x/../p/" becomes "/tmp/p/", then
  // "/tmp/p" below. The root "/" has no relative part and is left whole.
  std::filesystem::path normal = (error ? dir : absolute).lexically_normal();
  // "dir/" and "dir" are the same folder; keep one spelling.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

std::filesystem::path StoreFile(const std::filesystem::path& dir) { return dir / "prefs.db"; }

std::filesystem::path LogFile(const std::filesystem::path& dir) { return dir / "beltdrop.log"; }

std::expected<void, std::string> EnsureProfileDir(const std::filesystem::path& dir) {
  if (dir.empty()) return std::unexpected(std::string("no profile folder: set HOME or use --profile DIR"));
  std::error_code error;
  if (std::filesystem::exists(dir, error) && !std::filesystem::is_directory(dir, error))
    return std::unexpected(fmt::format("the profile folder {} exists and is not a folder", dir.string()));
  // An existing folder is no error here, and the call sets `error` anew, so a failure left by the
  // checks above does not count.
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir, error))
    return std::unexpected(fmt::format("cannot create the profile folder {}: {}", dir.string(),
                                       error ? error.message() : "it did not appear"));
  return {};
}

}  // namespace bd
