/*
 * Drives preference stores through their public interface and checks what they hold, what they
 * save and what they log. Typed values go in through Put, are committed or left for the closing
 * store to save, and are compared by ExpectHolds, often after a second opening of the same file.
 * The file tests change the file, its permissions or the space allowed between or during openings,
 * and then count log messages by level and text. A store is closed by ending its scope, resetting
 * it or using it as a temporary, and that has to happen before a test reads or alters the file
 * from outside.
 */
#include "engine/store/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "support/FileBytes.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

// Runs `sql` through the sqlite3 command-line tool; nullopt when the tool is missing.
std::optional<std::string> SqliteTool(const fs::path& file, const std::string& sql) {
  // The probe runs first so that a missing tool becomes nullopt, which callers turn into a skip,
  // while a failing statement is reported as a test failure further down.
  if (std::system("sqlite3 -version >/dev/null 2>&1") != 0) return std::nullopt;
  // The SQL travels in a script file and not on the command line, so its quotes and line breaks
  // need no shell escaping.
  fs::path script = fs::path(file.string() + ".sql");
  fs::path output = fs::path(file.string() + ".out");
  WriteBytes(script, sql);
  std::string command =
      "sqlite3 -batch '" + file.string() + "' < '" + script.string() + "' > '" + output.string() + "' 2>&1";
  int status = std::system(command.c_str());
  std::string text = ReadBytes(output);
  fs::remove(script);
  fs::remove(output);
  // Adds a failure without leaving the function: the caller still gets the text, which includes
  // the tool's error output because stderr is redirected to the same file.
  if (status != 0) ADD_FAILURE() << "sqlite3 failed: " << text;
  return text;
}

// The copies a damaged store left next to `file`, without their -wal/-shm companions.
std::vector<fs::path> DamagedCopies(const fs::path& file) {
  std::vector<fs::path> copies;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
    std::string name = entry.path().filename().string();
    // For prefs.db this accepts names such as prefs.db.damaged-1 and passes over the live store
    // and its own log.
    if (!name.starts_with(file.filename().string() + ".damaged-")) continue;
    if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
    copies.push_back(entry.path());
  }
  // Directory iteration has no defined order, so sorting gives the callers a stable list.
  std::sort(copies.begin(), copies.end());
  return copies;
}

using Stored = std::variant<int32_t, float, std::string>;

// A variant holds one alternative at a time, so exactly one of the three setters runs and the
// stored type follows the type of the value.
void Put(PreferenceStore& store, const std::string& key, const Stored& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) store.SetInt(key, *number);
  if (const auto* real = std::get_if<float>(&value)) store.SetFloat(key, *real);
  if (const auto* text = std::get_if<std::string>(&value)) store.SetString(key, *text);
}

// Expects `key` to hold exactly `value` (float bits included), and the defaults for other types.
void ExpectHolds(const PreferenceStore& store, const std::string& key, const Stored& value) {
  // A failed ASSERT leaves only this helper; the calling test goes on to its next entry.
  ASSERT_TRUE(store.HasKey(key));
  if (const auto* number = std::get_if<int32_t>(&value)) {
    // The defaults 7, 7.5 and "fallback" occur nowhere among the round-trip values, so a getter
    // that wrongly falls back, or wrongly converts from another type, cannot pass by coincidence.
    EXPECT_EQ(store.GetInt(key, 7), *number);
    EXPECT_EQ(store.GetFloat(key, 7.5f), 7.5f);
    EXPECT_EQ(store.GetString(key, "fallback"), "fallback");
  }
  if (const auto* real = std::get_if<float>(&value)) {
    float read = store.GetFloat(key, 7.5f);
    // NaN compares unequal even to itself, so it is checked by kind and its exact bits are left
    // open.
    if (std::isnan(*real)) {
      EXPECT_TRUE(std::isnan(read));
    } else {
      // Comparing bits tells -0.0 (0x80000000) from 0.0 (0x00000000), which == would call equal.
      EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(*real)) << read << " vs " << *real;
    }
    EXPECT_EQ(store.GetInt(key, 7), 7);
    EXPECT_EQ(store.GetString(key, "fallback"), "fallback");
  }
  if (const auto* text = std::get_if<std::string>(&value)) {
    EXPECT_EQ(store.GetString(key, "fallback"), *text);
    EXPECT_EQ(store.GetInt(key, 7), 7);
    EXPECT_EQ(store.GetFloat(key, 7.5f), 7.5f);
  }
}

