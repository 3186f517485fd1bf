#include "app/ProfileLock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace bd {

std::filesystem::path ProfileLock::FileFor(const std::filesystem::path& dir) { return dir / "beltdrop.lock"; }

#if defined(__EMSCRIPTEN__)

std::expected<ProfileLock, ProfileLock::Refusal> ProfileLock::Take(const std::filesystem::path&) {
  return ProfileLock{};
}

#else

std::expected<ProfileLock, ProfileLock::Refusal> ProfileLock::Take(const std::filesystem::path& dir) {
  const std::filesystem::path file = FileFor(dir);
  // Not inherited by a program the game starts, which would keep the lock after the game ends;
  // a link planted under the name is not followed.
  int fd = -1;
  do {
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return std::unexpected(
        Refusal{.reason = fmt::format("cannot open {}: {}", file.string(), std::strerror(errno))});
  int locked = -1;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
      return std::unexpected(Refusal{.inUse = true, .reason = file.string() + " is locked"});
    return std::unexpected(
        Refusal{.reason = fmt::format("cannot lock {}: {}", file.string(), std::strerror(error))});
  }
  return ProfileLock(fd);
}

#endif

ProfileLock::ProfileLock(ProfileLock&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
  if (this != &other) {
    ProfileLock released(std::move(*this));
    fd = std::exchange(other.fd, -1);
  }
  return *this;
}

ProfileLock::~ProfileLock() {
#if !defined(__EMSCRIPTEN__)
  if (fd >= 0) ::close(fd);  // closing the only descriptor of the open file drops its lock
#endif
}

}  // namespace bd
