// Spaces of shared keys: each holds its own values of every key, the values in force name the
// space (and travel with tasks and actor hops), and code that names none uses the process's.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedSpace.hpp"
#include "platform/Shared/SharedSpaceKey.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::Async;
using Platform::DependencyValues;
using Platform::Shared;
using Platform::SharedKey;
using Platform::SharedSpace;
using Platform::SharedSpaceKey;

fs::path inGroupFolder(std::string_view name) { return Platform::AppPaths::dataDirectory() / "group" / name; }

constexpr auto spaceCounterKey = SharedKey<int>::inMemory("spaceCounter");
constexpr auto spaceSyncKey = SharedKey<bool>::appStorage("cloudSync", [] { return false; });
constexpr auto spaceNoteKey = SharedKey<std::string>::file("spaceNote.json");
constexpr auto spaceLocatedKey = SharedKey<std::string>::file("located.json", nullptr, &inGroupFolder);

// What the calling code sees of the keys.
std::string heldInSpace() {
  return std::to_string(Shared{spaceCounterKey}.value()) + "|" + (Shared{spaceSyncKey}.value() ? "on" : "off") + "|" +
         Shared{spaceNoteKey}.value() + "|" + Shared{spaceLocatedKey}.value();
}

class SpaceHop : public Platform::Actor {
 public:
  [[nodiscard]] Async<std::string> read() const {
    return onActor([] { return heldInSpace(); });
  }
};

// Read after an actor hop, in a task spawned from there, and back.
Async<std::string> spaceJourney(const SpaceHop* hop) {
  auto hopped = hop->read();
  std::string seen = co_await std::move(hopped);
  auto child = Platform::spawn(hop->read());
  auto childValue = child.value();
  seen += " / " + co_await std::move(childValue);
  co_return seen + " / " + heldInSpace();
}

DependencyValues valuesIn(std::shared_ptr<SharedSpace> space) {
  auto values = DependencyValues::base(DependencyValues::Mode::test);
  values.set<SharedSpaceKey>(std::move(space));
  return values;
}

std::optional<Platform::Json> storedInFile(const fs::path& file) {
  const auto text = Platform::readFileIfExists(file);
  if (!text) return std::nullopt;
  return Platform::parseJson(*text);
}

class SharedSpaceTest : public ::testing::Test {
 protected:
  Platform::SharedTesting::TemporaryHome home;  // the process's space starts fresh
  Platform::TestMainLoop loop;                  // the main actor
};

TEST_F(SharedSpaceTest, twoSpacesHoldTwoValuesOfEveryKeyAndTheValuesTravelWithTasksAndHops) {
  struct Row {
    const char* space;
    std::shared_ptr<SharedSpace> own;  // none: the values name no space
    int counter;
    std::optional<bool> sync;  // none: never written (a write of the default stores nothing)
    std::string note;
  };
  const Row rows[] = {
      {"first", std::make_shared<SharedSpace>(home.path() / "first"), 1, true, "a"},
      {"second", std::make_shared<SharedSpace>(home.path() / "second"), 2, std::nullopt, "b"},
      {"the process's", nullptr, 3, true, "p"},
  };
  for (const Row& row : rows) {
    const Platform::DependencyScope scope(row.own ? valuesIn(row.own) : DependencyValues::processDefault());
    Shared{spaceCounterKey}.set(row.counter);
    if (row.sync) Shared{spaceSyncKey}.set(*row.sync);
    Shared{spaceNoteKey}.set(row.note);
    Shared{spaceLocatedKey}.set(row.note + "@");
  }

  SpaceHop hop;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.space);
    auto task = [&] {
      if (!row.own) return Platform::spawn(spaceJourney(&hop));  // outside any scope
      const Platform::DependencyScope scope(valuesIn(row.own));
      return Platform::spawn(spaceJourney(&hop));
    }();
    loop.runUntilIdle();
    const std::string one = std::to_string(row.counter) + "|" + (row.sync.value_or(false) ? "on" : "off") + "|" +
                            row.note + "|" + row.note + "@";
    EXPECT_EQ(task.resultNow(), one + " / " + one + " / " + one);
  }
  // Outside every scope and task: the process's.
  EXPECT_EQ(heldInSpace(), "3|on|p|p@");

  // Each space's settings and files are in its folder, the process's in the program's.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.space);
    const fs::path folder = row.own ? home.path() / row.space : Platform::AppPaths::dataDirectory();
    const auto settings = storedInFile(folder / "settings.json");
    if (row.sync) {
      ASSERT_TRUE(settings);
      EXPECT_EQ(settings->value("cloudSync", !*row.sync), *row.sync);
    } else {
      EXPECT_FALSE(settings && settings->contains("cloudSync"));
    }
    EXPECT_EQ(storedInFile(folder / "spaceNote.json"), Platform::Json(row.note));
    EXPECT_EQ(storedInFile(folder / "group" / "located.json"), Platform::Json(row.note + "@"));
  }
  const std::vector<std::string> opened = rows[0].own->keyNames();
  EXPECT_EQ(opened.size(), 4u);
}

TEST_F(SharedSpaceTest, aSpaceMadeAgainOnItsFolderKeepsItsSettingsAndFilesButNotItsMemory) {
  const fs::path folder = home.path() / "computer";
  {
    auto space = std::make_shared<SharedSpace>(folder);
    const Platform::DependencyScope scope(valuesIn(space));
    Shared{spaceCounterKey}.set(5);
    Shared{spaceSyncKey}.set(true);
    Shared{spaceNoteKey}.set("kept");
  }
  const Platform::DependencyScope scope(valuesIn(std::make_shared<SharedSpace>(folder)));
  EXPECT_EQ(heldInSpace(), "0|on|kept|");
}

}  // namespace
