#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/store/HandOverJournal.h"
#include "engine/store/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bd {

/// The values of a store held in memory, and which keys changed since the last commit. A key
/// written many times before a commit is pending once, with its latest value.
class PreferenceCache {
 public:
  /// A held value; `std::monostate` marks a key deleted since the last commit.
  using Value = std::variant<std::monostate, int32_t, float, std::string>;

  /// The value under `key`, or `defaultValue` when absent or of another type.
  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  /// The value under `key`, or `defaultValue` when absent or of another type.
  float GetFloat(std::string_view key, float defaultValue) const;
  /// The value under `key`, or `defaultValue` when absent or of another type.
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  /// Whether `key` holds a value of any type.
  bool Has(std::string_view key) const;

  /// Sets `key`; marks it pending unless it already holds exactly this value.
  void SetInt(std::string_view key, int32_t value);
  /// Sets `key`; marks it pending unless it already holds the same bits.
  void SetFloat(std::string_view key, float value);
  /// Sets `key`; marks it pending unless it already holds this text.
  void SetString(std::string_view key, std::string_view value);
  /// Removes `key` and marks the removal pending; no effect when absent.
  void Delete(std::string_view key);

  /// Puts a value read from the file; not pending.
  void Load(std::string key, Value value);
  /// Forgets every value and pending mark.
  void Clear();

  /// Calls `visit(key, value)` for each pending key (value is monostate for a removal) until
  /// it returns false; returns whether every call returned true.
  template <class Visit>
  bool ForEachPending(Visit&& visit) const {
    for (const Map::value_type* slot : pending)
      if (!visit(slot->first, slot->second.value)) return false;
    return true;
  }
  /// Clears the pending marks once their changes are stored; removed keys are dropped.
  void MarkCommitted();
  /// Number of pending keys.
  size_t PendingCount() const { return pending.size(); }

 private:
  struct Entry {
    Value value;
    bool pending = false;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Map = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;

  // The entry for `key`, inserted as removed when absent.
  Map::value_type& Slot(std::string_view key);
  void MarkPending(Map::value_type& slot);

  Map entries;
  // Nodes of `entries` (stable addresses) changed since the last commit.
  std::vector<Map::value_type*> pending;
};

/// A store whose values live in a `PreferenceCache`; subclasses decide what a commit writes.
class CachedPreferenceStore : public PreferenceStore {
 public:
  int32_t GetInt(std::string_view key, int32_t defaultValue) const override {
    return cache.GetInt(key, defaultValue);
  }
  float GetFloat(std::string_view key, float defaultValue) const override {
    return cache.GetFloat(key, defaultValue);
  }
  std::string GetString(std::string_view key, std::string_view defaultValue) const override {
    return cache.GetString(key, defaultValue);
  }
  void SetInt(std::string_view key, int32_t value) override { cache.SetInt(key, value); }
  void SetFloat(std::string_view key, float value) override { cache.SetFloat(key, value); }
  void SetString(std::string_view key, std::string_view value) override { cache.SetString(key, value); }
  bool HasKey(std::string_view key) const override { return cache.Has(key); }
  void DeleteKey(std::string_view key) override { cache.Delete(key); }
  size_t PendingCount() const override { return cache.PendingCount(); }

 protected:
  PreferenceCache cache;
};

class SqliteCheckpointer;

/// The SQLite-backed store behind `PreferenceStore::Open`: one table `prefs(key, type, value)`
/// in write-ahead-log mode. At a frame's end the game thread only hands changed keys over: a
/// writer thread of the store, which runs only on an otherwise idle core, commits them, so no
/// SQLite call runs in the game's frames. `CommitFrame` hands over and returns at once, never
/// waiting for the writer; `Commit` (pause, focus loss, quit) hands over and writes everything
/// handed over on the calling thread, after any round of the writer's under way. Each hand-over is also
/// written to the store's `HandOverJournal` first, so a kill loses nothing handed over however far the writer
/// is behind; opening replays what the database lacks. A background thread with its own connection
/// checkpoints the log once it grows past `StoreOptions::checkpointPages` and rewinds it.
class SqlitePreferenceStore final : public CachedPreferenceStore {
 public:
  /// Opens `file` as `PreferenceStore::Open` describes. Never returns null.
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file,
                                                     const StoreOptions& options);
  /// Runs SQLite's full integrity check on an existing `file`; the error says what is wrong.
  static std::expected<void, std::string> CheckFile(const std::filesystem::path& file);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  bool Commit() override;
  void CommitFrame() override;
  size_t PendingCount() const override;
  const std::filesystem::path& File() const override { return file; }

