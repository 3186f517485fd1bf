#include "engine/store/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/base/Log.h"
#include "engine/store/SqliteCheckpointer.h"
#include "engine/store/SqliteDiskCap.h"
#include "engine/store/SqliteSupport.h"

namespace bd {
namespace {

// `handover` keeps the number of the last hand-over saved, which tells the journal's newer ones.
constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS handover(id INTEGER PRIMARY KEY CHECK (id = 0), sequence INTEGER NOT NULL)";
constexpr const char* kMarkSaved =
    "INSERT INTO handover(id, sequence) VALUES(0, ?1) "
    "ON CONFLICT(id) DO UPDATE SET sequence = excluded.sequence";
constexpr const char* kSelectSaved = "SELECT sequence FROM handover WHERE id = 0";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// A log this large is cut back when it restarts, so one burst does not keep a big file on a
// small disk.
constexpr int64_t kJournalSizeLimit = 512 * 1024;

// The browser build has no threads: there the game thread writes each hand-over itself and
// the commits checkpoint the log themselves.
#ifdef __EMSCRIPTEN__
constexpr bool kBackgroundCheckpoints = false;
#else
constexpr bool kBackgroundCheckpoints = true;
#endif

}  // namespace

using namespace sqlite;

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, const StoreOptions& options)
    : file(std::move(file)), options(options) {
  this->options.checkpointPages = std::max(1, options.checkpointPages);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& file,
                                                                   const StoreOptions& options) {
  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, options));
  store->Attach();
  // From here on only the writer touches the connection. The browser build has no threads:
  // there every hand-over is written at once on the game thread.
  if constexpr (kBackgroundCheckpoints)
    store->writer = std::thread([raw = store.get()] { raw->RunWriter(); });
  return store;
}

void SqlitePreferenceStore::Attach() {
  auto connected = Connect(options.readOnly, true, false);
  std::string firstReason = connected ? std::string() : connected.error().reason;
  // Not damaged but not writable either (say, a read-only folder): load what can be read.
  if (!connected && !connected.error().damaged && !options.readOnly) connected = Connect(true, true, false);
  if (!connected && !connected.error().damaged && Exists(file)) connected = Connect(true, true, true);
  if (connected) {
    ReplayJournal();
    // Why writing failed, when it was not asked for: a full disk is not a read-only file.
    readOnlyReason = firstReason.empty() ? "the file is read-only" : firstReason;
    if (mode == Mode::ReadOnly)
      Log::Warning("STORE: {} is read-only{}; changes are kept in memory until it can be written",
                   file.string(), firstReason.empty() ? std::string() : " (" + firstReason + ")");
    return;
  }
  if (!connected.error().damaged) {
    Log::Error("STORE: cannot open {} ({}); settings are kept in memory only and will not be saved",
               file.string(), firstReason);
    return;
  }
  std::string reason = connected.error().reason;
  auto aside = MoveAside();
  if (!aside) {
    Log::Error(
        "STORE: {} is damaged ({}) and cannot be moved aside ({}); settings are kept in memory "
        "only and will not be saved",
        file.string(), reason, aside.error());
    return;
  }
  Log::Error("STORE: {} is damaged ({}); moved it to {} and started a new store", file.string(), reason,
             aside->string());
  connected = Connect(options.readOnly, true, false);
  if (connected) ReplayJournal();
  if (!connected)
    Log::Error("STORE: cannot start a new store at {} ({}); settings are kept in memory only", file.string(),
               connected.error().reason);
}

std::expected<void, SqlitePreferenceStore::OpenProblem> SqlitePreferenceStore::Connect(bool readOnly,
                                                                                       bool load,
                                                                                       bool immutable) {
  Disconnect();
  if (load) cache.Clear();
  int flags =
      SQLITE_OPEN_NOMUTEX | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  std::string name = immutable ? FileUri(file) : file.string();
  if (immutable) flags |= SQLITE_OPEN_URI;
  const std::string vfs =
      immutable || options.diskBytes <= 0 ? std::string() : DiskCappedVfs(options.diskBytes);
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, vfs.empty() ? nullptr : vfs.c_str());
  if (rc != SQLITE_OK) {
    OpenProblem problem{false, ErrorText(db, rc)};
    Disconnect();
    return std::unexpected(problem);
  }
  sqlite3_extended_result_codes(db, 1);
  // Closing must not fold the log into the file: a damaged file is kept as it was found.
  // The destructor folds it in explicitly.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The file itself may refuse writing even when asked for read-write.
  mode = sqlite3_db_readonly(db, "main") == 1 ? Mode::ReadOnly : Mode::ReadWrite;
  auto ready = Configure(load);
  if (ready && load) ready = LoadAll();
  if (ready && mode == Mode::ReadWrite) ready = Prepare();
  if (!ready) {
    Disconnect();
    return ready;
  }
  if (mode == Mode::ReadWrite && kBackgroundCheckpoints) {
    checkpointer = std::make_unique<SqliteCheckpointer>(file, vfs);
    sqlite3_wal_hook(
        db,
        [](void* self, sqlite3*, const char*, int pages) {
          auto* store = static_cast<SqlitePreferenceStore*>(self);
          store->logPages = pages;
          if (store->checkpointer != nullptr)
            store->checkpointer->Committed(pages, store->options.checkpointPages);
          return SQLITE_OK;
        },
        this);
  }
  return {};
}

