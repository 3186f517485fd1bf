#include "engine/store/SqlitePreferenceStore.h"

#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/Log.h"

namespace bd {
namespace {

constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// Rewrites the store's format version: the smallest write there is (one page), used to start
// or rewind the log away from the game thread.
constexpr const char* kLogWrite = "BEGIN IMMEDIATE; PRAGMA user_version = 1; COMMIT";
// A log this large is cut back when it restarts, so one burst does not keep a big file.
constexpr int64_t kJournalSizeLimit = 4 * 1024 * 1024;
// How often a store opened read-only by necessity tries to get write access back.
constexpr std::chrono::seconds kReattachInterval{1};
// Stand-in failure kind for a store that has no file at all.
constexpr int kNoFile = -1;

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
  return text;
}

// Runs `sql` (one or more statements, rows ignored).
int Exec(sqlite3* db, std::string_view sql) {
  return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

// Runs a pragma and returns its first result column, or the SQLite error code.
std::expected<std::string, int> PragmaText(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(rc);
  std::string result;
  rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    rc = SQLITE_DONE;
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) return std::unexpected(rc);
  return result;
}

// `file:` URI for `path`, for the read-only immutable open.
std::string FileUri(const std::filesystem::path& path) {
  std::string uri = "file:";
  std::error_code ignored;
  std::filesystem::path full = std::filesystem::absolute(path, ignored);
  for (unsigned char c : (full.empty() ? path : full).string()) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  return uri + "?immutable=1";
}

// The first lines of a check report, on one line.
std::string Shortened(std::string_view report) {
  std::string text;
  for (int line = 0; line < 3 && !report.empty(); ++line) {
    size_t end = std::min(report.find('\n'), report.size());
    if (!text.empty()) text += "; ";
    text += report.substr(0, end);
    report.remove_prefix(std::min(end + 1, report.size()));
  }
  if (!report.empty()) text += "; ...";
  return text;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  return std::filesystem::path(path.string() + std::string(suffix));
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// Reads one row of `prefs`; the error names what is wrong with it.
std::expected<PreferenceCache::Value, std::string> ReadValue(sqlite3_stmt* row) {
  const unsigned char* typeText = sqlite3_column_text(row, 1);
  std::string_view type = typeText != nullptr ? reinterpret_cast<const char*>(typeText) : "";
  int storage = sqlite3_column_type(row, 2);
  if (type == "int") {
    int64_t value = sqlite3_column_int64(row, 2);
    if (storage != SQLITE_INTEGER || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
      return std::unexpected("not a 32-bit integer");
    return static_cast<int32_t>(value);
  }
  if (type == "float") {
    if (storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();  // NaN is kept as NULL
    double value = sqlite3_column_double(row, 2);
    if ((storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) ||
        (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()))
      return std::unexpected("not a float");
    return static_cast<float>(value);
  }
  if (type == "text") {
    if (storage != SQLITE_TEXT) return std::unexpected("not text");
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
    return std::string(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 2)));
  }
  return std::unexpected(fmt::format("unknown type '{}'", type));
}

}  // namespace

// Checkpoints the log from its own thread and connection when the game's commits ask for it.
// A fully checkpointed log is then rewound to its start by a one-page write of this thread's
// own: rewinding syncs the log's header, and that sync would otherwise land inside the game's
// next commit. Problems are handed to the main thread to log (the log is main-thread only).
class SqlitePreferenceStore::Checkpointer {
 public:
  explicit Checkpointer(std::filesystem::path file) : file(std::move(file)), thread([this] { Run(); }) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_one();
    thread.join();
  }

  // Called from the main connection's commit hook with the log's size in pages.
  void Committed(int logPages, int threshold) {
    commits.fetch_add(1, std::memory_order_relaxed);
    if (logPages < threshold || requested.exchange(true)) return;
    std::lock_guard lock(mutex);
    wake.notify_one();
  }

  // Held by the main thread while it writes, and by this thread while it rewinds the log, so
  // neither meets the other's write lock. The rewind is rare and short; the main thread does
  // not otherwise wait on this thread.
  std::mutex& WriteMutex() { return writeMutex; }

