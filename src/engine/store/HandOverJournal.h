#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace bd {

/// A file of a store's (in the user's memory-backed runtime folder, else beside the store as
/// `<file>-handover`) that holds each frame's changes from the moment
/// the game thread hands them over until the store's writer has them in the database. The game
/// thread writes a record with a copy into the file's memory (no system call, no sync, no
/// SQLite, no disk): the file outlives a killed process, so a kill loses nothing handed over
/// even while the writer waits on a busy disk. When the writer has saved everything, the next record starts
/// the file again from its beginning, so it stays a few kilobytes.
///
/// A record: magic, sequence number, payload size, CRC-32 of the three before it and the
/// payload, then the payload (each change: kind, key, value). Records follow each other with
/// consecutive sequence numbers; the first one that is cut short, damaged or out of sequence
/// ends the file (the rest is left over from before a restart, or the record a kill cut).
class HandOverJournal {
 public:
  /// A change as the store holds it; `std::monostate` removes the key.
  using Value = std::variant<std::monostate, int32_t, float, std::string>;
  using Change = std::pair<std::string, Value>;

  /// What a journal holds beyond what the database has saved.
  struct Replay {
    std::vector<Change> changes;  // in the order handed over: a later change of a key wins
    uint64_t lastSequence = 0;    // of the newest record read, 0 when none
    size_t records = 0;           // records newer than the database's
    std::string problem;          // why records were left out; empty when none were
  };

  /// The journal's path for the store at `storeFile`: the same from run to run.
  static std::filesystem::path PathFor(const std::filesystem::path& storeFile);
  /// Reads the journal at `file` (absent: nothing to replay) and returns its records after
  /// `savedSequence`, the last one the database has. Records that do not follow on from it
  /// (a journal of another database) are left out and named in `problem`.
  static Replay Read(const std::filesystem::path& file, uint64_t savedSequence);

  HandOverJournal() = default;
  ~HandOverJournal();
  HandOverJournal(const HandOverJournal&) = delete;
  HandOverJournal& operator=(const HandOverJournal&) = delete;

  /// Creates or empties the journal at `file` for writing; the error says why it cannot.
  std::expected<void, std::string> Start(const std::filesystem::path& file);
  /// Whether `Start` succeeded and the journal is in use.
  bool IsOpen() const { return fd >= 0; }
  /// Starts a record numbered `sequence` in memory.
  void Begin(uint64_t sequence);
  /// Adds one change to the record begun last.
  void Add(std::string_view key, const Value& value);
  /// Writes the record: at the start of the file when `restart` (everything before it is
  /// saved), else after the record written last. The error says why it could not.
  std::expected<void, std::string> Write(bool restart);
  /// Bytes in use from the start of the file.
  int64_t Size() const { return end; }
  /// Closes and deletes the file: the database holds everything.
  void Remove();

 private:
  void Close();

  int fd = -1;
  char* mapped = nullptr;  // the file's first bytes in memory
  int64_t end = 0;         // where the next record goes
  std::filesystem::path path;
  std::string record;    // the record being built; its header is filled in by `Write`
  uint32_t changes = 0;  // in the record being built
};

}  // namespace bd
