#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace bd {

/// One running game per profile folder. Two games on one folder would share its save and the
/// store's hand-over journal, and the later commits of one would overwrite the other's progress;
/// so a game holds an advisory lock (`flock`) on `beltdrop.lock` in the folder while it runs.
/// The system drops the lock when the process ends, however it ends, so the file left behind by
/// a killed game never blocks the next start. The browser build guards against a second tab on
/// its own: there `Take` holds nothing.
class ProfileLock {
 public:
  /// Why the lock was not taken.
  struct Refusal {
    bool inUse = false;  // another running process holds it
    std::string reason;  // what went wrong, for the log
  };

  /// Takes the lock of the existing profile folder `dir` without waiting.
  static std::expected<ProfileLock, Refusal> Take(const std::filesystem::path& dir);
  /// The lock file of profile folder `dir`.
  static std::filesystem::path FileFor(const std::filesystem::path& dir);

  ProfileLock() = default;  // holds nothing
  ProfileLock(ProfileLock&& other) noexcept;
  ProfileLock& operator=(ProfileLock&& other) noexcept;
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  /// Releases the lock (the file stays: removing it would let a starting game lock a file
  /// that is no longer the folder's).
  ~ProfileLock();

 private:
  explicit ProfileLock(int fd) : fd(fd) {}

  int fd = -1;  // the open lock file; -1 when nothing is held
};

}  // namespace bd