struct RoundTrip {
  std::string key;
  Stored value;
};

const std::vector<RoundTrip>& RoundTrips() {
  // The keys must stay distinct, because the tests write the whole list before reading any of it
  // and a repeated key would replace the earlier value. The text with a NUL passes its length, 6 +
  // 1 + 5 = 12, since the constructor without a length would stop at the NUL. Several keys contain
  // SQL or placeholder syntax, so they survive only if key text is kept apart from statement text.
  static const std::vector<RoundTrip> cases = {
      {"int.zero", int32_t{0}},
      {"int.min", std::numeric_limits<int32_t>::min()},
      {"int.max", std::numeric_limits<int32_t>::max()},
      {"int.minus", int32_t{-1}},
      {"float.tenth", 0.1f},
      {"float.negative-zero", -0.0f},
      {"float.smallest", std::numeric_limits<float>::denorm_min()},
      {"float.max", std::numeric_limits<float>::max()},
      {"float.lowest", std::numeric_limits<float>::lowest()},
      {"float.infinity", std::numeric_limits<float>::infinity()},
      {"float.minus-infinity", -std::numeric_limits<float>::infinity()},
      {"float.nan", std::numeric_limits<float>::quiet_NaN()},
      {"text.empty", std::string()},
      {"text.unicode", std::string("Grüße, 日本語, 🚗")},
      {"text.quotes", std::string("it's \"quoted\"\nand ; -- not SQL")},
      {"text.nul", std::string("before\0after", 12)},
      {"", std::string("the empty key")},
      {"a'; DROP TABLE prefs; --", int32_t{42}},
      {"\"); DELETE FROM prefs; --", 1.5f},
      {"ключ 🔑 %s %n ?1 :name", std::string("unicode key")},
  };
  return cases;
}

// Behaviour every store shares, whether it lives in memory or on a file.
class PreferenceStoreKinds : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the kind: true opens a file in the fixture's directory, false creates a
  // store without one.
  std::unique_ptr<PreferenceStore> Make() {
    return GetParam() ? PreferenceStore::Open(dir / "prefs.db") : PreferenceStore::CreateInMemory();
  }
  // A fixture member outlives the stores, which are locals of the test bodies, so a store still
  // has its directory when it closes.
  test::TempDir dir;
};

TEST_P(PreferenceStoreKinds, ReadsBackEachTypeAndDefaultsForOtherTypes) {
  auto store = Make();
  // All entries are written before the first is read, so a key that disturbs another one shows up.
  // Nothing is committed here: the reads have to see pending changes.
  for (const RoundTrip& entry : RoundTrips()) Put(*store, entry.key, entry.value);
  for (const RoundTrip& entry : RoundTrips()) {
    SCOPED_TRACE(entry.key);
    ExpectHolds(*store, entry.key, entry.value);
  }
  EXPECT_FALSE(store->HasKey("absent"));
  EXPECT_EQ(store->GetInt("absent", 3), 3);
  EXPECT_EQ(store->GetString("absent", "none"), "none");
}

TEST_P(PreferenceStoreKinds, CoalescesRewritesOfAKeyIntoOnePendingChange) {
  auto store = Make();
  // The fifty writes leave 49 as the value and count once; together with "other" that makes two
  // pending changes.
  for (int i = 0; i < 50; ++i) store->SetInt("hot", i);
  store->SetFloat("other", 1.0f);
  EXPECT_EQ(store->GetInt("hot"), 49);
  EXPECT_EQ(store->PendingCount(), 2u);
  EXPECT_TRUE(store->Commit());
  EXPECT_EQ(store->PendingCount(), 0u);

  // Writing what is already held changes nothing; another type or -0.0 for 0.0 does.
  store->SetInt("hot", 49);
  store->SetFloat("other", 1.0f);
  EXPECT_EQ(store->PendingCount(), 0u);
  // The number is the same but the type differs, so this counts as a change, and GetInt then
  // answers with its default because the key now holds a float.
  store->SetFloat("hot", 49.0f);
  EXPECT_EQ(store->GetInt("hot", -1), -1);
  EXPECT_EQ(store->PendingCount(), 1u);
  store->SetFloat("zero", 0.0f);
  // Commits both "hot" and "zero", so the count of one below comes from the change of sign alone.
  ASSERT_TRUE(store->Commit());
  store->SetFloat("zero", -0.0f);
  EXPECT_EQ(store->PendingCount(), 1u);
}

