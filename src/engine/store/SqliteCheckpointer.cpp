#include "engine/store/SqliteCheckpointer.h"

#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>

#include "engine/store/SqliteSupport.h"

namespace bd {

SqliteCheckpointer::SqliteCheckpointer(std::filesystem::path file, std::string vfs)
    : file(std::move(file)), vfs(std::move(vfs)), thread([this] { Run(); }) {}

SqliteCheckpointer::~SqliteCheckpointer() {
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  wake.notify_one();
  thread.join();
}

void SqliteCheckpointer::Committed(int logPages, int threshold) {
  if (logPages < threshold || requested.exchange(true)) return;
  std::lock_guard lock(mutex);
  wake.notify_one();
}

std::string SqliteCheckpointer::TakeProblem() {
  if (!hasProblem.load(std::memory_order_acquire)) return {};
  std::lock_guard lock(mutex);
  hasProblem = false;
  reported = true;
  return std::exchange(problem, {});
}

void SqliteCheckpointer::Run() {
  // A background chore: it must not preempt the game thread when a commit wakes it.
  sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  // The first write to a fresh log syncs its header: made here, it stays out of opening.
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
      // The long pass runs beside the commits; the rewind holds them off for a short one.
      int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = Rewind(db);
      if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) failure = sqlite::ErrorText(db, rc);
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

bool SqliteCheckpointer::Stopping() {
  std::lock_guard lock(mutex);
  return stop;
}

std::string SqliteCheckpointer::Connect(sqlite3*& db) {
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           vfs.empty() ? nullptr : vfs.c_str());
  if (rc == SQLITE_OK) sqlite3_wal_autocheckpoint(db, 0);
  // A connection sees the log only once it has read the file.
  auto journal = rc == SQLITE_OK ? sqlite::PragmaText(db, "PRAGMA journal_mode") : std::unexpected(rc);
  if (journal) return {};
  std::string failure = "cannot open it: " + sqlite::ErrorText(db, journal.error());
  sqlite3_close(db);
  db = nullptr;
  return failure;
}

int SqliteCheckpointer::Rewind(sqlite3* db) {
  // Commits wait meanwhile (on the store's writer thread, never the game's): the frames they
  // added since the long pass are copied now, and a log wholly copied starts again from its
  // beginning, so a store that commits every frame still keeps its log bounded.
  std::lock_guard guard(writeMutex);
  int logPages = 0, donePages = 0;
  int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &donePages);
  if (rc != SQLITE_OK || logPages <= 0 || donePages != logPages) return rc;
  return WriteLogPage(db);
}

int SqliteCheckpointer::WriteLogPage(sqlite3* db) {
  // Never leaves a transaction open: that would lock the store's commits out.
  int rc = sqlite::Exec(db, sqlite::kLogWrite);
  if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) sqlite::Exec(db, "ROLLBACK");
  return rc;
}

}  // namespace bd
