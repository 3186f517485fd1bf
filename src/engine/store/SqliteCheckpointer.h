#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace bd {

/// Checkpoints a store's write-ahead log from its own thread and connection once the store's
/// commits report it past a threshold. A fully checkpointed log is then rewound to its start by
/// a one-page write of this thread's own, so the log file stays bounded. Problems are kept for
/// the store to report.
class SqliteCheckpointer {
 public:
  /// `vfs`: the SQLite VFS the store's file is opened with; empty for the default.
  SqliteCheckpointer(std::filesystem::path file, std::string vfs);
  ~SqliteCheckpointer();
  SqliteCheckpointer(const SqliteCheckpointer&) = delete;
  SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

  /// Called from the store connection's commit hook with the log's size in pages.
  void Committed(int logPages, int threshold);
  /// Held by the store's writer while it writes, and by this thread while it rewinds the log,
  /// so neither meets the other's write lock.
  std::mutex& WriteMutex() { return writeMutex; }
  /// The first problem the thread met, once; empty when none.
  std::string TakeProblem();

 private:
  void Run();
  bool Stopping();
  std::string Connect(sqlite3*& db);
  int Rewind(sqlite3* db);
  static int WriteLogPage(sqlite3* db);

  std::filesystem::path file;
  std::string vfs;
  std::mutex mutex;
  std::mutex writeMutex;
  std::condition_variable wake;
  std::atomic<bool> requested = false;
  std::atomic<bool> hasProblem = false;
  bool stop = false;
  bool reported = false;
  std::string problem;
  std::thread thread;  // last: starts once the fields above exist
};

}  // namespace bd