std::expected<void, SqlitePreferenceStore::OpenProblem> SqlitePreferenceStore::Configure(bool check) {
  auto fail = [this](int rc, std::string_view what) {
    return std::unexpected(OpenProblem{IsDamage(rc), fmt::format("{}: {}", what, ErrorText(db, rc))});
  };
  // The check comes first: it only reads, so a damaged file is moved aside as it was found.
  if (check) {
    auto result = PragmaText(db, "PRAGMA quick_check");
    if (!result) return fail(result.error(), "cannot read it");
    if (*result != "ok") return std::unexpected(OpenProblem{true, "check failed: " + Shortened(*result)});
  }
  if (mode == Mode::ReadWrite) {
    // Without a second connection the log's index lives in this connection's memory, not in
    // a shared-memory file (the browser's file system has none).
    if (!kBackgroundCheckpoints && Exec(db, "PRAGMA locking_mode=EXCLUSIVE") != SQLITE_OK)
      return fail(sqlite3_errcode(db), "cannot lock it");
    auto journal = PragmaText(db, "PRAGMA journal_mode=WAL");
    if (!journal) return fail(journal.error(), "cannot use a write-ahead log");
    if (*journal != "wal") return std::unexpected(OpenProblem{false, "cannot use a write-ahead log"});
    // With no thread to do it, the commit that grows the log past the limit checkpoints it.
    const int autoCheckpoint = kBackgroundCheckpoints ? 0 : options.checkpointPages;
    int rc = Exec(db, fmt::format("PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint={}; "
                                  "PRAGMA journal_size_limit={};",
                                  autoCheckpoint, kJournalSizeLimit));
    if (rc == SQLITE_OK && options.maxPageCount > 0)
      rc = Exec(db, fmt::format("PRAGMA max_page_count={}", options.maxPageCount));
    if (rc != SQLITE_OK) return fail(rc, "cannot set it up");
  }
  if (mode == Mode::ReadWrite) {
    int rc = Exec(db, kSchema);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the table");
  }
  return {};
}

std::expected<void, SqlitePreferenceStore::OpenProblem> SqlitePreferenceStore::LoadAll() {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &select, nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = ErrorText(db, rc);
    // A read-only file without our table yet is simply empty.
    if (mode == Mode::ReadOnly && reason.starts_with("no such table")) return {};
    return std::unexpected(OpenProblem{true, "not a preference store: " + reason});
  }
  int unreadable = 0;
  std::string firstUnreadable;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string keyText(key != nullptr ? key : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    auto value = ReadValue(select);
    if (value) {
      cache.Load(std::move(keyText), std::move(*value));
    } else if (unreadable++ == 0) {
      firstUnreadable = fmt::format("'{}': {}", keyText, value.error());
    }
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) {
    return std::unexpected(OpenProblem{IsDamage(rc), "cannot read it: " + ErrorText(db, rc)});
  }
  // A file from before the journal, or a read-only one without the table, has saved none.
  savedSequence = 0;
  if (sqlite3_prepare_v2(db, kSelectSaved, -1, &select, nullptr) == SQLITE_OK &&
      sqlite3_step(select) == SQLITE_ROW)
    savedSequence = static_cast<uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(select, 0)));
  sqlite3_finalize(select);
  if (unreadable > 0)
    Log::Warning("STORE: ignored {} unreadable value(s) in {} (left in the file), first {}", unreadable,
                 file.string(), firstUnreadable);
  return {};
}

