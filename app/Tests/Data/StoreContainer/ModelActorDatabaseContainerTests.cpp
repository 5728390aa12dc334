/*
 * Opens the live store on disk in healthy, damaged and unusable states and checks what becomes of
 * its files. Damage sends the store and its companions into a folder beside it and an empty store
 * takes their place; other failures to open end in StoreUnavailableError with the files left
 * alone. Tests make a TemporaryHome before touching the store path or the shared keys. To reach
 * the failure branches they pass openLiveContainer their own container maker or file mover, then
 * read the outcome from the folder, the log and the storeRecoveryFolder value.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreRecoveryFolderKey.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreUnavailableError.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Persistence/ModelContext.hpp"
#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using namespace Vorna;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before a container opens it. Existing content is replaced.
  std::ofstream(path, std::ios::binary) << contents;
}

// A missing file reads as an empty string, so a match with non-empty content also proves that the
// file exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> asideFolders() {
  std::vector<fs::path> found;
  // The iterator throws when the store's folder does not exist, so call this only after something
  // has created it.
  for (const auto& entry : fs::directory_iterator(ModelActorDatabaseContainer::storeFile().parent_path())) {
    if (entry.path().filename().string().starts_with("default.store.unopened-")) found.push_back(entry.path());
  }
  return found;
}

std::vector<std::string> messages(const Platform::LogRecorder& recorder) {
  std::vector<std::string> out;
  for (const auto& entry : recorder.entries("ModelActorDatabase")) out.push_back(entry.message);
  return out;
}

std::size_t tagCount(const Platform::ModelContainer& container) {
  // A fresh context has no pending objects of its own, so the count comes from what the container
  // holds.
  Platform::ModelContext context(container);
  return context.fetchCount<SDUserTag>();
}

}  // namespace

TEST(StoreContainer, AStoreThatOpensIsKeptAndNothingIsLogged) {
  Platform::SharedTesting::TemporaryHome home;
  {
    // The container and context end with this block, so the next opening reads the tag back from
    // disk.
    auto container = ModelActorDatabaseContainer::openLiveContainer();
    Platform::ModelContext context(container);
    auto tag = SDUserTag::initFromUserTag(ZelCore::UserTag("T", "t", "FFFFFF", Platform::Date(1.0)));
    context.insert(tag);
    context.save();
  }
  // Created after the first opening, so the empty log speaks for the reopening alone.
  Platform::LogRecorder recorder;
  auto container = ModelActorDatabaseContainer::openLiveContainer();
  EXPECT_EQ(tagCount(container), 1u);
  EXPECT_TRUE(messages(recorder).empty());
  EXPECT_TRUE(asideFolders().empty());
  EXPECT_FALSE(Platform::Shared(SharedKeys::storeRecoveryFolder).value());
}

TEST(StoreContainer, AStoreThatCannotBeOpenedIsMovedAsideWithItsCompanions) {
  Platform::SharedTesting::TemporaryHome home;
  const auto store = ModelActorDatabaseContainer::storeFile();
  const std::string junk(8192, '\x7f');
  writeFile(store, junk);
  // Only one companion is written. The move must take it along and must cope with the absent -shm
  // file, which is checked below.
  writeFile(store.string() + "-wal", "wal bytes");
  Platform::LogRecorder recorder;

  auto container = ModelActorDatabaseContainer::openLiveContainer();
  EXPECT_EQ(tagCount(container), 0u);
  const auto folders = asideFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(readFile(folders[0] / "default.store"), junk);
  EXPECT_EQ(readFile(folders[0] / "default.store-wal"), "wal bytes");
  EXPECT_FALSE(fs::exists(folders[0] / "default.store-shm"));
  // The shared value names the very folder that was found on disk, so a reader of the key can lead
  // the user to the old files.
  EXPECT_EQ(Platform::Shared(SharedKeys::storeRecoveryFolder).value(), folders[0].string());
  const auto logged = messages(recorder);
  // The exact count fixes the whole sequence: the failed opening, the move, then the recovery.
  // Paths and error details appear only as <private>.
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0], "Failed to create the live model container: <private>");
  EXPECT_EQ(logged[1], "Moved the store that could not be opened to <private>");
  EXPECT_EQ(logged[2], "Recovered the SwiftData store after moving the one that could not be opened aside");
  EXPECT_EQ(recorder.entries("ModelActorDatabase")[0].level, Platform::LogLevel::error);
}

// The files beside the store, by name, with their content.
std::map<std::string, std::string> storeFolderFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(ModelActorDatabaseContainer::storeFile().parent_path())) {
    // Subfolders are skipped, but a file moved into one is still noticed because its name is then
    // missing from the map.
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

// A saved store with one tag, closed again.
void saveOneTag() {
  // Locals are destroyed in reverse order, so the context goes before its container, and both are
  // gone when the function returns.
  auto container = ModelActorDatabaseContainer::openLiveContainer();
  Platform::ModelContext context(container);
  auto tag = SDUserTag::initFromUserTag(ZelCore::UserTag("T", "t", "FFFFFF", Platform::Date(1.0)));
  context.insert(tag);
  context.save();
}

// Only damage moves a store aside. Every other failure to open leaves the healthy store where it
// is, untouched and in use by nothing, and ends with StoreUnavailableError.
TEST(StoreContainer, OnlyDamageMovesTheStoreAside) {
  using Kind = Platform::PersistenceError::Kind;
  struct Row {
    const char* name;
    // Throws the error that the first attempt to open is to meet.
    std::function<void()> fail;
    bool movedAside;
  };
  const auto failing = [](Kind kind, const char* text) {
    // Captures by value, because the returned lambda outlives this call. The text pointers refer
    // to string literals, which last for the whole run.
    return [kind, text] { throw Platform::PersistenceError(kind, text); };
  };
  const std::vector<Row> rows{
      {"not a store", failing(Kind::notAStore, "The store is not a database file."), true},
      {"another program's tables", failing(Kind::schemaMismatch, "The store has other tables."), true},
      {"locked by another program", failing(Kind::cannotOpen, "database is locked"), false},
      {"permission denied", failing(Kind::cannotOpen, "unable to open database file"), false},
      {"disk full", failing(Kind::storage, "database or disk is full"), false},
      {"written by a newer version", failing(Kind::incompatibleVersion, "schema version 2.0.0"), false},
      {"a failure of another kind", [] { throw std::runtime_error("out of file handles"); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::TemporaryHome home;
    // A real store with one tag tells the two outcomes apart: a replacement store counts 0 tags,
    // the kept one counts 1.
    saveOneTag();
    int attempts = 0;
    const auto failOnce = [&](bool inMemory) {
      // The first call sees 0 and throws, leaving attempts at 1. A second call sees 1, goes on to
      // the real maker and leaves attempts at 2.
      if (attempts++ == 0) row.fail();
      return ModelActorDatabaseContainer::makeContainer(inMemory);
    };
    if (row.movedAside) {
      auto container = ModelActorDatabaseContainer::openLiveContainer(failOnce);
      EXPECT_EQ(attempts, 2);
      // The saved tag went aside with the old store, so the new one starts empty.
      EXPECT_EQ(tagCount(container), 0u);
      ASSERT_EQ(asideFolders().size(), 1u);
      EXPECT_TRUE(Platform::Shared(SharedKeys::storeRecoveryFolder).value());
    } else {
      Platform::LogRecorder recorder;
      EXPECT_THROW(ModelActorDatabaseContainer::openLiveContainer(failOnce), StoreUnavailableError);
      EXPECT_EQ(attempts, 1);  // no second store is made
      EXPECT_TRUE(asideFolders().empty());
      EXPECT_FALSE(Platform::Shared(SharedKeys::storeRecoveryFolder).value());
      const auto logged = messages(recorder);
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0], "The store cannot be opened and was left where it is: <private>");
      // Opened with the real maker this time, so nothing stands between the test and the store
      // that was left in place.
      auto container = ModelActorDatabaseContainer::openLiveContainer();
      EXPECT_EQ(tagCount(container), 1u);  // the store is whole and in place
    }
  }
}

// Real stores on disk that are there but cannot be used as they are stay exactly as they are.
TEST(StoreContainer, AStoreOfANewerVersionOrALogWithoutItsStoreIsLeftAlone) {
  struct Row {
    const char* name;
    std::function<void()> prepare;
  };
  const std::vector<Row> rows{
      {"written by a newer schema",
       [] {
         // The entities are those of the current schema, so the version number is the only
         // difference that can stop the opening.
         Platform::Schema newer{Platform::SchemaVersion{2, 0, 0}, SDSchemaV1::schema().entities};
         Platform::ModelContainer container(newer,
                                            Platform::ModelConfiguration::onDisk(ModelActorDatabaseContainer::storeFile()));
       }},
      {"a write-ahead log without its store",
       [] {
         // Saving first creates the folder and a genuine store, from which only the main file is
         // then removed.
         saveOneTag();
         fs::remove(ModelActorDatabaseContainer::storeFile());
         writeFile(ModelActorDatabaseContainer::storeFile().string() + "-wal", "the newest saves");
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::TemporaryHome home;
    row.prepare();
    // Taken before the opening, so any file that it adds, removes or rewrites makes the maps
    // differ. A new default.store beside the orphaned log would show up here.
    const auto before = storeFolderFiles();
    EXPECT_THROW(ModelActorDatabaseContainer::openLiveContainer(), StoreUnavailableError);
    EXPECT_EQ(storeFolderFiles(), before);
  }
}

// The move is all or nothing, companions first: when one move fails, what had moved comes back
// and no folder is left; the open then fails as recovery failing does.
TEST(StoreContainer, AFailedMoveAsideLeavesEveryFileInPlace) {
  // Serves twice: as the exact order in which the files must move, with the store itself last, and
  // as the list of moves that are made to fail in turn.
  const std::vector<std::string> files{"default.store-wal", "default.store-shm", "default.store"};
  {
    Platform::SharedTesting::TemporaryHome home;
    const auto store = ModelActorDatabaseContainer::storeFile();
    // The filler makes the store unreadable, which starts the move. The name at the end makes each
    // content distinct, so files that were swapped would be noticed.
    for (const auto& name : files) writeFile(store.parent_path() / name, std::string(8192, '\x7f') + name);
    std::vector<std::string> order;
    const auto recording = [&](const fs::path& from, const fs::path& to) {
      order.push_back(from.filename().string());
      // The real rename still has to happen, or the old files would be in the way of the new
      // store.
      ModelActorDatabaseContainer::renameFile(from, to);
    };
    auto container = ModelActorDatabaseContainer::openLiveContainer(&ModelActorDatabaseContainer::makeContainer, recording);
    EXPECT_EQ(order, files);
  }
  for (const auto& failing : files) {
    SCOPED_TRACE(failing);
    Platform::SharedTesting::TemporaryHome home;
    const auto folder = ModelActorDatabaseContainer::storeFile().parent_path();
    for (const auto& name : files) writeFile(folder / name, std::string(8192, '\x7f') + name);
    const auto failingMove = [&](const fs::path& from, const fs::path& to) {
      // Only the file with this name fails; the others really move. When default.store fails, both
      // companions have already gone and must come back, while a failure of default.store-wal
      // comes before anything has moved.
      if (from.filename() == failing) throw Platform::FileError(from, "Input/output error");
      ModelActorDatabaseContainer::renameFile(from, to);
    };
    // The error of the move itself reaches the caller, not StoreUnavailableError.
    EXPECT_THROW(
        ModelActorDatabaseContainer::openLiveContainer(&ModelActorDatabaseContainer::makeContainer, failingMove),
        Platform::FileError);
    for (const auto& name : files) EXPECT_EQ(readFile(folder / name), std::string(8192, '\x7f') + name) << name;
    EXPECT_TRUE(asideFolders().empty());
    // No folder remains, so the key must not point to one.
    EXPECT_FALSE(Platform::Shared(SharedKeys::storeRecoveryFolder).value());
  }
}

// When even the store made after the move cannot be opened, the fault is logged and thrown.
TEST(StoreContainer, RecoveryThatFailsTooEndsInAFault) {
  Platform::SharedTesting::TemporaryHome home;
  // Gives the move a real file to take aside. The failures themselves come from alwaysDamaged, not
  // from this content.
  writeFile(ModelActorDatabaseContainer::storeFile(), std::string(8192, '\x7f'));
  Platform::LogRecorder recorder;
  int attempts = 0;
  // The return type is spelled out because the body only throws; it would otherwise be deduced as
  // void and not fit a container maker.
  const auto alwaysDamaged = [&](bool) -> Platform::ModelContainer {
    ++attempts;
    throw Platform::PersistenceError(Platform::PersistenceError::Kind::notAStore, "The store is damaged.");
  };
  EXPECT_THROW(ModelActorDatabaseContainer::openLiveContainer(alwaysDamaged), Platform::PersistenceError);
  // One attempt on the old store and one after the move, with no further retry.
  EXPECT_EQ(attempts, 2);
  const auto entries = recorder.entries("ModelActorDatabase");
  ASSERT_FALSE(entries.empty());
  // The fault is the last entry, since the failed opening and the move are logged before it.
  EXPECT_EQ(entries.back().level, Platform::LogLevel::fault);
  EXPECT_EQ(entries.back().message, "Failed to recover the SwiftData store: <private>");
}

TEST(StoreContainer, PreviewAndTestContainersNeverTouchTheDisk) {
  Platform::SharedTesting::TemporaryHome home;
  const auto store = ModelActorDatabaseContainer::storeFile();
  // Content that is no store: opening the live path would fail on it or move it aside, and either
  // would show in the checks below.
  writeFile(store, "damaged");
  auto preview = ModelActorDatabaseContainer::makePreviewContainer();
  auto test = ModelActorDatabaseContainer::makeTestContainer();
  EXPECT_EQ(tagCount(preview), 0u);
  EXPECT_EQ(tagCount(test), 0u);
  EXPECT_EQ(readFile(store), "damaged");
  EXPECT_TRUE(asideFolders().empty());
}
