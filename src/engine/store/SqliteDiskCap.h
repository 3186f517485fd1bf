#pragma once

#include <cstdint>
#include <string>

namespace bd::sqlite {

/// The name of a SQLite VFS that behaves as the default one on a disk of `bytes` bytes: a
/// write that would take the files it has written past that size fails with SQLITE_FULL.
/// Registered on first use, one per size; lets tests fill a disk without root.
std::string DiskCappedVfs(int64_t bytes);

}  // namespace bd::sqlite