 private:
  enum class Mode { ReadWrite, ReadOnly, MemoryOnly };
  struct OpenProblem {
    bool damaged = false;  // the file is not a store we can read: move it aside
    std::string reason;
  };
  using Batch = std::vector<std::pair<std::string, PreferenceCache::Value>>;
  // What one write of the writer thread found, for the game thread to report.
  struct Outcome {
    int failure = 0;  // 0, or the kind (SQLite primary result code) of the failure
    std::string reason;
    std::string checkpointProblem;
    size_t written = 0;
  };
  // A change handed to the writer; `version` tells a newer change of the same key.
  struct Unwritten {
    PreferenceCache::Value value;
    uint64_t version = 0;
  };

  SqlitePreferenceStore(std::filesystem::path file, const StoreOptions& options);
  // Opening, on the game thread before the writer starts.
  void Attach();
  std::expected<void, OpenProblem> Connect(bool readOnly, bool load, bool immutable);
  std::expected<void, OpenProblem> Configure(bool check);
  std::expected<void, OpenProblem> LoadAll();
  std::expected<void, OpenProblem> Prepare();
  std::expected<std::filesystem::path, std::string> MoveAside();
  void Disconnect();
  // Saves what the journal holds beyond the database, then starts the journal afresh.
  void ReplayJournal();
  // The writer thread: the only one to touch the connection once the store is open.
  void RunWriter();
  // Writes everything handed over so far and answers it; called with `queueMutex` held.
  void WriteHandedOver(std::unique_lock<std::mutex>& lock);
  // `sequence`: the last hand-over the batch completes, saved with it.
  Outcome WriteBatch(const Batch& batch, uint64_t sequence);
  int WriteChanges(const Batch& batch, uint64_t sequence);
  void Rollback();
  void TryReattach();
  void StopWriter();
  // The game thread.
  void CheckOwner();
  // `wait`: for the lock, if the writer holds it; else the changes stay pending for the next.
  void HandOver(bool wait);
  void WriteInPlace();
  void ReportOutcomes(bool wait);
  void Fail(int kind, std::string_view reason);

  std::filesystem::path file;
  StoreOptions options;
  Mode mode = Mode::MemoryOnly;
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* markSaved = nullptr;
  std::unique_ptr<SqliteCheckpointer> checkpointer;
  std::chrono::steady_clock::time_point lastReattach{};
  std::string readOnlyReason = "the file is read-only";  // why a read-only store cannot save
  int logPages = 0;                                      // the log's size after the writer's last commit
  // Kinds of commit failure logged since the last success (game thread).
  std::vector<int> loggedFailures;
  std::thread::id owner;         // the game thread, once it has committed
  uint64_t savedSequence = 0;    // the last hand-over the file held when it was opened
  HandOverJournal journal;       // game thread only
  uint64_t journalSequence = 0;  // the last hand-over numbered (game thread only)
  bool journalWarned = false;

  // Shared by the game thread and the writer, under `queueMutex`.
  mutable std::mutex queueMutex;
  std::condition_variable writerWake;
  std::condition_variable writerDone;
  std::unordered_map<std::string, Unwritten> unwritten;  // handed over, not yet in the file
  uint64_t nextVersion = 0;
  uint64_t handedSequence = 0;   // the last hand-over that brought changes (its journal record)
  uint64_t requestedWrites = 0;  // hand-overs asking for a write
  uint64_t doneWrites = 0;       // the last hand-over the writer has answered
  bool stopWriter = false;
  bool writing = false;  // the writer, or a waiting commit, is using the connection
  std::vector<Outcome> outcomes;
  // Whether `outcomes` holds any: a frame's end looks at the lock only then.
  std::atomic<bool> outcomesWaiting{false};
  std::thread writer;
};

}  // namespace bd
