#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace bd {

/// Typed values (32-bit integer, float, text) under text keys, kept in one SQLite file per
/// profile. A write is visible at once; changed keys are committed together by `Commit()`,
/// which the engine calls at the end of every frame and at once on pause, focus loss and quit.
/// A read of a key that holds another type returns the default, as an absent key does.
class PreferenceStore {
 public:
  /// A store that lives in memory only (tests, or the fallback when no file can be used).
  static std::unique_ptr<PreferenceStore> CreateInMemory();
  /// Opens or creates the store at `file`. A file that is not a database or fails its check
  /// is moved aside to a timestamped name (kept) and a new store starts; a file that cannot
  /// be written keeps the game running on the values in memory. Never returns null.
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);

  virtual ~PreferenceStore() = default;

  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;

  /// Writes every change since the last successful commit in one transaction. On failure the
  /// changes stay pending for the next call and false is returned (logged once per kind).
  virtual bool Commit() = 0;
  /// Number of keys changed since the last successful commit.
  virtual size_t PendingCount() const = 0;
  /// The file behind the store; empty for an in-memory store.
  virtual const std::filesystem::path& File() const = 0;
};

}  // namespace bd
