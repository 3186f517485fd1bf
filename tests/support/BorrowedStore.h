/*
 * Passes store calls straight through to another PreferenceStore held by reference and keeps no
 * data of its own. An engine can therefore own and destroy this wrapper through a unique_ptr while
 * the test's store, with its values and pending writes, stays as it was left for the next engine.
 */
#pragma once

#include <memory>

#include "engine/store/PreferenceStore.h"

namespace bd::test {

/// Lends a store owned by the test to an engine, so one profile outlives several
/// "launches" of the game within a test.
class BorrowedStore final : public PreferenceStore {
 public:
  explicit BorrowedStore(PreferenceStore& target) : target(target) {}
  static std::unique_ptr<PreferenceStore> Of(PreferenceStore& target) {
    return std::make_unique<BorrowedStore>(target);
  }

  int32_t GetInt(std::string_view key, int32_t value) const override { return target.GetInt(key, value); }
  float GetFloat(std::string_view key, float value) const override { return target.GetFloat(key, value); }
  std::string GetString(std::string_view key, std::string_view value) const override {
    return target.GetString(key, value);
  }
  void SetInt(std::string_view key, int32_t value) override { target.SetInt(key, value); }
  void SetFloat(std::string_view key, float value) override { target.SetFloat(key, value); }
  void SetString(std::string_view key, std::string_view value) override { target.SetString(key, value); }
  bool HasKey(std::string_view key) const override { return target.HasKey(key); }
  void DeleteKey(std::string_view key) override { target.DeleteKey(key); }
  // Commits act on the shared store, so they also cover changes made directly on it or through
  // another wrapper around it.
  bool Commit() override { return target.Commit(); }
  void CommitFrame() override { target.CommitFrame(); }
  size_t PendingCount() const override { return target.PendingCount(); }
  const std::filesystem::path& File() const override { return target.File(); }

 private:
  // Not owned: the store must outlive this wrapper and the engine that holds it.
  PreferenceStore& target;
};

}  // namespace bd::test
