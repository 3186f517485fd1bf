#include "engine/store/HandOverJournal.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/store/PreferenceStore.h"
#include "support/FileBytes.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

// Writes records 1..count, record n setting "frame" to n and "name" to "frame n".
void WriteFrames(HandOverJournal& journal, int count) {
  for (int frame = 1; frame <= count; ++frame) {
    journal.Begin(static_cast<uint64_t>(frame));
    journal.Add("frame", frame);
    journal.Add("name", "frame " + std::to_string(frame));
    if (frame == 2) journal.Add("gone", std::monostate{});
    ASSERT_TRUE(journal.Write(false).has_value());
  }
}

// The value of `key` after applying the replay's changes in order.
HandOverJournal::Value Latest(const HandOverJournal::Replay& replay, std::string_view key) {
  HandOverJournal::Value value;
  for (const auto& [changed, to] : replay.changes)
    if (changed == key) value = to;
  return value;
}

TEST(HandOverJournal, ReadsBackTheRecordsAfterTheSavedOneInOrder) {
  test::TempDir dir;
  const fs::path file = dir / "journal";
  HandOverJournal journal;
  ASSERT_TRUE(journal.Start(file).has_value());
  WriteFrames(journal, 5);

  auto all = HandOverJournal::Read(file, 0);
  EXPECT_EQ(all.records, 5u);
  EXPECT_EQ(all.lastSequence, 5u);
  EXPECT_TRUE(all.problem.empty());
  EXPECT_EQ(Latest(all, "frame"), HandOverJournal::Value(5));
  EXPECT_EQ(Latest(all, "name"), HandOverJournal::Value(std::string("frame 5")));
  EXPECT_EQ(all.changes.size(), 11u);  // two a frame and the removal

  auto newer = HandOverJournal::Read(file, 3);
  EXPECT_EQ(newer.records, 2u);
  EXPECT_EQ(newer.changes.front(), HandOverJournal::Change("frame", 4));
  EXPECT_EQ(HandOverJournal::Read(file, 5).records, 0u);
  EXPECT_EQ(HandOverJournal::Read(dir / "absent", 0).records, 0u);
  EXPECT_TRUE(HandOverJournal::Read(dir / "absent", 0).problem.empty());
}

// What a kill or a damaged disk leaves at the end of the journal: the last record goes, the
// records before it stay.
struct Damage {
  const char* name;
  void (*apply)(std::string& bytes);
};

class HandOverJournalDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(HandOverJournalDamage, LeavesOutTheDamagedLastRecordAndKeepsTheOnesBefore) {
  test::TempDir dir;
  const fs::path file = dir / "journal";
  HandOverJournal journal;
  ASSERT_TRUE(journal.Start(file).has_value());
  WriteFrames(journal, 3);
  std::string bytes = ReadBytes(file);
  bytes.resize(static_cast<size_t>(journal.Size()));  // the records, without the room after them
  GetParam().apply(bytes);
  WriteBytes(file, bytes);