TEST_P(PreferenceStoreKinds, DeleteKeyRemovesAndCountsAsAChangeOnlyWhenPresent) {
  auto store = Make();
  store->DeleteKey("never-set");
  EXPECT_EQ(store->PendingCount(), 0u);
  store->SetString("name", "Ada");
  ASSERT_TRUE(store->Commit());
  // The key is in committed state, so its removal is itself a change to be saved; deleting it
  // again adds nothing.
  store->DeleteKey("name");
  EXPECT_FALSE(store->HasKey("name"));
  EXPECT_EQ(store->GetString("name", "none"), "none");
  EXPECT_EQ(store->PendingCount(), 1u);
  store->DeleteKey("name");
  EXPECT_EQ(store->PendingCount(), 1u);
  EXPECT_TRUE(store->Commit());
  store->SetInt("name", 3);  // a deleted key takes any type afterwards
  EXPECT_EQ(store->GetInt("name"), 3);
}

// Bool() yields false and true, so each test above runs once per kind, with Memory or File in its
// name.
INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

class PreferenceStoreFile : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Built from dir, so it has to be declared after it: members are initialised in declaration
  // order.
  fs::path file = dir / "prefs.db";
};

TEST_F(PreferenceStoreFile, ValuesAndTypesSurviveReopenWithAnyKeyText) {
  {
    auto store = PreferenceStore::Open(file);
    EXPECT_EQ(store->File(), file);
    for (const RoundTrip& entry : RoundTrips()) Put(*store, entry.key, entry.value);
    ASSERT_TRUE(store->Commit());
  }
  // Capturing starts after the first store has closed, so the check for an empty log covers the
  // second opening and the reads.
  LogCapture log;
  auto store = PreferenceStore::Open(file);
  for (const RoundTrip& entry : RoundTrips()) {
    SCOPED_TRACE(entry.key);
    ExpectHolds(*store, entry.key, entry.value);
  }
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_TRUE(SqlitePreferenceStore::CheckFile(file).has_value());
}

TEST_F(PreferenceStoreFile, DeletionsAndOverwritesPersist) {
  {
    auto store = PreferenceStore::Open(file);
    store->SetInt("gone", 1);
    store->SetInt("retyped", 1);
    store->SetInt("deleted-then-set", 1);
    ASSERT_TRUE(store->Commit());
    store->DeleteKey("gone");
    store->SetString("retyped", "now text");
    // Deletion and new value fall into the same commit. The later call has to win; if the deletion
    // were applied last, the key would be missing after reopening.
    store->DeleteKey("deleted-then-set");
    store->SetFloat("deleted-then-set", 2.5f);
    ASSERT_TRUE(store->Commit());
  }
  auto store = PreferenceStore::Open(file);
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetString("retyped"), "now text");
  EXPECT_EQ(store->GetFloat("deleted-then-set"), 2.5f);
}

TEST_F(PreferenceStoreFile, ClosingCommitsPendingChangesAndFoldsTheLogIn) {
  {
    auto store = PreferenceStore::Open(file);
    // No Commit follows: the value can reach the file only through the closing of the store at the
    // end of this scope.
    store->SetInt("coins", 120);
    EXPECT_EQ(store->PendingCount(), 1u);
  }
  std::error_code ignored;
  // Both outcomes of a clean close are accepted, a log that is gone and a log that is left with
  // zero bytes.
  EXPECT_EQ(fs::exists(file.string() + "-wal") ? fs::file_size(file.string() + "-wal", ignored) : 0u, 0u);
  EXPECT_EQ(PreferenceStore::Open(file)->GetInt("coins"), 120);
}

