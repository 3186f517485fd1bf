/*
 * Wraps SQLite's default VFS so that a write fails with SQLITE_FULL once the files opened through
 * it would exceed a fixed total size. DiskCappedVfs builds and registers one CappedDisk per
 * capacity, and SQLite then reaches Open, which places the default VFS's file behind a CappedFile
 * and records its size. Write, Truncate and Delete keep the recorded sizes current under the
 * disk's mutex, while the remaining calls are forwarded or, for memory mapping, declined. Every
 * connection using the same capacity shares one disk and so one count.
 */
#include "engine/store/SqliteDiskCap.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace bd::sqlite {
namespace {

// One capped disk: the default VFS's calls, with the size of every file it wrote counted.
struct CappedDisk {
  sqlite3_vfs vfs{};
  sqlite3_vfs* real = nullptr;
  std::string name;
  int64_t capacity = 0;
  std::mutex mutex;
  std::map<std::string, int64_t> sizes;  // by file name, kept while the file exists

  // Call with `mutex` held. The file's own recorded size is left out and replaced by `size`, so it
  // is not counted twice: with a at 4096 and b at 4096, asking for b at 8192 gives 12288.
  int64_t UsedWith(const std::string& file, int64_t size) {
    int64_t used = size;
    for (const auto& [name, bytes] : sizes)
      if (name != file) used += bytes;
    return used;
  }
};

// SQLite allocates and frees this as raw memory of szOsFile bytes, running no constructor or
// destructor. Open therefore fills each field, and `name` is a separate heap string that Close
// deletes.
struct CappedFile {
  sqlite3_file base;  // first: SQLite sees this
  CappedDisk* disk;
  std::string* name;
  sqlite3_file* real;  // the default VFS's file, stored after this struct
};

CappedFile& Of(sqlite3_file* file) { return *reinterpret_cast<CappedFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Of(file).real; }

int Close(sqlite3_file* file) {
  // The entry in `sizes` stays after closing, because a closed file still takes space on the disk.
  int rc = Real(file)->pMethods != nullptr ? Real(file)->pMethods->xClose(Real(file)) : SQLITE_OK;
  delete Of(file).name;
  return rc;
}
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), out, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  CappedFile& file = Of(f);
  {
    std::lock_guard lock(file.disk->mutex);
    // The reference stays valid while UsedWith walks the map, since std::map never moves its
    // elements.
    int64_t& size = file.disk->sizes[*file.name];
    const int64_t grown = std::max<int64_t>(size, offset + amount);
    // Only growth can be refused, so overwriting pages inside a file works even on a full disk.
    // With capacity 10000 and another file at 4096, writing 4096 bytes at offset 4096 grows this
    // one to 8192; 12288 is over, and the recorded size stays unchanged.
    if (grown > size && file.disk->UsedWith(*file.name, grown) > file.disk->capacity) return SQLITE_FULL;
    size = grown;
  }
  return file.real->pMethods->xWrite(file.real, data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  CappedFile& file = Of(f);
  {
    std::lock_guard lock(file.disk->mutex);
    int64_t& held = file.disk->sizes[*file.name];
    // Taking the smaller value means truncating can free space but never raise the count.
    held = std::min<int64_t>(held, size);
  }
  return file.real->pMethods->xTruncate(file.real, size);
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// Shared memory goes straight to the default VFS, so its size is not part of the count.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
// No memory mapping: every write goes through `Write`, where it is counted.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  // Success with a null pointer tells SQLite that no mapping is available, and it falls back to
  // Read.
  return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The entries are positional and must follow the order of sqlite3_io_methods; version 3 is the one
// that includes Fetch and Unfetch.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

CappedDisk& DiskOf(sqlite3_vfs* vfs) { return *static_cast<CappedDisk*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  CappedDisk& disk = DiskOf(vfs);
  CappedFile& file = Of(f);
  // SQLite calls xClose only when pMethods is set, so a failed open must leave it null: `name`
  // does not exist yet and Close would delete a wild pointer.
  file.base.pMethods = nullptr;
  file.disk = &disk;
  // The default VFS's file starts right after this struct, in the extra room that szOsFile
  // reserves.
  file.real = reinterpret_cast<sqlite3_file*>(&file + 1);
  int rc = disk.real->xOpen(disk.real, name, file.real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  file.name = new std::string(name != nullptr ? name : "");
  sqlite3_int64 size = 0;
  // A file that already has content counts from the start. Opening never checks the capacity, so a
  // file larger than the disk still opens and only its growth fails.
  if (file.real->pMethods != nullptr) file.real->pMethods->xFileSize(file.real, &size);
  {
    std::lock_guard lock(disk.mutex);
    // Files removed behind SQLite's back (a test's folder, say) no longer take space.
    std::error_code ignored;
    std::erase_if(disk.sizes,
                  [&](const auto& entry) { return !std::filesystem::exists(entry.first, ignored); });
    // Assigning instead of adding keeps a file opened by two connections counted once.
    disk.sizes[*file.name] = size;
  }
  file.base.pMethods = &kMethods;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  CappedDisk& disk = DiskOf(vfs);
  {
    std::lock_guard lock(disk.mutex);
    // The name has to match the text Open recorded; erasing one that has no entry does nothing.
    disk.sizes.erase(name);
  }
  return disk.real->xDelete(disk.real, name, syncDir);
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return DiskOf(vfs).real->xAccess(DiskOf(vfs).real, name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return DiskOf(vfs).real->xFullPathname(DiskOf(vfs).real, name, size, out);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return DiskOf(vfs).real->xRandomness(DiskOf(vfs).real, size, out);
}
int Sleep(sqlite3_vfs* vfs, int micros) { return DiskOf(vfs).real->xSleep(DiskOf(vfs).real, micros); }
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return DiskOf(vfs).real->xCurrentTime(DiskOf(vfs).real, out);
}
int LastError(sqlite3_vfs* vfs, int size, char* out) {
  return DiskOf(vfs).real->xGetLastError(DiskOf(vfs).real, size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return DiskOf(vfs).real->xCurrentTimeInt64(DiskOf(vfs).real, out);
}

}  // namespace

std::string DiskCappedVfs(int64_t bytes) {
  static std::mutex registry;
  static std::map<int64_t, std::unique_ptr<CappedDisk>> disks;  // registered for the process's life
  // Held from lookup to registration, so two threads asking for the same size cannot register it
  // twice.
  std::lock_guard lock(registry);
  std::unique_ptr<CappedDisk>& disk = disks[bytes];
  if (disk != nullptr) return disk->name;
  disk = std::make_unique<CappedDisk>();
  // Registration below does not make this VFS the default, so the lookup keeps finding the
  // platform's own and disks never wrap one another.
  disk->real = sqlite3_vfs_find(nullptr);
  disk->capacity = bytes;
  disk->name = "beltdrop-disk-" + std::to_string(bytes);
  sqlite3_vfs& vfs = disk->vfs;
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(CappedFile)) + disk->real->szOsFile;
  vfs.mxPathname = disk->real->mxPathname;
  // SQLite keeps this pointer and the one to `vfs`, so the disk must stay at its address with
  // `name` unchanged; the unique_ptr holds it still while the map grows.
  vfs.zName = disk->name.c_str();
  vfs.pAppData = disk.get();
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = nullptr;
  vfs.xDlError = nullptr;
  vfs.xDlSym = nullptr;
  vfs.xDlClose = nullptr;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = LastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  sqlite3_vfs_register(&vfs, 0);
  return disk->name;
}

}  // namespace bd::sqlite
