/*
 * Exercises atomic writing, optional reading and moving aside on a real folder under VORNA_HOME.
 * The tests write through writeFileAtomically, read back with readFileIfExists, and list folders
 * to catch leftovers. No test cleans up, so the exact listing in the first one needs a folder
 * without files from earlier tests or runs.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Base/AtomicFile.hpp"

namespace Platform {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::Test {
 protected:
  // VORNA_HOME must be set, since getenv gives null otherwise and a path cannot be built from
  // null. An existing folder is accepted with its contents.
  void SetUp() override {
    folder_ = fs::path(std::getenv("VORNA_HOME")) / "atomic";
    fs::create_directories(folder_);
  }

  // Everything in the folder, so that a temporary left behind shows.
  std::vector<std::string> entries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename());
    // directory_iterator promises no order, and ElementsAre compares by position.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(AtomicFileTest, ReplacingAFileLeavesOnlyTheNewContentsAndNoTemporary) {
  const auto path = folder_ / "settings.json";
  writeFileAtomically(path, "old");
  ::chmod(path.c_str(), 0640);
  // The length is given because a plain literal would end at the zero byte: 3 + 1 + 5 = 9 bytes,
  // not 3.
  writeFileAtomically(path, std::string("new\0bytes", 9));
  EXPECT_EQ(readFileIfExists(path), std::string("new\0bytes", 9));
  EXPECT_THAT(entries(folder_), testing::ElementsAre("settings.json"));
  // A replaced file keeps its permissions.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, NewFilesArePrivateAndMissingFoldersAreMade) {
  const auto path = folder_ / "a" / "b" / "new.json";
  writeFileAtomically(path, "");
  EXPECT_EQ(readFileIfExists(path), "");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicFileTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  const auto path = folder_ / "keep.json";
  writeFileAtomically(path, "old");
  const auto blocked = folder_ / "blocked";
  fs::create_directories(blocked / "target.json" / "inner");  // a folder cannot be renamed over
  EXPECT_THROW(writeFileAtomically(blocked / "target.json", "x"), FileError);
  // The write was aimed into this folder, so a temporary placed next to its target would be listed
  // here.
  EXPECT_THAT(entries(blocked), testing::ElementsAre("target.json"));
  EXPECT_EQ(readFileIfExists(path), "old");
}

TEST_F(AtomicFileTest, ReadingTellsMissingFromUnreadable) {
  EXPECT_EQ(readFileIfExists(folder_ / "nothing-here"), std::nullopt);
  EXPECT_THROW(readFileIfExists(folder_), FileError);  // a folder is not an empty file
  // Root reads files whatever their mode, so mode 0 proves nothing there.
  if (::geteuid() != 0) {
    const auto locked = folder_ / "locked";
    writeFileAtomically(locked, "secret");
    ::chmod(locked.c_str(), 0);
    EXPECT_THROW(readFileIfExists(locked), FileError);
  }
}

TEST_F(AtomicFileTest, MovingAsideKeepsTheFileUnderANewName) {
  const auto path = folder_ / "store.sqlite";
  writeFileAtomically(path, "broken");
  const auto first = moveAside(path);
  writeFileAtomically(path, "broken again");
  const auto second = moveAside(path);
  EXPECT_NE(first, second);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_THAT(first.filename().string(), testing::StartsWith("store.sqlite.corrupt-"));
  EXPECT_EQ(readFileIfExists(first), "broken");
  EXPECT_EQ(readFileIfExists(second), "broken again");
  // The second move emptied the path, so there is nothing left to move.
  EXPECT_THROW(moveAside(path), FileError);
}

}  // namespace
}  // namespace Platform