TEST_F(PreferenceStoreFile, IsAPlainDatabaseTheSqliteToolReads) {
  {
    auto store = PreferenceStore::Open(file);
    store->SetInt("level", 12);
    // 0.25 is exact in binary, so the tool prints it as 0.25; a value like 0.1f would show extra
    // digits once widened to a double.
    store->SetFloat("volume", 0.25f);
    store->SetString("name", "it's me");
  }
  auto rows = SqliteTool(file, "SELECT key, type, typeof(value), value FROM prefs ORDER BY key;\n");
  if (!rows) GTEST_SKIP() << "the sqlite3 tool is not installed";
  EXPECT_EQ(*rows, "level|int|integer|12\nname|text|text|it's me\nvolume|float|real|0.25\n");
}

TEST_F(PreferenceStoreFile, SkipsUnreadableRowsWithAWarningAndKeepsThemInTheFile) {
  // The temporary store closes at the end of this statement and saves its value, so the tool then
  // works on a file that no store has open.
  PreferenceStore::Open(file)->SetInt("good", 5);
  // Each row fails for its own reason: text under an int, 4294967296 (2 to the power 32) beyond
  // int32, text under a float, 1e300 beyond the largest float of about 3.4e38, and a type name the
  // store does not use.
  const std::string rows =
      "INSERT INTO prefs VALUES('text-as-int', 'int', 'seven'), ('too-big', 'int', 4294967296),"
      " ('float-as-text', 'float', 'x'), ('huge-float', 'float', 1e300), ('colour', 'color', 'red');\n";
  if (!SqliteTool(file, rows)) GTEST_SKIP() << "the sqlite3 tool is not installed";
  {
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    EXPECT_EQ(store->GetInt("good"), 5);
    for (const char* key : {"text-as-int", "too-big", "float-as-text", "huge-float", "colour"}) {
      SCOPED_TRACE(key);
      EXPECT_FALSE(store->HasKey(key));
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "STORE: ignored 5 unreadable"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "STORE:"), 0);
    // Saves while the unreadable rows are in the file. The count of 6 below is those five plus
    // "good", which is updated in place, so a store that rewrote the table from memory would fail
    // here.
    store->SetInt("good", 6);
  }
  EXPECT_EQ(SqliteTool(file, "SELECT count(*) FROM prefs;\n"), "6\n");
}

struct Damage {
  const char* name;
  // Turns the healthy store at the path into a damaged one.
  void (*apply)(const fs::path&);
};

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The cast keeps
// the low eight bits of each number.
std::string RandomBytes(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

const Damage kDamages[] = {
    {"random bytes", [](const fs::path& file) { WriteBytes(file, RandomBytes(8192)); }},
    {"text", [](const fs::path& file) { WriteBytes(file, "coins=12\nlevel=3\n"); }},
    {"random bytes with a log",
     [](const fs::path& file) {
       WriteBytes(file, RandomBytes(4096));
       // The log has to move together with its file: left behind, it would lie next to the new
       // store under the name of that store's own log.
       WriteBytes(file.string() + "-wal", "a log that belongs to the damaged file");
     }},
    {"overwritten page",
     [](const fs::path& file) {
       std::string bytes = ReadBytes(file);
       // Makes sure the overwritten range, bytes 4096 to 8191, lies well inside the file. The
       // first 4096 bytes stay intact, so the file still starts with a valid SQLite header and the
       // damage has to be found further in.
       ASSERT_GT(bytes.size(), 3u * 4096u);
       std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xab');
       WriteBytes(file, bytes);
     }},
    {"cut short",
     [](const fs::path& file) {
       std::string bytes = ReadBytes(file);
       // The first half survives unchanged, header included, so only the missing rest gives the
       // damage away.
       WriteBytes(file, bytes.substr(0, bytes.size() / 2));
     }},
};

TEST_F(PreferenceStoreFile, MovesADamagedFileAsideAndStartsANewStore) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    {
      auto store = PreferenceStore::Open(file);
      // About 40 KB of values, enough for the file to exceed the three 4096-byte blocks that the
      // overwritten-page case requires.
      for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'x'));
    }
    damage.apply(file);
    // Taken after the damage and before the opening, as the reference for the copy, which must
    // preserve the damaged bytes exactly.
    const std::string damagedBytes = ReadBytes(file);
    const std::string damagedLog = ReadBytes(file.string() + "-wal");
    {
      LogCapture log;
      auto store = PreferenceStore::Open(file);
      std::vector<fs::path> copies = DamagedCopies(file);
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(ReadBytes(copies[0]), damagedBytes);
      EXPECT_EQ(ReadBytes(copies[0].string() + "-wal"), damagedLog);
      // One error in total, and the two counts after it are also one, so a single message has to
      // name both the damaged file and the place it was moved to.
      ASSERT_EQ(log.Count(LogLevel::Error, "STORE:"), 1);
      EXPECT_EQ(log.Count(LogLevel::Error, file.string() + " is damaged"), 1);
      EXPECT_EQ(log.Count(LogLevel::Error, copies[0].string()), 1);
      EXPECT_FALSE(store->HasKey("key1"));
      store->SetInt("fresh", 1);
      EXPECT_TRUE(store->Commit());
      // Each round expects exactly one copy, so this round's copy and its log are cleared away
      // before the next damage.
      fs::remove(copies[0]);
      fs::remove(copies[0].string() + "-wal");
    }
    LogCapture log;
    // The replacement store must be a lasting one: it reopens with its value and without another
    // error.
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("fresh"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "STORE:"), 0);
    fs::remove(file);
  }
}

