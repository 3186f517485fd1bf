#include "engine/store/HandOverJournal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace bd {
namespace {

constexpr uint32_t kMagic = 0x31484442;  // "BDH1"
// magic, sequence, payload size, CRC
constexpr size_t kHeaderBytes = 4 + 8 + 4 + 4;
constexpr size_t kCrcAt = 16;
// A journal past this is not read (no store hands over that much unsaved) nor written further.
constexpr int64_t kMaxBytes = 64 * 1024 * 1024;
// The start of the file is mapped into memory and its pages touched once: a record that fits
// there is a copy into memory, not a system call. Records past it are written. Small, as the
// file of a store that is never opened again stays in memory until the machine restarts.
constexpr size_t kMappedBytes = 64 * 1024;

enum class Kind : uint8_t { Remove = 0, Int = 1, Float = 2, Text = 3 };

// CRC-32 (the polynomial of zip and PNG): a few lines, so the store needs no library for it.
// Eight tables, eight bytes a step (the "slicing" method): the game thread checks every frame's
// record, and a byte at a time took a third of its hand-over.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  for (size_t t = 1; t < tables.size(); ++t)
    for (uint32_t i = 0; i < 256; ++i)
      tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xff];
  return tables;
}
constexpr CrcTables kCrcTables = MakeCrcTables();
// The journal's numbers are stored in the machine's order; every target of ours is little-endian.
static_assert(std::endian::native == std::endian::little);

uint32_t Crc(uint32_t crc, const char* data, size_t size) {
  const auto& t = kCrcTables;
  crc = ~crc;
  for (; size >= 8; data += 8, size -= 8) {
    uint32_t low = 0, high = 0;  // little-endian words, as the tables are laid out for
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + 4, 4);
    low ^= crc;
    crc = t[7][low & 0xff] ^ t[6][(low >> 8) & 0xff] ^ t[5][(low >> 16) & 0xff] ^ t[4][low >> 24] ^
          t[3][high & 0xff] ^ t[2][(high >> 8) & 0xff] ^ t[1][(high >> 16) & 0xff] ^ t[0][high >> 24];
  }
  for (; size > 0; ++data, --size) crc = t[0][(crc ^ static_cast<uint8_t>(*data)) & 0xff] ^ (crc >> 8);
  return ~crc;
}

// The record's CRC: its header up to the CRC field, then its payload.
uint32_t RecordCrc(const char* record, size_t payloadBytes) {
  return Crc(Crc(0, record, kCrcAt), record + kHeaderBytes, payloadBytes);
}

// Reads values out of one record's payload; `ok` turns false once something does not fit.
class PayloadReader {
 public:
  PayloadReader(const char* data, size_t size) : data(data), size(size) {}
  template <class T>
  T Take() {
    T value{};
    if (!Fits(sizeof(T))) return value;
    std::memcpy(&value, data + at, sizeof(T));
    at += sizeof(T);
    return value;
  }
  std::string TakeText() {
    auto length = Take<uint32_t>();
    if (!Fits(length)) return {};
    std::string text(data + at, length);
    at += length;
    return text;
  }
  bool Done() const { return at == size; }
  bool ok = true;

 private:
  bool Fits(size_t bytes) {
    ok = ok && bytes <= size - at;
    return ok;
  }
  const char* data;
  size_t size;
  size_t at = 0;
};

// The changes of one payload, or nothing when it does not parse.
bool ParsePayload(const char* data, size_t size, std::vector<HandOverJournal::Change>& changes) {
  PayloadReader reader(data, size);
  auto count = reader.Take<uint32_t>();
  std::vector<HandOverJournal::Change> parsed;
  for (uint32_t i = 0; i < count && reader.ok; ++i) {
    auto kind = static_cast<Kind>(reader.Take<uint8_t>());
    std::string key = reader.TakeText();
    HandOverJournal::Value value;
    switch (kind) {
      case Kind::Remove:
        break;
      case Kind::Int:
        value = reader.Take<int32_t>();
        break;
      case Kind::Float:
        value = reader.Take<float>();
        break;
      case Kind::Text:
        value = reader.TakeText();
        break;
      default:
        return false;
    }
    if (reader.ok) parsed.emplace_back(std::move(key), std::move(value));
  }
  if (!reader.ok || !reader.Done()) return false;
  for (auto& change : parsed) changes.push_back(std::move(change));
  return true;
}

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

std::filesystem::path HandOverJournal::PathFor(const std::filesystem::path& storeFile) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(storeFile, error).lexically_normal();
  if (error) absolute = storeFile;
  // The user's memory-backed folder: a write there never waits for a disk busy with other
  // work, and its files outlive the process (not a restart of the machine, which the
  // database's own unsynced commits do not survive either). Only a folder that is the user's
  // own and closed to others: in a shared one such as /dev/shm another account could plant a
  // journal under the predictable name and have it replayed into this save.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat folder {};
  if (runtime != nullptr && *runtime != '\0' && stat(runtime, &folder) == 0 && S_ISDIR(folder.st_mode) &&
      folder.st_uid == geteuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
      access(runtime, W_OK | X_OK) == 0) {
    // FNV-1a of the store's path: the same name for the same store from run to run.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : absolute.string()) hash = (hash ^ c) * 0x100000001b3ull;
    return std::filesystem::path(runtime) / fmt::format("beltdrop-{:016x}-handover", hash);
  }
  std::filesystem::path journal = storeFile;
  journal += "-handover";
  return journal;
}

