// The commits of `SqlitePreferenceStore`: the game thread hands its changed keys over, the
// store's writer thread writes them. Nothing here runs SQLite on the game thread.
#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/store/SqliteCheckpointer.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "engine/store/SqliteSupport.h"

namespace bd {
namespace {

// How often a store opened read-only by necessity tries to get write access back.
constexpr std::chrono::seconds kReattachInterval{1};
// Stand-in failure kind for a store that has no file at all.
constexpr int kNoFile = -1;
// Log pages, in checkpoint thresholds, past which the writer checkpoints the log itself.
constexpr int kLaggingCheckpoint = 2;
// How long the writer waits between its rounds: three frames' hand-overs in one transaction.
constexpr std::chrono::milliseconds kWriterRound{50};
// Outcomes kept for a game thread that has not looked at them yet.
constexpr size_t kMaxOutcomes = 64;

}  // namespace

using namespace sqlite;

void SqlitePreferenceStore::CheckOwner() {
  // The thread that commits first owns the store: it may have been opened on another.
  if (owner == std::thread::id{}) owner = std::this_thread::get_id();
  assert(std::this_thread::get_id() == owner && "the preference store is main-thread only");
}

bool SqlitePreferenceStore::Commit() {
  CheckOwner();
  HandOver(true);
  bool saved = false;
  {
    // Written here, on the thread that waits anyway (pause, focus loss, quit), rather than by
    // the writer, which runs only on a core nothing else wants and may wait long for one on
    // a busy machine. A round of the writer's already under way is let finish first.
    std::unique_lock lock(queueMutex);
    writerDone.wait(lock, [this] { return !writing; });
    if (doneWrites != requestedWrites) WriteHandedOver(lock);
    saved = unwritten.empty();
  }
  ReportOutcomes(true);
  return saved;
}

void SqlitePreferenceStore::CommitFrame() {
  CheckOwner();
  // Never waits, not even for the lock the writer holds while it takes its batch: the journal
  // keeps the frame safe from a kill until the writer has saved it, and a frame that finds the
  // lock taken goes to the writer with the next.
  ReportOutcomes(false);
  HandOver(false);
  if (!writer.joinable()) WriteInPlace();
}

size_t SqlitePreferenceStore::PendingCount() const {
  std::lock_guard lock(queueMutex);
  size_t count = unwritten.size();
  cache.ForEachPending([&](const std::string& key, const PreferenceCache::Value&) {
    count += unwritten.contains(key) ? 0 : 1;
    return true;
  });
  return count;
}

void SqlitePreferenceStore::HandOver(bool wait) {
  const bool changed = cache.PendingCount() > 0;
  const bool journaling = changed && journal.IsOpen();
  // Each hand-over with changes is numbered; its record holds every change not yet handed
  // over, so a record's changes include those of any record the writer did not get.
  if (changed) ++journalSequence;
  if (journaling) {
    journal.Begin(journalSequence);
    cache.ForEachPending([&](const std::string& key, const PreferenceCache::Value& value) {
      journal.Add(key, value);
      return true;
    });
  }
  bool allSaved = false;
  {
    std::unique_lock lock(queueMutex, std::defer_lock);
    if (wait)
      lock.lock();
    else
      static_cast<void>(lock.try_lock());
    if (lock.owns_lock()) {
      // Every earlier record's changes saved, the last record's included (a frame that found
      // the lock taken has a record whose changes the writer never got).
      allSaved = unwritten.empty() && handedSequence + (changed ? 1 : 0) == journalSequence;
      cache.ForEachPending([&](const std::string& key, const PreferenceCache::Value& value) {
        unwritten.insert_or_assign(key, Unwritten{value, ++nextVersion});
        return true;
      });
      cache.MarkCommitted();
      handedSequence = journalSequence;
      // Changes that failed before are tried again at every hand-over, as at every frame. The
      // writer takes them at its next round, woken by no one: a wake-up costs the game thread
      // a system call, and a kill loses nothing meanwhile.
      if (!unwritten.empty()) ++requestedWrites;
    }
  }
  if (!journaling) return;
  // With everything before it saved, the record starts the journal again from its beginning.
  // A failed write leaves a gap the journal ends at; the next restart closes it.
  if (auto written = journal.Write(allSaved); !written && !journalWarned) {
    journalWarned = true;
    Log::Warning(
        "STORE: cannot write {} ({}); until the writer catches up a kill may lose the frames it "
        "has not saved",
        HandOverJournal::PathFor(file).string(), written.error());
  }
}

void SqlitePreferenceStore::WriteInPlace() {
  // Without a writer thread (the browser build has no threads) a hand-over is written at once.
  std::unique_lock lock(queueMutex);
  if (doneWrites != requestedWrites && !writing) WriteHandedOver(lock);
}

void SqlitePreferenceStore::ReportOutcomes(bool wait) {
  if (!wait && !outcomesWaiting.load(std::memory_order_acquire)) return;
  std::vector<Outcome> taken;
  {
    std::unique_lock lock(queueMutex, std::defer_lock);
    if (wait)
      lock.lock();
    else if (!lock.try_lock())
      return;  // reported at a later frame
    taken.swap(outcomes);
    outcomesWaiting.store(false, std::memory_order_relaxed);
  }
  for (const Outcome& outcome : taken) {
    if (!outcome.checkpointProblem.empty())
      Log::Warning("STORE: cannot checkpoint {} ({}); the log is folded in when the game closes",
                   file.string(), outcome.checkpointProblem);
    if (outcome.failure != 0) {
      Fail(outcome.failure, outcome.reason);
    } else if (outcome.written > 0 && !loggedFailures.empty()) {
      Log::Info("STORE: saving to {} works again; {} change(s) saved", file.string(), outcome.written);
      loggedFailures.clear();
    }
  }
}

void SqlitePreferenceStore::Fail(int kind, std::string_view reason) {
  if (std::find(loggedFailures.begin(), loggedFailures.end(), kind) != loggedFailures.end()) return;
  loggedFailures.push_back(kind);
  Log::Error("STORE: cannot save {} change(s) to {}: {}; they are kept in memory and retried at every commit",
             PendingCount(), file.string(), reason);
}

void SqlitePreferenceStore::RunWriter() {
#ifndef __EMSCRIPTEN__  // the browser build starts no thread
  // The writer runs only when a core has nothing else to run, so it never takes one from the
  // game thread (nor from anything else): the game thread never waits for it (the journal keeps
  // each frame until the writer has saved it) and a waiting commit writes on its own thread.
  // Where the idle class is refused, a batch thread at least never preempts on waking.
  sched_param param{};
  if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0)
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
#endif
  std::unique_lock lock(queueMutex);
  while (true) {
    // Rounds at a steady pace, each writing all the frames handed over since the last; the
    // store's closing wakes it at once.
    writerWake.wait_for(lock, kWriterRound, [this] { return stopWriter; });
    if (writing) continue;  // a waiting commit is writing on the game thread
    if (doneWrites != requestedWrites)
      WriteHandedOver(lock);
    else if (stopWriter)
      break;  // stopping, with nothing left to write
  }
}