TEST_F(PreferenceStoreFile, NeverOverwritesAnEarlierDamagedCopy) {
  for (int round = 0; round < 3; ++round) {
    WriteBytes(file, "damaged file number " + std::to_string(round));
    // Opens and closes at once, which moves the damaged file aside; the next round then writes
    // over the new store. The rounds follow each other without a pause, so the copies need
    // distinct names even when made at nearly the same moment.
    PreferenceStore::Open(file);
  }
  std::vector<fs::path> copies = DamagedCopies(file);
  ASSERT_EQ(copies.size(), 3u);
  std::vector<std::string> contents;
  for (const fs::path& copy : copies) contents.push_back(ReadBytes(copy));
  // The copies are ordered by name, which need not be the order of the rounds, so the contents are
  // sorted before comparing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"damaged file number 0", "damaged file number 1",
                                                "damaged file number 2"}));
}

TEST_F(PreferenceStoreFile, MovesAsideADatabaseWhosePrefsTableHasAnotherShape) {
  // The result is a sound SQLite database, so an integrity check alone would accept it; the store
  // has to look at the columns of the table to refuse it.
  if (!SqliteTool(file, "CREATE TABLE prefs(name, colour); INSERT INTO prefs VALUES('a', 'b');\n"))
    GTEST_SKIP() << "the sqlite3 tool is not installed";
  LogCapture log;
  auto store = PreferenceStore::Open(file);
  EXPECT_EQ(DamagedCopies(file).size(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "not a preference store"), 1);
  store->SetInt("fresh", 1);
  EXPECT_TRUE(store->Commit());
}

TEST_F(PreferenceStoreFile, TreatsAnEmptyFileAsANewStore) {
  // SQLite regards a file of zero bytes as an empty database, so this must lead to no copy and no
  // log entry, unlike a file with foreign content.
  WriteBytes(file, "");
  LogCapture log;
  auto store = PreferenceStore::Open(file);
  store->SetInt("fresh", 1);
  EXPECT_TRUE(store->Commit());
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_TRUE(DamagedCopies(file).empty());
}

TEST_F(PreferenceStoreFile, ReadOnlyFileKeepsChangesInMemoryAndPending) {
  {
    auto store = PreferenceStore::Open(file);
    store->SetInt("coins", 10);
    store->SetString("name", "Ada");
  }
  const std::string before = ReadBytes(file);
  {
    LogCapture log;
    auto store = PreferenceStore::Open(file, StoreOptions{.readOnly = true});
    EXPECT_EQ(store->GetInt("coins"), 10);
    EXPECT_EQ(log.Count(LogLevel::Warning, "is read-only"), 1);
    store->SetInt("coins", 11);
    store->DeleteKey("name");
    EXPECT_EQ(store->GetInt("coins"), 11);
    EXPECT_FALSE(store->HasKey("name"));
    // Thirty failed commits stand for thirty frames: each reports failure and keeps both changes,
    // but the error is logged once and not per frame.
    for (int frame = 0; frame < 30; ++frame) EXPECT_FALSE(store->Commit());
    EXPECT_EQ(store->PendingCount(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error, "STORE: cannot save 2 change(s)"), 1);
    // Closed by hand while the capture is still alive, so that the final message about the unsaved
    // changes is counted.
    store.reset();
    EXPECT_EQ(log.Count(LogLevel::Error, "STORE: 2 change(s) could not be saved"), 1);
  }
  EXPECT_EQ(ReadBytes(file), before);
  auto store = PreferenceStore::Open(file);
  EXPECT_EQ(store->GetInt("coins"), 10);
  EXPECT_EQ(store->GetString("name"), "Ada");
}