  auto replay = HandOverJournal::Read(file, 0);
  EXPECT_EQ(replay.records, 2u);
  EXPECT_EQ(replay.lastSequence, 2u);
  EXPECT_EQ(Latest(replay, "frame"), HandOverJournal::Value(2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverJournalDamage,
    ::testing::Values(Damage{"CutShort", [](std::string& bytes) { bytes.resize(bytes.size() - 3); }},
                      Damage{"CutInItsHeader", [](std::string& bytes) { bytes.resize(bytes.size() - 48); }},
                      Damage{"PayloadByteFlipped",
                             [](std::string& bytes) { bytes[bytes.size() - 2] ^= 0x20; }},
                      Damage{"TrailingGarbage",
                             [](std::string& bytes) {
                               bytes.resize(bytes.size() - 5);
                               bytes += std::string(64, '\x7f');
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// A record as a journal of the previous release wrote it, byte for byte: magic, sequence,
// payload size, the zip CRC-32 of those and the payload, then the payload.
std::string RecordBytes(uint64_t sequence, std::string_view payload, uint32_t crc) {
  std::string bytes;
  auto put = [&bytes](const auto& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  put(uint32_t{0x31484442});
  put(sequence);
  put(static_cast<uint32_t>(payload.size()));
  put(crc);
  bytes.append(payload);
  return bytes;
}

// The checksums are the zip CRC-32 (as Python's zlib.crc32 gives them), so journals left by a
// killed game of an earlier release replay, and a journal written now has the same bytes.
TEST(HandOverJournal, KeepsItsFileFormatAndChecksum) {
  using namespace std::string_literals;
  const std::string money = "\x01\0\0\0\x01\x05\0\0\0money\x07\0\0\0"s;  // one int change
  const std::string name = "\x01\0\0\0\x03\x04\0\0\0name\x0d\0\0\0frame twelve!"s;
  const std::string records = RecordBytes(1, money, 0x7f3a5ce3u) + RecordBytes(2, name, 0xbecf1b4au);
  test::TempDir dir;
  const fs::path file = dir / "journal";
  WriteBytes(file, records);
  auto replay = HandOverJournal::Read(file, 0);
  EXPECT_EQ(replay.records, 2u);
  EXPECT_TRUE(replay.problem.empty()) << replay.problem;
  EXPECT_EQ(Latest(replay, "money"), HandOverJournal::Value(7));
  EXPECT_EQ(Latest(replay, "name"), HandOverJournal::Value(std::string("frame twelve!")));

  HandOverJournal journal;
  ASSERT_TRUE(journal.Start(dir / "written").has_value());
  journal.Begin(1);
  journal.Add("money", 7);
  ASSERT_TRUE(journal.Write(false).has_value());
  journal.Begin(2);
  journal.Add("name", std::string("frame twelve!"));
  ASSERT_TRUE(journal.Write(false).has_value());
  EXPECT_EQ(ReadBytes(dir / "written").substr(0, records.size()), records);
}

TEST(HandOverJournal, ARestartedJournalEndsBeforeWhatIsLeftFromBefore) {
  test::TempDir dir;
  const fs::path file = dir / "journal";
  HandOverJournal journal;
  ASSERT_TRUE(journal.Start(file).has_value());
  WriteFrames(journal, 4);
  // Frames 1-4 saved: frame 5 starts the file again over the old records.
  journal.Begin(5);
  journal.Add("frame", 5);
  ASSERT_TRUE(journal.Write(true).has_value());
  EXPECT_LT(journal.Size(), static_cast<int64_t>(fs::file_size(file)));

  auto replay = HandOverJournal::Read(file, 4);
  EXPECT_EQ(replay.records, 1u);
  EXPECT_EQ(replay.lastSequence, 5u);
  EXPECT_EQ(replay.changes.size(), 1u);
  EXPECT_TRUE(replay.problem.empty());
}

TEST(HandOverJournal, RecordsThatDoNotFollowTheSavedOneAreLeftOutAndNamed) {
  test::TempDir dir;
  const fs::path file = dir / "journal";
  HandOverJournal journal;
  ASSERT_TRUE(journal.Start(file).has_value());
  for (uint64_t sequence = 40; sequence <= 42; ++sequence) {
    journal.Begin(sequence);
    journal.Add("frame", static_cast<int32_t>(sequence));
    ASSERT_TRUE(journal.Write(false).has_value());
  }
  auto replay = HandOverJournal::Read(file, 10);  // the database saved up to 10: 11-39 are missing
  EXPECT_EQ(replay.records, 0u);
  EXPECT_TRUE(replay.changes.empty());
  EXPECT_NE(replay.problem.find("do not follow"), std::string::npos) << replay.problem;
}

// A store whose writer cannot save anything (a file capped below the frame's size) hands its
// frames over all the same; a kill then loses none of them: the next opening saves them.
TEST(HandOverJournal, AKillLosesNoFrameHandedOverWhileTheWriterCannotSave) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.db";
  const std::string big(200 * 1024, 'b');
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    auto store = PreferenceStore::Open(file, StoreOptions{.maxPageCount = 16});
    store->SetInt("frame", 0);
    if (!store->Commit()) _exit(2);
    store->SetString("big", big);
    for (int32_t frame = 1; frame <= 20; ++frame) {
      store->SetInt("frame", frame);
      store->CommitFrame();
      if (write(pipeEnds[1], &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(3);
    }
    pause();
    _exit(4);
  }
  close(pipeEnds[1]);
  int32_t reported = 0, frame = 0;
  while (reported < 20 && read(pipeEnds[0], &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame))
    reported = frame;
  close(pipeEnds[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << status;
  ASSERT_EQ(reported, 20);

  {
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    EXPECT_EQ(store->GetInt("frame"), 20);
    EXPECT_TRUE(store->GetString("big") == big) << "the 200 KB value is not the one handed over";
    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Info, "not yet saved"), 1);
  }
  // Saved in the file itself: the journal's records are behind it now.
  EXPECT_FALSE(fs::exists(HandOverJournal::PathFor(file)));
  auto store = PreferenceStore::Open(file);
  EXPECT_EQ(store->GetInt("frame"), 20);
}

TEST(HandOverJournal, AJournalOfAnotherStoreIsLeftOutWithAWarning) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.db";
  {
    auto store = PreferenceStore::Open(file);
    store->SetInt("coins", 10);
  }
  HandOverJournal other;
  ASSERT_TRUE(other.Start(HandOverJournal::PathFor(file)).has_value());
  other.Begin(500);
  other.Add("coins", 99);
  ASSERT_TRUE(other.Write(false).has_value());

  LogCapture log;
  auto store = PreferenceStore::Open(file);
  EXPECT_EQ(store->GetInt("coins"), 10);
  EXPECT_EQ(log.Count(LogLevel::Warning, "STORE: left out part of"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "STORE:"), 0);
}

// The journal's name is predictable, so a link planted under it must neither be followed when
// the journal starts (that would empty the file it points at) nor read when the store opens.
TEST(HandOverJournal, ALinkUnderTheJournalsNameIsNeitherFollowedNorRead) {
  test::TempDir dir;
  const fs::path target = dir / "someone-elses-file";
  const fs::path link = dir / "prefs.db-handover";
  {
    HandOverJournal journal;
    ASSERT_TRUE(journal.Start(target).has_value());
    WriteFrames(journal, 2);
  }
  const std::string before = ReadBytes(target);
  fs::create_symlink(target, link);

  const HandOverJournal::Replay replay = HandOverJournal::Read(link, 0);
  EXPECT_TRUE(replay.changes.empty());
  EXPECT_FALSE(replay.problem.empty());

  HandOverJournal journal;
  EXPECT_FALSE(journal.Start(link).has_value());
  EXPECT_EQ(ReadBytes(target), before);
}

}  // namespace
}  // namespace bd