  // The first problem the thread met, once; empty when none.
  std::string TakeProblem() {
    if (!hasProblem.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(mutex);
    hasProblem = false;
    reported = true;
    return std::exchange(problem, {});
  }

 private:
  void Run() {
    // A background chore: it must not preempt the game thread when a commit wakes it.
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    // The first write to a fresh log syncs its header: made here, it stays out of the first
    // frame's commit (and out of opening).
    sqlite3* db = nullptr;
    std::string startFailure = Connect(db);
    if (db != nullptr && !Stopping()) {
      std::lock_guard guard(writeMutex);
      WriteLogPage(db);  // a failure (a full disk, say) is the commits' to report
    }
    std::unique_lock lock(mutex);
    if (!startFailure.empty()) {
      problem = std::move(startFailure);
      hasProblem = true;
    }
    while (true) {
      wake.wait(lock, [this] { return stop || requested.load(); });
      if (stop) break;
      requested = false;  // a request from here on asks for another pass
      lock.unlock();
      std::string failure = db == nullptr ? Connect(db) : std::string();
      if (db != nullptr) {
        uint64_t commitsBefore = commits.load(std::memory_order_relaxed);
        int logPages = 0, donePages = 0;
        int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &donePages);
        if (rc == SQLITE_OK && logPages > 0 && donePages == logPages) rc = Rewind(db, commitsBefore);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) failure = ErrorText(db, rc);
      }
      lock.lock();
      if (!failure.empty() && !reported && !hasProblem) {
        problem = std::move(failure);
        hasProblem = true;
      }
    }
    lock.unlock();
    sqlite3_close(db);
  }

  bool Stopping() {
    std::lock_guard lock(mutex);
    return stop;
  }

  std::string Connect(sqlite3*& db) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) sqlite3_wal_autocheckpoint(db, 0);
    // A connection sees the log only once it has read the file.
    auto journal = rc == SQLITE_OK ? PragmaText(db, "PRAGMA journal_mode") : std::unexpected(rc);
    if (journal) return {};
    std::string failure = "cannot open it: " + ErrorText(db, journal.error());
    sqlite3_close(db);
    db = nullptr;
    return failure;
  }

  int Rewind(sqlite3* db, uint64_t commitsBefore) {
    std::lock_guard guard(writeMutex);
    // A game commit since the checkpoint began means frames not yet copied: the next pass.
    if (commits.load(std::memory_order_relaxed) != commitsBefore) return SQLITE_OK;
    return WriteLogPage(db);
  }

  // Never leaves a transaction open: that would lock the game's commits out.
  static int WriteLogPage(sqlite3* db) {
    int rc = Exec(db, kLogWrite);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
    return rc;
  }

  std::filesystem::path file;
  std::mutex mutex;
  std::mutex writeMutex;
  std::condition_variable wake;
  std::atomic<uint64_t> commits = 0;
  std::atomic<bool> requested = false;
  std::atomic<bool> hasProblem = false;
  bool stop = false;
  bool reported = false;
  std::string problem;
  std::thread thread;  // last: starts once the fields above exist
};

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, const StoreOptions& options)
    : file(std::move(file)), options(options) {
  this->options.checkpointPages = std::max(1, options.checkpointPages);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& file,
                                                                   const StoreOptions& options) {
  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, options));
  store->Attach();
  return store;
}