TEST_F(PreferenceStoreFile, RegainsWriteAccessWhenTheFileBecomesWritable) {
  // Root may write regardless of the permission bits, so the commits expected to fail would
  // succeed.
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  PreferenceStore::Open(file)->SetInt("coins", 10);
  // Without an option the call replaces the permissions, which removes every write bit.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  LogCapture log;
  auto store = PreferenceStore::Open(file);
  EXPECT_EQ(store->GetInt("coins"), 10);
  store->SetInt("coins", 11);
  EXPECT_FALSE(store->Commit());
  EXPECT_FALSE(store->Commit());
  EXPECT_EQ(log.Count(LogLevel::Error, "STORE: cannot save"), 1);
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  bool saved = false;
  // Write access need not return with the first commit after the change, so up to forty attempts
  // are made, 100 milliseconds apart, about four seconds in all.
  for (int attempt = 0; attempt < 40 && !saved; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    saved = store->Commit();
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(log.Count(LogLevel::Info, "works again"), 1);
  store.reset();
  EXPECT_EQ(PreferenceStore::Open(file)->GetInt("coins"), 11);
}

TEST_F(PreferenceStoreFile, FullDiskKeepsChangesPendingAndLogsOnceUntilCommitsRecover) {
  LogCapture log;
  // At SQLite's default page size of 4096 bytes, sixteen pages are 64 KB, so the 200 KB text below
  // cannot fit.
  auto store = PreferenceStore::Open(file, StoreOptions{.maxPageCount = 16});
  store->SetInt("coins", 10);
  ASSERT_TRUE(store->Commit());
  store->SetString("big", std::string(200 * 1024, 'b'));
  // This change would fit by itself, but it shares a commit with the big one. The count stays at 2
  // because a commit saves all pending changes or none.
  store->SetInt("coins", 11);
  for (int frame = 0; frame < 30; ++frame) EXPECT_FALSE(store->Commit());
  EXPECT_EQ(store->PendingCount(), 2u);
  EXPECT_EQ(store->GetInt("coins"), 11);
  EXPECT_EQ(log.Count(LogLevel::Error, "STORE: cannot save"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "works again"), 0);

  // Replaces the pending 200 KB value before it was ever stored, so the next commit carries only
  // two small changes.
  store->SetString("big", "small");  // the player's next change fits
  EXPECT_TRUE(store->Commit());
  EXPECT_EQ(store->PendingCount(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Info, "STORE: saving to " + file.string() + " works again"), 1);
  store.reset();
  store = PreferenceStore::Open(file);
  EXPECT_EQ(store->GetInt("coins"), 11);
  EXPECT_EQ(store->GetString("big"), "small");
}

TEST_F(PreferenceStoreFile, ALogThatFillsTheDiskIsFoldedInAndEmptiedSoNoChangeIsLost) {
  // A small disk and two megabytes of changes to the same few keys, as a long session makes:
  // the log is checkpointed and restarted as the game runs, and a log that fills the disk
  // all the same is folded in and emptied, so every change reaches the file.
  LogCapture log;
  {
    auto store = PreferenceStore::Open(file, StoreOptions{.diskBytes = 2 * 1024 * 1024});
    for (int frame = 0; frame < 300; ++frame) {
      // Each frame writes four neighbouring keys out of 24, coming round every six frames. The
      // live data stays near 36 KB while 300 x 4 x 1500 bytes, about 1.8 MB, pass through the log.
      // Frame 299 writes numbers 1196 to 1199, which are key20 to key23; hence the prefix 0299
      // expected of key23 at the end.
      for (int i = 0; i < 4; ++i)
        store->SetString(fmt::format("key{}", (frame * 4 + i) % 24),
                         fmt::format("{:04}", frame) + std::string(1500, 'x'));
      store->SetInt("frame", frame);
      store->CommitFrame();
    }
    // A frame that met a full disk is written again at the next one, as in the game.
    bool saved = false;
    // Commit reports whether everything is saved, which the frames above did not check. It is
    // tried for up to about two seconds before the store is closed.
    for (int frame = 0; frame < 100 && !saved; ++frame) {
      saved = store->Commit();
      if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_LT(fs::file_size(file.string() + "-wal"), 2u * 1024u * 1024u);
  }
  EXPECT_EQ(log.Count(LogLevel::Error, "are lost"), 0);
  auto store = PreferenceStore::Open(file);
  EXPECT_EQ(store->GetInt("frame"), 299);
  EXPECT_TRUE(store->GetString("key23").starts_with("0299"));
}

TEST_F(PreferenceStoreFile, ADiskTooFullForTheChangesSaysSoAndKeepsThemPending) {
  LogCapture log;
  auto store = PreferenceStore::Open(file, StoreOptions{.diskBytes = 96 * 1024});
  store->SetInt("coins", 10);
  ASSERT_TRUE(store->Commit());
  store->SetString("big", std::string(400 * 1024, 'b'));
  // These calls do not report their result here. The checks below still expect a single error for
  // the ten frames and the Commit after them together.
  for (int frame = 0; frame < 10; ++frame) store->CommitFrame();
  EXPECT_FALSE(store->Commit());
  EXPECT_EQ(store->PendingCount(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "STORE: cannot save 1 change(s)"), 1);
  // The message has to give the real cause, so a full disk must not be described as a read-only
  // file.
  EXPECT_EQ(log.Count(LogLevel::Error, "disk is full"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "read-only"), 0);
  // Takes the 400 KB value out of what is waiting to be saved, so the commit no longer needs the
  // space.
  store->DeleteKey("big");  // the next change fits again
  EXPECT_TRUE(store->Commit());
  EXPECT_EQ(log.Count(LogLevel::Info, "works again"), 1);
}

TEST_F(PreferenceStoreFile, RunsInMemoryWhenTheFileCannotBeOpened) {
  // The parent folder does not exist, and SQLite creates a missing file but not a missing folder.
  // The last check makes sure the store does not create it either.
  const fs::path unreachable = dir / "missing-folder" / "prefs.db";
  LogCapture log;
  auto store = PreferenceStore::Open(unreachable);
  EXPECT_EQ(log.Count(LogLevel::Error, "STORE: cannot open " + unreachable.string()), 1);
  store->SetInt("coins", 3);
  EXPECT_EQ(store->GetInt("coins"), 3);
  // Values can be read back from memory, but Commit still answers false and the change stays
  // pending, so a caller can tell that nothing was saved.
  EXPECT_FALSE(store->Commit());
  EXPECT_FALSE(store->Commit());
  EXPECT_EQ(store->PendingCount(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "STORE: cannot save"), 1);
  EXPECT_FALSE(fs::exists(unreachable.parent_path()));
}

TEST_F(PreferenceStoreFile, CheckpointsTheLogInTheBackgroundWhileOpen) {
  auto store = PreferenceStore::Open(file, StoreOptions{.checkpointPages = 8});
  const std::string value(1000, 'v');
  for (int frame = 0; frame < 100; ++frame) {
    // Every frame uses new keys, so the values add up to 100 x 5 x 1000 bytes and the database has
    // to grow once the log is folded in.
    for (int i = 0; i < 5; ++i) store->SetString(fmt::format("frame{}.key{}", frame, i), value);
    ASSERT_TRUE(store->Commit());
  }
  // About 500 KB were written; without a checkpoint they would all still sit in the log.
  bool folded = false;
  for (int attempt = 0; attempt < 100 && !folded; ++attempt) {
    // The limit of 262144 bytes is about half of what was written, so it is reached only when a
    // large part of the log has moved into the main file.
    folded = fs::file_size(file) > 256 * 1024;
    if (!folded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Nothing is pending any more, and a commit must succeed then too, including while a
    // checkpoint may be running.
    ASSERT_TRUE(store->Commit());
  }
  EXPECT_TRUE(folded) << fs::file_size(file);
}

}  // namespace
}  // namespace bd
