/*
 * Checks the tool that asks the engine for a screenshot when Y is pressed and picks the file's
 * path. A catcher system collects the requests during Render, so the tests look at paths and no
 * image is needed. File names carry a random part and a running number, and that number lives in
 * the preferences under "ScreenShot". Some tests go through the key and a frame, others call
 * CaptureScreenShot directly and use the path it returns.
 */
#include "boot/ScreenShotManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "boot/MainScene.h"
#include "engine/base/Log.h"
#include "engine/scene/EngineSystem.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Stands in for the renderer: takes the frame's screenshot requests.
class RequestCatcher : public EngineSystem {
 public:
  explicit RequestCatcher(Engine& engine) : engine(engine) {}
  void Render() override {
    // Taking the requests removes them from the engine, so `files` gathers each one once, in
    // order, over all frames.
    for (auto& file : engine.TakeScreenshotRequestsInternal()) files.push_back(std::move(file));
  }
  Engine& engine;
  std::vector<std::filesystem::path> files;
};

class ScreenShotManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine owns the system; the raw pointer only lets the tests read it. The cast is sound
    // because AddSystem returns the very object just passed in.
    catcher = &static_cast<RequestCatcher&>(test->AddSystem(std::make_unique<RequestCatcher>(test.engine())));
    test.Build([&](Scene& scene) {
      tool = &scene.CreateObject("ScreenShotManager").AddComponent<ScreenShotManager>();
      tool->pathToYourFile = folder;
    });
    test.Step();
  }

  // Down and up each get their own frame, so a second call counts as a new press and gives a
  // second file.
  void PressY() {
    test->GetInput().FeedKeyDown(Key::Y);
    test.Step();
    test->GetInput().FeedKeyUp(Key::Y);
    test.Step();
  }

  // The random part and the running number of a file named as the tool names them.
  struct Parts {
    int64_t random;
    int64_t number;
  };
  // Takes "ScreenShot_123_2.png" apart into 123 and 2. The search for the separator starts after
  // the prefix, which itself ends in an underscore. A name of another shape fails the test and
  // returns -1 for both, since the substrings could not be cut.
  static Parts Split(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::string_view prefix = "ScreenShot_", suffix = ".png";
    const size_t separator = name.find('_', prefix.size());
    const bool named = name.starts_with(prefix) && name.ends_with(suffix) && separator != std::string::npos;
    EXPECT_TRUE(named) << name;
    if (!named) return {-1, -1};
    const std::string random = name.substr(prefix.size(), separator - prefix.size());
    // For "ScreenShot_123_2.png" the length is 20 - 4 - 14 - 1 = 1, the single digit between
    // separator and suffix.
    const std::string number = name.substr(separator + 1, name.size() - suffix.size() - separator - 1);
    EXPECT_FALSE(random.empty() || number.empty()) << name;
    EXPECT_TRUE(std::ranges::all_of(random, [](char c) { return c >= '0' && c <= '9'; })) << name;
    return {std::stoll(random), std::stoll(number)};
  }

  test::TempDir temp;
  // Built from `temp`, so it must be declared after it. Only the path is made here; creating the
  // folder is left to the tool.
  const std::filesystem::path folder = temp / "profile" / "screenshots";
  test::TestEngine test;
  RequestCatcher* catcher = nullptr;
  ScreenShotManager* tool = nullptr;
};

TEST_F(ScreenShotManagerTest, TheYKeySavesIntoTheFolderMadeWhenMissingWithRunningNumbersFromTwo) {
  ASSERT_FALSE(std::filesystem::exists(folder));
  LogCapture log;
  PressY();
  PressY();
  ASSERT_EQ(catcher->files.size(), 2u);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  Parts first = Split(catcher->files[0]);
  Parts second = Split(catcher->files[1]);
  // With nothing stored the count stands at 1 and is raised before use, so the first file gets 2.
  EXPECT_EQ(first.number, 2);
  EXPECT_EQ(second.number, 3);
  EXPECT_NE(first.random, second.random);
  for (const Parts& parts : {first, second}) {
    EXPECT_GE(parts.random, 1);
    EXPECT_LT(parts.random, 99999999);
  }
  for (const auto& file : catcher->files) EXPECT_EQ(file.parent_path(), folder);
  // The last number used is stored, not the next one.
  EXPECT_EQ(test->Prefs().GetInt("ScreenShot", 0), 3);
  EXPECT_EQ(tool->_number, 3);

  ASSERT_GE(log.Entries().size(), 2u);
  EXPECT_EQ(log.Entries()[0].message, "CaptureScreenShot");
  EXPECT_EQ(log.Entries()[1].message, catcher->files[0].string());
}

TEST_F(ScreenShotManagerTest, TheRunningNumberContinuesFromTheStoredOne) {
  struct Case {
    int32_t stored;
    int64_t next;
  };
  // A negative number simply counts up, and the largest value stays as it is, because adding 1
  // would overflow.
  const Case cases[] = {{41, 42}, {-5, -4}, {INT32_MAX, INT32_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    test->Prefs().SetInt("ScreenShot", c.stored);
    EXPECT_EQ(Split(tool->CaptureScreenShot()).number, c.next);
    EXPECT_EQ(test->Prefs().GetInt("ScreenShot", 0), c.next);
  }
}

TEST_F(ScreenShotManagerTest, NoKeyNoScreenshot) {
  test->GetInput().FeedKeyDown(Key::S);
  test.Step(30);
  EXPECT_TRUE(catcher->files.empty());
  EXPECT_FALSE(test->Prefs().HasKey("ScreenShot"));
}

TEST_F(ScreenShotManagerTest, PrefixAndSuffixCannotTakeTheFileOutOfTheFolder) {
  tool->fileName = "../../etc/";
  tool->fileType = "/x.png";
  std::filesystem::path file = tool->CaptureScreenShot();
  EXPECT_EQ(file.parent_path(), folder);
  // Each slash becomes an underscore, so "../../etc/" turns into ".._.._etc_". The dots stay, but
  // without a separator they are just part of one file name.
  EXPECT_TRUE(file.filename().string().starts_with(".._.._etc_")) << file;
  EXPECT_TRUE(file.filename().string().ends_with("_x.png")) << file;
}

TEST_F(ScreenShotManagerTest, AFolderThatCannotBeMadeIsLoggedAndNothingIsAskedButTheNumberAdvances) {
  std::filesystem::create_directories(folder.parent_path());
  // A plain file now holds the folder's path, so the directory cannot be created there.
  std::ofstream(folder) << "a file where the folder should be";
  LogCapture log;
  PressY();
  EXPECT_TRUE(catcher->files.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be used"));
  // The number 2 is used up although no file was asked for.
  EXPECT_EQ(test->Prefs().GetInt("ScreenShot", 0), 2);
}

TEST(ScreenShotManagerInMainScene, SavesIntoTheFolderTheApplicationPasses) {
  test::TempDir temp;
  test::TestEngine test;
  auto tuning = LoadTuning(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
  ASSERT_TRUE(tuning.has_value()) << tuning.error();
  RegisterGameScenes(test.engine(), *tuning, GameSettings{.screenshotDir = temp / "shots"});
  test->Scenes().Load(kMainSceneName);
  test.Step(2);
  ScreenShotManager* tool = test.scene().FindFirst<ScreenShotManager>();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->CaptureScreenShot().parent_path(), temp / "shots");
  EXPECT_TRUE(std::filesystem::is_directory(temp / "shots"));
}

}  // namespace
}  // namespace bd