void SqlitePreferenceStore::WriteHandedOver(std::unique_lock<std::mutex>& lock) {
  // One thread at a time uses the connection: the writer, or a waiting commit.
  writing = true;
  const uint64_t answering = requestedWrites;
  const uint64_t sequence = handedSequence;
  // Every change handed over so far goes into one transaction, the latest value of each key.
  Batch batch;
  std::vector<uint64_t> versions;
  batch.reserve(unwritten.size());
  versions.reserve(unwritten.size());
  for (const auto& [key, change] : unwritten) {
    batch.emplace_back(key, change.value);
    versions.push_back(change.version);
  }
  lock.unlock();
  Outcome outcome = batch.empty() ? Outcome{} : WriteBatch(batch, sequence);
  lock.lock();
  if (outcome.failure == 0) {
    for (size_t i = 0; i < batch.size(); ++i) {
      auto found = unwritten.find(batch[i].first);
      if (found != unwritten.end() && found->second.version == versions[i]) unwritten.erase(found);
    }
    outcome.written = batch.size();
  }
  if (outcomes.size() >= kMaxOutcomes) outcomes.erase(outcomes.begin());
  outcomes.push_back(std::move(outcome));
  outcomesWaiting.store(true, std::memory_order_release);
  doneWrites = answering;
  writing = false;
  writerDone.notify_all();
}

void SqlitePreferenceStore::StopWriter() {
  if (!writer.joinable()) return;
  {
    std::lock_guard lock(queueMutex);
    stopWriter = true;
  }
  writerWake.notify_one();
  writer.join();
}

SqlitePreferenceStore::Outcome SqlitePreferenceStore::WriteBatch(const Batch& batch, uint64_t sequence) {
  Outcome outcome;
  if (checkpointer != nullptr) outcome.checkpointProblem = checkpointer->TakeProblem();
  if (mode == Mode::ReadOnly && !options.readOnly) TryReattach();
  if (mode == Mode::MemoryOnly) {
    outcome.failure = kNoFile;
    outcome.reason = "there is no usable file";
    return outcome;
  }
  if (mode == Mode::ReadOnly) {
    outcome.failure = SQLITE_READONLY;
    outcome.reason = readOnlyReason;
    return outcome;
  }
  std::unique_lock<std::mutex> writing;
  if (checkpointer != nullptr) writing = std::unique_lock(checkpointer->WriteMutex());
  int rc = WriteChanges(batch, sequence);
  if ((rc & 0xff) == SQLITE_FULL) {
    // The log itself may be what fills the disk: fold it into the file, empty it, try again.
    Rollback();
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    rc = WriteChanges(batch, sequence);
  }
  if (rc == SQLITE_OK && logPages >= kLaggingCheckpoint * options.checkpointPages) {
    // The checkpoint thread has fallen far behind (a machine busy with other work starves it):
    // the writer folds the log in itself, so that the log never fills a small disk.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    outcome.failure = rc & 0xff;
    outcome.reason = ErrorText(db, rc);
    if (outcome.failure == SQLITE_FULL)
      outcome.reason += " (no space left for the save, even with its log emptied)";
    Rollback();
  }
  return outcome;
}

void SqlitePreferenceStore::Rollback() {
  if (db == nullptr || sqlite3_get_autocommit(db) != 0) return;
  sqlite3_step(rollback);
  sqlite3_reset(rollback);
}

int SqlitePreferenceStore::WriteChanges(const Batch& batch, uint64_t sequence) {
  auto run = [](sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  int rc = run(begin);
  if (rc != SQLITE_OK) return rc;
  for (const auto& [key, value] : batch) {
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
    if (rc != SQLITE_OK) return rc;
  }
  sqlite3_bind_int64(markSaved, 1, static_cast<sqlite3_int64>(sequence));
  rc = run(markSaved);
  if (rc != SQLITE_OK) return rc;
  return run(commit);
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

}  // namespace bd
