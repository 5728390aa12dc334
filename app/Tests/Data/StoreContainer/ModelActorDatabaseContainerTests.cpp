#include <gtest/gtest.h>

#include <fstream>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreRecoveryFolderKey.hpp"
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
  std::ofstream(path, std::ios::binary) << contents;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> asideFolders() {
  std::vector<fs::path> found;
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
  Platform::ModelContext context(container);
  return context.fetchCount<SDUserTag>();
}

}  // namespace

TEST(StoreContainer, AStoreThatOpensIsKeptAndNothingIsLogged) {
  Platform::SharedTesting::TemporaryHome home;
  {
    auto container = ModelActorDatabaseContainer::openLiveContainer();
    Platform::ModelContext context(container);
    auto tag = SDUserTag::initFromUserTag(ZelCore::UserTag("T", "t", "FFFFFF", Platform::Date(1.0)));
    context.insert(tag);
    context.save();
  }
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
  writeFile(store.string() + "-wal", "wal bytes");
  Platform::LogRecorder recorder;

  auto container = ModelActorDatabaseContainer::openLiveContainer();
  EXPECT_EQ(tagCount(container), 0u);
  const auto folders = asideFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(readFile(folders[0] / "default.store"), junk);
  EXPECT_EQ(readFile(folders[0] / "default.store-wal"), "wal bytes");
  EXPECT_FALSE(fs::exists(folders[0] / "default.store-shm"));
  EXPECT_EQ(Platform::Shared(SharedKeys::storeRecoveryFolder).value(), folders[0].string());
  const auto logged = messages(recorder);
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0], "Failed to create the live model container: <private>");
  EXPECT_EQ(logged[1], "Moved the store that could not be opened to <private>");
  EXPECT_EQ(logged[2], "Recovered the SwiftData store after moving the one that could not be opened aside");
  EXPECT_EQ(recorder.entries("ModelActorDatabase")[0].level, Platform::LogLevel::error);
}

TEST(StoreContainer, InjectedOpenFailuresRecoverOnceOrEndInAFault) {
  Platform::SharedTesting::TemporaryHome home;
  { auto created = ModelActorDatabaseContainer::openLiveContainer(); }
  int attempts = 0;
  const auto failOnce = [&](bool inMemory) {
    if (attempts++ == 0) {
      throw Platform::PersistenceError(Platform::PersistenceError::Kind::cannotOpen, "The disk is full.");
    }
    return ModelActorDatabaseContainer::makeContainer(inMemory);
  };
  auto container = ModelActorDatabaseContainer::openLiveContainer(failOnce);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(asideFolders().size(), 1u);  // the good store was kept, not deleted

  Platform::LogRecorder recorder;
  attempts = 0;
  const auto alwaysFail = [&](bool) -> Platform::ModelContainer {
    ++attempts;
    throw Platform::PersistenceError(Platform::PersistenceError::Kind::cannotOpen, "Permission denied.");
  };
  EXPECT_THROW(ModelActorDatabaseContainer::openLiveContainer(alwaysFail), Platform::PersistenceError);
  EXPECT_EQ(attempts, 2);
  const auto entries = recorder.entries("ModelActorDatabase");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().level, Platform::LogLevel::fault);
  EXPECT_EQ(entries.back().message, "Failed to recover the SwiftData store: <private>");
}

TEST(StoreContainer, PreviewAndTestContainersNeverTouchTheDisk) {
  Platform::SharedTesting::TemporaryHome home;
  const auto store = ModelActorDatabaseContainer::storeFile();
  writeFile(store, "damaged");
  auto preview = ModelActorDatabaseContainer::makePreviewContainer();
  auto test = ModelActorDatabaseContainer::makeTestContainer();
  EXPECT_EQ(tagCount(preview), 0u);
  EXPECT_EQ(tagCount(test), 0u);
  EXPECT_EQ(readFile(store), "damaged");
  EXPECT_TRUE(asideFolders().empty());
}
