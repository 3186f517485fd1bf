#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace bd {

/// How `PreferenceStore::Open` treats its file.
struct StoreOptions {
  /// Opens the file read-only, as when it cannot be written: values load, changes stay pending.
  bool readOnly = false;
  /// Caps the file at this many pages (0: no cap); a commit past it fails as on a full disk.
  int64_t maxPageCount = 0;
  /// Write-ahead log size, in pages, past which the background thread checkpoints it (>= 1);
  /// small, so that the log stays small on a small disk.
  int checkpointPages = 64;
  /// Runs the store as on a disk of this many bytes (0: the real disk): a write that would take
  /// its files past it fails as on a full disk.
  int64_t diskBytes = 0;
};

/// Typed values (32-bit integer, float, text) under text keys, kept in one SQLite file per
/// profile. A write is visible at once; changed keys are committed together by `CommitFrame()`
/// at the end of every frame and by `Commit()` at once on pause, focus loss and quit.
/// A read of a key that holds another type returns the default, as an absent key does.
/// Main thread only (it may be opened on another, then handed to the main thread before its first
/// use); no call throws.
class PreferenceStore {
 public:
  /// A store that lives in memory only (tests, or the fallback when no file can be used).
  static std::unique_ptr<PreferenceStore> CreateInMemory();
  /// Opens or creates the store at `file`. A file that is not a database or fails its check
  /// is moved aside to a timestamped name (kept) and a new store starts; a file that cannot
  /// be written keeps the game running on the values in memory. Never returns null.
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);
  /// As `Open(file)`, with `options`. Never returns null.
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file,
                                               const StoreOptions& options);

  /// Commits what is pending, checkpoints and closes the file; changes that still cannot be
  /// written are logged as lost.
  virtual ~PreferenceStore() = default;

  /// The value under `key`, or `defaultValue` when absent or of another type.
  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  /// The value under `key`, or `defaultValue` when absent or of another type.
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  /// The value under `key`, or `defaultValue` when absent or of another type.
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  /// Sets `key` (any text) to `value`, replacing a value of any type; visible at once.
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  /// Sets `key` to `value` (NaN and infinities included), replacing a value of any type.
  virtual void SetFloat(std::string_view key, float value) = 0;
  /// Sets `key` to `value` (any bytes), replacing a value of any type.
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  /// Whether `key` holds a value of any type.
  virtual bool HasKey(std::string_view key) const = 0;
  /// Removes `key`; the removal is committed like a write. No effect when absent.
  virtual void DeleteKey(std::string_view key) = 0;

  /// Writes every change since the last successful commit in one transaction and waits for it.
  /// On failure the changes stay pending for the next call and false is returned (logged once
  /// per kind). Pause, focus loss and quit commit this way.
  virtual bool Commit() = 0;
  /// The end of a frame: starts writing what changed without waiting for it (a store with a
  /// file writes on a thread of its own). Failures are logged as `Commit` logs them.
  virtual void CommitFrame() { Commit(); }
  /// Number of keys changed since the last successful commit.
  virtual size_t PendingCount() const = 0;
  /// The file behind the store; empty for an in-memory store.
  virtual const std::filesystem::path& File() const = 0;

  /// True the first time `what` is asked about on this store: readers of stored values report
  /// a damaged value once per store instead of at every read.
  bool FirstReport(std::string_view what) const { return reported.emplace(what).second; }

 private:
  mutable std::unordered_set<std::string> reported;
};

}  // namespace bd
