#include "app/ProfileLock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameRun.h"
#include "engine/base/Log.h"
#include "engine/store/HandOverJournal.h"
#include "engine/store/PreferenceStore.h"
#include "engine/store/ProfilePaths.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// A game process holding a profile: it takes the folder's lock and says 'r'. With `playing`, it
// also opens the save and commits level 3 first, then, on a byte from the test, hands level 5
// over as a frame end does and says 'h'. Then it waits to be killed.
class Holder {
 public:
  Holder(const std::filesystem::path& profile, bool playing) {
    int down[2];
    int up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(down[1]);
      close(up[0]);
      Hold(profile, playing, down[0], up[1]);
    }
    close(down[0]);
    close(up[1]);
    toChild = down[1];
    fromChild = up[0];
  }
  ~Holder() {
    Kill();
    close(toChild);
    close(fromChild);
  }

  // The child's next word; 0 when none came within a minute (it died).
  char Next() {
    pollfd ready{fromChild, POLLIN, 0};
    char word = 0;
    if (poll(&ready, 1, 60000) != 1 || read(fromChild, &word, 1) != 1) return 0;
    return word;
  }
  void Go() { ASSERT_EQ(write(toChild, "g", 1), 1); }
  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
  }

 private:
  [[noreturn]] static void Hold(const std::filesystem::path& profile, bool playing, int in, int out) {
    auto lock = ProfileLock::Take(profile);
    if (!lock) {
      static_cast<void>(write(out, "x", 1));
      _exit(1);
    }
    if (!playing) {
      static_cast<void>(write(out, "r", 1));
      for (;;) pause();
    }
    auto store = PreferenceStore::Open(StoreFile(profile));
    store->SetInt("GeneralLevel", 3);
    store->Commit();
    static_cast<void>(write(out, "r", 1));
    char go = 0;
    static_cast<void>(read(in, &go, 1));
    store->SetInt("GeneralLevel", 5);
    store->CommitFrame();
    static_cast<void>(write(out, "h", 1));
    for (;;) pause();
  }

  pid_t pid = -1;
  int toChild = -1;
  int fromChild = -1;
};

// Every file of the save: the profile folder's (the log and the lock file aside) and the journal.
std::map<std::string, std::string> SaveBytes(const std::filesystem::path& profile) {
  std::vector<std::filesystem::path> files{HandOverJournal::PathFor(StoreFile(profile))};
  for (const auto& entry : std::filesystem::directory_iterator(profile))
    if (entry.path() != LogFile(profile) && entry.path() != ProfileLock::FileFor(profile))
      files.push_back(entry.path());
  std::map<std::string, std::string> bytes;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    bytes[file.string()] = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(absent)";
  }
  return bytes;
}

CommandLine HeadlessRun(const test::TempDir& dir) {
  CommandLine options;
  options.headless = true;
  options.seconds = 0.5;  // past the boot scene, so the game has progress to save
  options.profile = dir / "profile";
  options.report = dir / "report.json";
  return options;
}

TEST(ProfileLock, SecondGameOnAProfileInUseExitsWithOneLineAndTouchesNoSaveFile) {
  test::TempDir dir;
  const std::filesystem::path profile = dir / "profile";
  std::filesystem::create_directories(profile);
  // A save, and a journal as a running game keeps it (the store removes its own when it closes).
  const std::filesystem::path journal = HandOverJournal::PathFor(StoreFile(profile));
  {
    auto store = PreferenceStore::Open(StoreFile(profile));
    store->SetInt("GeneralLevel", 3);
    ASSERT_TRUE(store->Commit());
    std::ifstream in(journal, std::ios::binary);
    const std::string record(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(record.empty());
    store.reset();
    std::ofstream(journal, std::ios::binary) << record;
  }
  Holder holder(profile, false);
  ASSERT_EQ(holder.Next(), 'r');
  const auto before = SaveBytes(profile);

  LogCapture log;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunGame(HeadlessRun(dir)), kProfileInUseExitCode);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no report either

  std::vector<std::string> said;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("beltdrop: ")) said.push_back(line);
  ASSERT_EQ(said.size(), 1u) << errors;
  EXPECT_NE(said[0].find(profile.string()), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("open in another beltdrop"), std::string::npos) << said[0];
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PROFILE: " + profile.string() + " is open in another beltdrop"));
  EXPECT_FALSE(std::filesystem::exists(dir / "report.json"));
  EXPECT_EQ(SaveBytes(profile), before);
  std::filesystem::remove(journal);  // it may lie outside the temporary folder
}

TEST(ProfileLock, GameAfterAKilledHolderStartsAndKeepsWhatTheHolderHandedOver) {
  test::TempDir dir;
  const std::filesystem::path profile = dir / "profile";
  std::filesystem::create_directories(profile);
  {
    Holder holder(profile, true);
    ASSERT_EQ(holder.Next(), 'r');
    holder.Go();
    ASSERT_EQ(holder.Next(), 'h');
    holder.Kill();
  }
  ASSERT_TRUE(std::filesystem::exists(ProfileLock::FileFor(profile)));  // left behind, not held

  testing::internal::CaptureStdout();
  ASSERT_EQ(RunGame(HeadlessRun(dir)), 0);
  testing::internal::GetCapturedStdout();
  std::ifstream in(dir / "report.json");
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  EXPECT_EQ(report["level"], 5);
  // And the game that ran let go of the folder when it ended.
  EXPECT_TRUE(ProfileLock::Take(profile).has_value());
}

}  // namespace
}  // namespace bd
