#include "engine/store/PreferenceStore.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

constexpr int kSlots = 10;

std::string Payload(int32_t frame) { return std::string(1500, static_cast<char>('a' + frame % 26)); }

// How the child ends its frames: waiting for each commit, or as the game does, handing the
// frame to the store's writer without waiting for it, one frame every few milliseconds.
enum class Ending { Commit, CommitFrame };

// The child: frames of writes, each committed (or handed over), then reported on `out`.
// It never returns; the parent kills it.
[[noreturn]] void WriteFramesUntilKilled(const std::filesystem::path& file, int out, Ending ending) {
  // A small checkpoint threshold, so kills also land during background checkpoints.
  auto store = PreferenceStore::Open(file, StoreOptions{.checkpointPages = 4});
  for (int32_t frame = store->GetInt("frame") + 1;; ++frame) {
    store->SetInt("frame", frame);
    store->SetFloat("frame.float", static_cast<float>(frame));
    store->SetString("frame.text", std::to_string(frame));
    store->SetString("frame.payload", Payload(frame));
    store->SetInt("slot." + std::to_string(frame % kSlots), frame);
    if (frame % 2 == 1) {
      store->SetInt("odd", frame);
    } else {
      store->DeleteKey("odd");
    }
    for (int i = 0; i < 20; ++i) store->SetInt("frame", frame);  // rewrites of one key coalesce
    // A commit that meets the background checkpoint's lock keeps its changes and is retried,
    // as the game retries at its next frame; only a store that never recovers is a failure.
    if (ending == Ending::CommitFrame) {
      store->CommitFrame();
      usleep(4000);
    } else {
      // Given up only after half a minute, so a slow machine is not taken for a store that
      // never recovers.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!store->Commit()) {
        if (std::chrono::steady_clock::now() > giveUp) _exit(2);
        usleep(1000);
      }
    }
    if (write(out, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(3);
  }
}

// Expects every key the child writes to agree with the stored frame number: a frame is
// either wholly stored or not at all.
void ExpectOneWholeFrame(const PreferenceStore& store, int32_t frame) {
  if (frame == 0) {
    EXPECT_FALSE(store.HasKey("frame.text"));
    return;
  }
  EXPECT_EQ(store.GetFloat("frame.float"), static_cast<float>(frame));
  EXPECT_EQ(store.GetString("frame.text"), std::to_string(frame));
  EXPECT_EQ(store.GetString("frame.payload"), Payload(frame));
  EXPECT_EQ(store.HasKey("odd"), frame % 2 == 1);
  if (frame % 2 == 1) {
    EXPECT_EQ(store.GetInt("odd"), frame);
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    int32_t latest = frame - ((frame - slot) % kSlots + kSlots) % kSlots;  // last frame that wrote it
    SCOPED_TRACE("slot " + std::to_string(slot));
    if (latest >= 1) {
      EXPECT_EQ(store.GetInt("slot." + std::to_string(slot), -1), latest);
    } else {
      EXPECT_FALSE(store.HasKey("slot." + std::to_string(slot)));
    }
  }
}

// Waits up to a minute for the child's first report; false when none came (it died).
bool ReadFirstReport(int in, int32_t& frame) {
  pollfd ready{in, POLLIN, 0};
  if (poll(&ready, 1, 60000) != 1) return false;
  return read(in, &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame);
}

// Kills a writer at random moments; after each, the store must open clean and hold one whole
// frame: the last one the writer reported or the one after it (being committed at the kill).
// Three kills in four come a random moment after the writer's first frame, however slow the
// machine is to get it there; the fourth at a random moment after the start, opening included.
void KillWritersAtRandomMoments(Ending ending) {
  test::TempDir dir;
  const std::filesystem::path file = dir / "prefs.db";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayFromStartMicros(500, 120000);
  std::uniform_int_distribution<int> delayAfterAFrameMicros(0, 40000);
  constexpr int kKills = 40;

  int32_t stored = 0;  // the frame found after the previous kill
  int killsAfterACommit = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      WriteFramesUntilKilled(file, pipeEnds[1], ending);
    }
    close(pipeEnds[1]);
    int32_t reported = stored;  // frames reported committed by this child
    if (kill % 4 != 0) {
      int32_t first = 0;
      if (ReadFirstReport(pipeEnds[0], first)) reported = first;
      std::this_thread::sleep_for(std::chrono::microseconds(delayAfterAFrameMicros(random)));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(delayFromStartMicros(random)));
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;

    int32_t frame = 0;
    while (read(pipeEnds[0], &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame)) reported = frame;
    close(pipeEnds[0]);
    if (reported > stored) ++killsAfterACommit;

    if (std::filesystem::exists(file)) {
      auto check = SqlitePreferenceStore::CheckFile(file);
      ASSERT_TRUE(check.has_value()) << check.error();
    }
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    ASSERT_EQ(log.Count(LogLevel::Error, "STORE:"), 0);
    int32_t found = store->GetInt("frame");
    // The frame being committed at the kill may or may not have made it; nothing older is lost.
    ASSERT_GE(found, reported);
    ASSERT_LE(found, reported + 1);
    ExpectOneWholeFrame(*store, found);
    if (::testing::Test::HasFailure()) return;
    stored = found;
  }
  EXPECT_GT(killsAfterACommit, kKills / 2) << "most writers should have committed before the kill";
  EXPECT_GE(stored, killsAfterACommit);
}

TEST(PreferenceStoreCrash, KillAtAnyMomentLosesAtMostTheFrameBeingCommitted) {
  KillWritersAtRandomMoments(Ending::Commit);
}

// The game's own frame end: a frame handed over is in the store's journal before the hand-over
// returns, so a kill loses none however far behind the writer is, only the frame being handed
// over.
TEST(PreferenceStoreCrash, KillAtAnyMomentLosesNoFrameHandedToTheWriter) {
  KillWritersAtRandomMoments(Ending::CommitFrame);
}

}  // namespace
}  // namespace bd