std::expected<void, SqlitePreferenceStore::OpenProblem> SqlitePreferenceStore::Prepare() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&begin, "BEGIN"},  {&commit, "COMMIT"}, {&rollback, "ROLLBACK"},
      {&upsert, kUpsert}, {&remove, kDelete},  {&markSaved, kMarkSaved}};
  for (auto [statement, sql] : statements) {
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (rc != SQLITE_OK) {
      // Our own SQL only fails to prepare on a table `prefs` of another shape.
      return std::unexpected(OpenProblem{true, "not a preference store: " + ErrorText(db, rc)});
    }
  }
  return {};
}

std::expected<std::filesystem::path, std::string> SqlitePreferenceStore::MoveAside() {
  Disconnect();
  cache.Clear();
  std::string base = file.filename().string() + ".damaged-" + Timestamp();
  std::filesystem::path aside = file.parent_path() / base;
  for (int counter = 2; Exists(aside) || Exists(WithSuffix(aside, "-wal")); ++counter)
    aside = file.parent_path() / fmt::format("{}-{}", base, counter);
  std::error_code error;
  std::filesystem::rename(file, aside, error);
  if (error) return std::unexpected(error.message());
  // The log and journal belong to the damaged file; left here, they would be replayed into
  // the new one.
  for (std::string_view suffix : {"-wal", "-journal", "-shm", "-handover"}) {
    if (!Exists(WithSuffix(file, suffix))) continue;
    std::filesystem::rename(WithSuffix(file, suffix), WithSuffix(aside, suffix), error);
    if (error && suffix != "-shm" && suffix != "-handover")
      return std::unexpected(fmt::format("cannot move its {} file: {}", suffix, error.message()));
  }
  return aside;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  Commit();
  if (size_t lost = PendingCount(); lost > 0)
    Log::Error("STORE: {} change(s) could not be saved to {} and are lost", lost, file.string());
  StopWriter();
  // Unsaved changes stay in the journal, for the next opening to save.
  if (unwritten.empty()) journal.Remove();
  checkpointer.reset();
  if (db != nullptr && mode == Mode::ReadWrite) {
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);  // and the log file goes
  }
  Disconnect();
}

void SqlitePreferenceStore::ReplayJournal() {
  // The browser build writes each hand-over at once and keeps no journal.
  if (!kBackgroundCheckpoints || mode != Mode::ReadWrite) return;
  const std::filesystem::path path = HandOverJournal::PathFor(file);
  HandOverJournal::Replay replay = HandOverJournal::Read(path, savedSequence);
  if (!replay.problem.empty())
    Log::Warning("STORE: left out part of {} ({}); the store keeps what it saved itself", path.string(),
                 replay.problem);
  handedSequence = std::max(savedSequence, replay.lastSequence);
  journalSequence = handedSequence;
  if (replay.records > 0) {
    for (const auto& [key, value] : replay.changes) {
      if (const auto* number = std::get_if<int32_t>(&value)) {
        cache.SetInt(key, *number);
      } else if (const auto* real = std::get_if<float>(&value)) {
        cache.SetFloat(key, *real);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        cache.SetString(key, *text);
      } else {
        cache.Delete(key);
      }
    }
    Batch batch;
    cache.ForEachPending([&](const std::string& key, const PreferenceCache::Value& value) {
      batch.emplace_back(key, value);
      return true;
    });
    Outcome outcome = WriteBatch(batch, handedSequence);
    if (outcome.failure != 0) {
      // Kept in memory and in the journal, which stays as it is until they are saved.
      Log::Error("STORE: cannot save the {} frame(s) handed over before {} last closed: {}", replay.records,
                 file.string(), outcome.reason);
      return;
    }
    cache.MarkCommitted();
    Log::Info("STORE: saved {} frame(s) that were handed over but not yet saved when {} last closed",
              replay.records, file.string());
  }
  if (auto started = journal.Start(path); !started)
    Log::Warning("STORE: cannot write {} ({}); a kill may lose the frames the writer has not saved yet",
                 path.string(), started.error());
}

void SqlitePreferenceStore::Disconnect() {
  checkpointer.reset();
  for (sqlite3_stmt** statement : {&begin, &commit, &rollback, &upsert, &remove, &markSaved}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  sqlite3_close(db);
  db = nullptr;
  mode = Mode::MemoryOnly;
}

std::expected<void, std::string> SqlitePreferenceStore::CheckFile(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::expected<void, std::string> result;
  if (rc != SQLITE_OK) {
    result = std::unexpected("cannot open: " + ErrorText(db, rc));
  } else if (auto check = PragmaText(db, "PRAGMA integrity_check"); !check) {
    result = std::unexpected("cannot check: " + ErrorText(db, check.error()));
  } else if (*check != "ok") {
    result = std::unexpected(*check);
  }
  sqlite3_close(db);
  return result;
}

}  // namespace bd