HandOverJournal::Replay HandOverJournal::Read(const std::filesystem::path& file, uint64_t savedSequence) {
  Replay replay;
  int in = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) {
    if (errno != ENOENT) replay.problem = "cannot read it: " + ErrnoText(errno);
    return replay;
  }
  std::string bytes;
  struct stat info {};
  if (fstat(in, &info) != 0) {
    replay.problem = "cannot read it: " + ErrnoText(errno);
  } else if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    replay.problem = "it is not a file of this user's";
  } else if (info.st_size > kMaxBytes) {
    replay.problem = fmt::format("it is too large to be ours ({} bytes)", info.st_size);
  } else {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = read(in, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  close(in);

  size_t at = 0;
  uint64_t previous = 0;
  while (bytes.size() - at >= kHeaderBytes) {
    const char* record = bytes.data() + at;
    uint32_t magic = 0, payloadBytes = 0, crc = 0;
    uint64_t sequence = 0;
    std::memcpy(&magic, record, 4);
    std::memcpy(&sequence, record + 4, 8);
    std::memcpy(&payloadBytes, record + 12, 4);
    std::memcpy(&crc, record + kCrcAt, 4);
    if (magic != kMagic || payloadBytes > bytes.size() - at - kHeaderBytes) break;
    if (RecordCrc(record, payloadBytes) != crc) break;
    if (previous != 0 && sequence != previous + 1) break;  // left over from before a restart
    if (previous == 0 && sequence > savedSequence + 1) {
      replay.problem = fmt::format(
          "its frames {} and on do not follow the store's last saved frame {} (a journal of "
          "another copy of the store)",
          sequence, savedSequence);
      break;
    }
    if (sequence > savedSequence) {
      std::vector<Change> changes;
      if (!ParsePayload(record + kHeaderBytes, payloadBytes, changes)) {
        replay.problem = fmt::format("its frame {} cannot be read", sequence);
        break;
      }
      for (auto& change : changes) replay.changes.push_back(std::move(change));
      replay.lastSequence = sequence;
      ++replay.records;
    }
    previous = sequence;
    at += kHeaderBytes + payloadBytes;
  }
  return replay;
}

HandOverJournal::~HandOverJournal() { Close(); }

void HandOverJournal::Close() {
  if (mapped != nullptr) munmap(mapped, kMappedBytes);
  mapped = nullptr;
  if (fd >= 0) close(fd);
  fd = -1;
  end = 0;
}

std::expected<void, std::string> HandOverJournal::Start(const std::filesystem::path& file) {
  Close();
  path = file;
  fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(ErrnoText(errno));
  // Without the mapping every record is written with a system call, as the ones past it are.
  if (ftruncate(fd, static_cast<off_t>(kMappedBytes)) == 0) {
    void* memory = mmap(nullptr, kMappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory != MAP_FAILED) {
      mapped = static_cast<char*>(memory);
      std::memset(mapped, 0, kMappedBytes);  // every page in place before the first frame
    }
  }
  return {};
}

void HandOverJournal::Begin(uint64_t sequence) {
  record.assign(kHeaderBytes + 4, '\0');  // the header and the count of changes, filled in by `Write`
  std::memcpy(record.data(), &kMagic, 4);
  std::memcpy(record.data() + 4, &sequence, 8);
  changes = 0;
}

void HandOverJournal::Add(std::string_view key, const Value& value) {
  // One resize and plain copies: this runs for every changed key of every frame.
  Kind kind = Kind::Remove;
  const void* fixed = nullptr;  // an int's or a float's four bytes
  std::string_view text;
  if (const auto* number = std::get_if<int32_t>(&value)) {
    kind = Kind::Int;
    fixed = number;
  } else if (const auto* real = std::get_if<float>(&value)) {
    kind = Kind::Float;
    fixed = real;
  } else if (const auto* words = std::get_if<std::string>(&value)) {
    kind = Kind::Text;
    text = *words;
  }
  const size_t valueBytes = fixed != nullptr ? 4 : kind == Kind::Text ? 4 + text.size() : 0;
  const size_t at = record.size();
  record.resize(at + 1 + 4 + key.size() + valueBytes);
  char* put = record.data() + at;
  auto putText = [&put](std::string_view words) {
    const auto length = static_cast<uint32_t>(words.size());
    std::memcpy(put, &length, 4);
    std::memcpy(put + 4, words.data(), words.size());
    put += 4 + words.size();
  };
  *put++ = static_cast<char>(kind);
  putText(key);
  if (fixed != nullptr) std::memcpy(put, fixed, 4);
  if (kind == Kind::Text) putText(text);
  ++changes;
}

std::expected<void, std::string> HandOverJournal::Write(bool restart) {
  if (fd < 0) return std::unexpected("it is not open");
  const int64_t at = restart ? 0 : end;
  if (at + static_cast<int64_t>(record.size()) > kMaxBytes) return std::unexpected("it is full");
  const auto payloadBytes = static_cast<uint32_t>(record.size() - kHeaderBytes);
  std::memcpy(record.data() + 12, &payloadBytes, 4);
  std::memcpy(record.data() + kHeaderBytes, &changes, 4);
  const uint32_t crc = RecordCrc(record.data(), payloadBytes);
  std::memcpy(record.data() + kCrcAt, &crc, 4);
  if (mapped != nullptr && at + record.size() <= kMappedBytes) {
    // A store into shared memory: it is in the file at once, and outlives the process.
    std::memcpy(mapped + at, record.data(), record.size());
    end = at + static_cast<int64_t>(record.size());
    return {};
  }
  size_t written = 0;
  while (written < record.size()) {
    ssize_t n =
        pwrite(fd, record.data() + written, record.size() - written, at + static_cast<int64_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(n < 0 ? ErrnoText(errno) : std::string("nothing was written"));
    written += static_cast<size_t>(n);
  }
  end = at + static_cast<int64_t>(record.size());
  return {};
}

void HandOverJournal::Remove() {
  if (fd < 0) return;
  Close();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace bd