void SqlitePreferenceStore::Attach() {
  auto connected = Connect(options.readOnly, true, false);
  std::string firstReason = connected ? std::string() : connected.error().reason;
  // Not damaged but not writable either (say, a read-only folder): load what can be read.
  if (!connected && !connected.error().damaged && !options.readOnly) connected = Connect(true, true, false);
  if (!connected && !connected.error().damaged && Exists(file)) connected = Connect(true, true, true);
  if (connected) {
    if (mode == Mode::ReadOnly)
      Log::Warning("STORE: {} is read-only; changes are kept in memory until it can be written",
                   file.string());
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
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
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
  if (mode == Mode::ReadWrite) {
    checkpointer = std::make_unique<Checkpointer>(file);
    sqlite3_wal_hook(
        db,
        [](void* self, sqlite3*, const char*, int pages) {
          auto* store = static_cast<SqlitePreferenceStore*>(self);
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
    auto journal = PragmaText(db, "PRAGMA journal_mode=WAL");
    if (!journal) return fail(journal.error(), "cannot use a write-ahead log");
    if (*journal != "wal") return std::unexpected(OpenProblem{false, "cannot use a write-ahead log"});
    int rc = Exec(db, fmt::format("PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; "
                                  "PRAGMA journal_size_limit={};",
                                  kJournalSizeLimit));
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
  if (unreadable > 0)
    Log::Warning("STORE: ignored {} unreadable value(s) in {} (left in the file), first {}", unreadable,
                 file.string(), firstUnreadable);
  return {};
}

std::expected<void, SqlitePreferenceStore::OpenProblem> SqlitePreferenceStore::Prepare() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {{&begin, "BEGIN"},
                                                               {&commit, "COMMIT"},
                                                               {&rollback, "ROLLBACK"},
                                                               {&upsert, kUpsert},
                                                               {&remove, kDelete}};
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
  for (std::string_view suffix : {"-wal", "-journal", "-shm"}) {
    if (!Exists(WithSuffix(file, suffix))) continue;
    std::filesystem::rename(WithSuffix(file, suffix), WithSuffix(aside, suffix), error);
    if (error && suffix != "-shm")
      return std::unexpected(fmt::format("cannot move its {} file: {}", suffix, error.message()));
  }
  return aside;
}

void SqlitePreferenceStore::TryReattach() {
  auto now = std::chrono::steady_clock::now();
  if (now - lastReattach < kReattachInterval) return;
  lastReattach = now;
  Disconnect();
  // SQLite gives the log and its index the mode of the file when it creates them, so a
  // read-only session leaves them read-only; once the file is writable again, so are they.
  std::error_code error;
  std::filesystem::perms fileMode = std::filesystem::status(file, error).permissions();
  for (std::string_view suffix : {"-wal", "-shm"})
    if (!error && Exists(WithSuffix(file, suffix)))
      std::filesystem::permissions(WithSuffix(file, suffix), fileMode, error);
  if (Connect(false, false, false)) return;  // read-write again, or still read-only
  // The values in memory are kept whatever happens here.
  if (!Connect(true, false, false)) Connect(true, false, true);
  if (db == nullptr) mode = Mode::ReadOnly;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  Commit();
  if (cache.PendingCount() > 0)
    Log::Error("STORE: {} change(s) could not be saved to {} and are lost", cache.PendingCount(),
               file.string());
  checkpointer.reset();
  if (db != nullptr && mode == Mode::ReadWrite) {
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);  // and the log file goes
  }
  Disconnect();
}

void SqlitePreferenceStore::Disconnect() {
  checkpointer.reset();
  for (sqlite3_stmt** statement : {&begin, &commit, &rollback, &upsert, &remove}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  sqlite3_close(db);
  db = nullptr;
  mode = Mode::MemoryOnly;
}

bool SqlitePreferenceStore::Commit() {
  assert(std::this_thread::get_id() == owner && "the preference store is main-thread only");
  if (checkpointer != nullptr) {
    std::string problem = checkpointer->TakeProblem();
    if (!problem.empty())
      Log::Warning("STORE: cannot checkpoint {} ({}); the log is folded in when the game closes",
                   file.string(), problem);
  }
  if (cache.PendingCount() == 0) return true;
  if (mode == Mode::ReadOnly && !options.readOnly) TryReattach();
  if (mode == Mode::MemoryOnly) return Fail(kNoFile, "there is no usable file");
  if (mode == Mode::ReadOnly) return Fail(SQLITE_READONLY, "the file is read-only");
  std::unique_lock<std::mutex> writing;
  if (checkpointer != nullptr) writing = std::unique_lock(checkpointer->WriteMutex());
  int rc = WriteChanges();
  if (rc != SQLITE_OK) {
    std::string reason = ErrorText(db, rc);
    if (sqlite3_get_autocommit(db) == 0) {
      sqlite3_step(rollback);
      sqlite3_reset(rollback);
    }
    return Fail(rc & 0xff, reason);
  }
  if (!loggedFailures.empty()) {
    Log::Info("STORE: saving to {} works again; {} change(s) saved", file.string(), cache.PendingCount());
    loggedFailures.clear();
  }
  cache.MarkCommitted();
  return true;
}

int SqlitePreferenceStore::WriteChanges() {
  auto run = [](sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  int rc = run(begin);
  if (rc != SQLITE_OK) return rc;
  cache.ForEachPending([&](const std::string& key, const PreferenceCache::Value& value) {
    sqlite3_stmt* statement = std::holds_alternative<std::monostate>(value) ? remove : upsert;
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* number = std::get_if<int32_t>(&value)) {
      sqlite3_bind_text(statement, 2, "int", 3, SQLITE_STATIC);
      sqlite3_bind_int(statement, 3, *number);
    } else if (const auto* real = std::get_if<float>(&value)) {
      sqlite3_bind_text(statement, 2, "float", 5, SQLITE_STATIC);
      sqlite3_bind_double(statement, 3, static_cast<double>(*real));
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      sqlite3_bind_text(statement, 2, "text", 4, SQLITE_STATIC);
      sqlite3_bind_text(statement, 3, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    }
    rc = run(statement);
    return rc == SQLITE_OK;
  });
  if (rc != SQLITE_OK) return rc;
  return run(commit);
}

bool SqlitePreferenceStore::Fail(int kind, std::string_view reason) {
  if (std::find(loggedFailures.begin(), loggedFailures.end(), kind) != loggedFailures.end()) return false;
  loggedFailures.push_back(kind);
  Log::Error("STORE: cannot save {} change(s) to {}: {}; they are kept in memory and retried at every commit",
             cache.PendingCount(), file.string(), reason);
  return false;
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
