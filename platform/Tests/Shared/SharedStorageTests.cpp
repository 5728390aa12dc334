// App-storage and file keys: what reaches the disk, what is read back, and what happens to files
// that cannot be used.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/Shared/SharedWrites.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::Date;
using Platform::IdentifiedArray;
using Platform::Json;
using Platform::Shared;
using Platform::SharedFolder;
using Platform::SharedKey;
using Platform::SharedTesting;
using Platform::UUID;

// A record with its own coding, as the program's models have.
struct Calendar {
  std::string id;
  std::string title;
  std::optional<Date> synced;
  bool operator==(const Calendar&) const = default;

  // The order of assignments here is the order of the fields in the stored text: the file test
  // compares whole strings and expects id, title, synced. A record without a date gets no "synced"
  // entry at all, not a null.
  void encode(Json& out) const {
    out["id"] = id;
    out["title"] = title;
    if (synced) out["synced"] = Platform::toJson(*synced);
  }
  // Fields fetched with `require` must be there with the right type, or decoding fails and takes
  // the whole file with it; a missing "synced" just gives no date. The undecodable-file test
  // relies on this with {"id":"c2"}, which has no title.
  static Calendar decode(const Json& in) {
    return {Platform::require<std::string>(in, "id"), Platform::require<std::string>(in, "title"),
            Platform::optional<Date>(in, "synced")};
  }
};

constexpr auto cloudSync = SharedKey<bool>::appStorage("cloudSync");
// The default is a function, called when nothing usable is stored; tests expect its 0.4 both
// before the first write and after an unusable settings file.
constexpr auto widthKey = SharedKey<double>::appStorage("taskListsWidth", [] { return 0.4; });
constexpr auto stageKey = SharedKey<std::string>::appStorage("iPhoneOnboardingStage", [] {
  return std::string("iPhoneValueIntro");
});
// No default function is given, so an unset key reads as nullopt. That is also what a write of
// nullopt leaves behind, since it removes the entry.
constexpr auto calendarIDKey = SharedKey<std::optional<std::string>>::appStorage("defaultCalendarID");

enum class Layout { day, week, month };
// These texts are what the settings file holds, so changing one makes values already stored
// unknown. The return after the switch is reached only by a value outside the enumerators.
std::string_view rawValue(Layout layout) {
  switch (layout) {
    case Layout::day:
      return "Day";
    case Layout::week:
      return "Week";
    case Layout::month:
      return "Month";
  }
  return "Week";
}
// Searches by calling rawValue, so both directions use one table of texts. A new enumerator has to
// be added to this list too, or its stored text would read back as the default. The match is
// exact: "Month" is found, "month" gives nullopt.
std::optional<Layout> layoutFromRawValue(std::string_view text) {
  for (const auto layout : {Layout::day, Layout::week, Layout::month}) {
    if (rawValue(layout) == text) return layout;
  }
  return std::nullopt;
}
// The codec joins the two functions above, so the setting is stored as text and an unknown text
// falls back to the default. That default is week, not the first enumerator, so a fallback can be
// told from a zero value.
constexpr auto layoutKey = SharedKey<Layout>::appStorage(
    "plannerLayout", [] { return Layout::week; },
    &Platform::SharedRawValueCoding<Layout, [](Layout l) { return rawValue(l); },
                                    [](std::string_view t) { return layoutFromRawValue(t); }>::codec);

constexpr auto calendarsKey = SharedKey<IdentifiedArray<Calendar>>::file("allCalendars.json");
// Despite its extension the file holds JSON: the value abc is stored with its quotes, as the file
// test checks.
constexpr auto memoryKey = SharedKey<std::string>::file("aiStaticUserMemory.txt");
// The nullptr fills the place of the default function so that the folder can be named after it;
// this key's file goes to the cache directory, not the data directory.
constexpr auto profilesKey =
    SharedKey<std::map<std::string, std::vector<UUID>>>::file("cachedPersonProfiles.json", nullptr, SharedFolder::cache);
// A default that is not empty, so a test can tell it from a merely empty list.
constexpr auto choicesKey = SharedKey<std::vector<int>>::file("defaultEventNotifications.json", [] {
  return std::vector<int>{10};
});

std::string fileText(const fs::path& path) { return Platform::readFileIfExists(path).value_or("<none>"); }

// The files a folder holds whose names start with `prefix`, besides the file itself.
std::vector<fs::path> keptAside(const fs::path& file) {
  std::vector<fs::path> out;
  // Iterating over a missing folder would throw; a folder not made yet simply holds no kept files.
  if (!fs::exists(file.parent_path())) return out;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const auto name = entry.path().filename().string();
    // The dot after the full file name is part of the match: "settings.json.x" counts as kept
    // aside, while "settings.json" itself and a neighbour such as "settings.json2" do not.
    if (name != file.filename().string() && name.starts_with(file.filename().string() + ".")) out.push_back(entry.path());
  }
  return out;
}

// Members are built in this order and destroyed in reverse, so the temporary home is there before
// the loop and outlasts it.
class SharedStorageTest : public ::testing::Test {
 protected:
  // A later launch of the program: every key forgets its value and reads its storage again.
  static void relaunch() { SharedTesting::resetAllKeys(); }

  SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
};

TEST_F(SharedStorageTest, appStorageReadsDefaultsWithoutWritingAndKeepsWhatIsWritten) {
  EXPECT_FALSE(Shared{cloudSync}.value());
  EXPECT_EQ(Shared{widthKey}.value(), 0.4);
  EXPECT_EQ(Shared{stageKey}.value(), "iPhoneValueIntro");
  EXPECT_EQ(Shared{calendarIDKey}.value(), std::nullopt);
  // Has to come before the first set below, as that creates the file.
  EXPECT_FALSE(fs::exists(Platform::AppPaths::settingsFile())) << "reading wrote the settings";

  Shared{cloudSync}.set(true);
  Shared{widthKey}.set(0.55);
  Shared{calendarIDKey}.set("cal-1");
  const Json written = Platform::parseJson(fileText(Platform::AppPaths::settingsFile()));
  // The onboarding stage was read but not set, so it is missing here: a default that was merely
  // read does not slip into the file when other keys are written.
  EXPECT_EQ(written, Json::parse(R"({"cloudSync": true, "taskListsWidth": 0.55, "defaultCalendarID": "cal-1"})"));
  // Comparing parsed JSON ignores white space, so the layout is checked on the raw text.
  EXPECT_NE(fileText(Platform::AppPaths::settingsFile()).find('\n'), std::string::npos) << "not pretty-printed";

  relaunch();
  EXPECT_TRUE(Shared{cloudSync}.value());
  EXPECT_EQ(Shared{widthKey}.value(), 0.55);
  EXPECT_EQ(Shared{calendarIDKey}.value(), "cal-1");
  EXPECT_EQ(Shared{stageKey}.value(), "iPhoneValueIntro");

  // Writing "none" to an optional removes its entry and leaves the others.
  Shared{calendarIDKey}.set(std::nullopt);
  const Json after = Platform::parseJson(fileText(Platform::AppPaths::settingsFile()));
  EXPECT_FALSE(after.contains("defaultCalendarID"));
  EXPECT_EQ(after.value("cloudSync", false), true);
}

TEST_F(SharedStorageTest, anEnumerationIsStoredAsItsRawText) {
  EXPECT_EQ(Shared{layoutKey}.value(), Layout::week);
  Shared{layoutKey}.set(Layout::month);
  // The whole document is compared: the value is the text "Month", not the enumerator's number 2.
  EXPECT_EQ(Platform::parseJson(fileText(Platform::AppPaths::settingsFile())), Json::parse(R"({"plannerLayout": "Month"})"));
  relaunch();
  EXPECT_EQ(Shared{layoutKey}.value(), Layout::month);

  // Replaces the file behind the key's back. The key still holds month in memory, so the relaunch
  // after this is what makes it read the new text.
  Platform::writeFileAtomically(Platform::AppPaths::settingsFile(), R"({"plannerLayout": "Fortnight"})");
  relaunch();
  EXPECT_EQ(Shared{layoutKey}.value(), Layout::week);  // a text it does not know: the default
}

TEST_F(SharedStorageTest, aSettingOfTheWrongTypeGivesTheDefaultAndIsKeptUntilWritten) {
  // One entry has the wrong type and the other is good, which shows that a bad entry spoils its
  // own key and not its neighbours.
  Platform::writeFileAtomically(Platform::AppPaths::settingsFile(), R"({"cloudSync": "yes", "taskListsWidth": 0.7})");
  EXPECT_FALSE(Shared{cloudSync}.value());
  EXPECT_EQ(Shared{widthKey}.value(), 0.7);
  // Writing one key keeps the other entries as they were found, even the "yes" that the bool key
  // could not use. Storing the default in its place would lose what the user had.
  Shared{widthKey}.set(0.8);
  EXPECT_EQ(Platform::parseJson(fileText(Platform::AppPaths::settingsFile())),
            Json::parse(R"({"cloudSync": "yes", "taskListsWidth": 0.8})"));
}

TEST_F(SharedStorageTest, anUnreadableSettingsFileIsKeptAsideAndDefaultsAreUsed) {
  const auto settings = Platform::AppPaths::settingsFile();
  Platform::writeFileAtomically(settings, "{ not json");
  // This read is what moves the broken file away, so the folder is searched only after it.
  EXPECT_EQ(Shared{widthKey}.value(), 0.4);
  const auto aside = keptAside(settings);
  // An assertion that stops the test, because front() on an empty vector is undefined.
  ASSERT_EQ(aside.size(), 1U);
  EXPECT_EQ(fileText(aside.front()), "{ not json");
  Shared{cloudSync}.set(true);
  EXPECT_EQ(Platform::parseJson(fileText(settings)), Json::parse(R"({"cloudSync": true})"));
  EXPECT_EQ(fileText(aside.front()), "{ not json");
}

TEST_F(SharedStorageTest, fileKeysStoreCompactJsonInTheirFolderAndReadItBack) {
  const auto calendarsFile = Platform::AppPaths::dataDirectory() / "allCalendars.json";
  // Made before the first reads, so that anything they log is caught.
  const Platform::LogRecorder log;
  EXPECT_TRUE(Shared{calendarsKey}.value().empty());
  EXPECT_EQ(Shared{choicesKey}.value(), std::vector<int>{10});
  EXPECT_FALSE(fs::exists(calendarsFile)) << "reading wrote the default";
  EXPECT_TRUE(log.entries("SharedState").empty()) << "a missing file is no failure";

  // One calendar has a date and one has none, to cover both forms of the record. 7.25 is exact in
  // binary, so it is printed and read back without rounding.
  const IdentifiedArray<Calendar> calendars({{"c1", "Work", Date(7.25)}, {"c2", "Home", std::nullopt}});
  Shared{calendarsKey}.set(calendars);
  // Compared as raw text, which fixes the compact form and the field order as well as the values.
  EXPECT_EQ(fileText(calendarsFile), R"([{"id":"c1","title":"Work","synced":7.25},{"id":"c2","title":"Home"}])");

  Shared{memoryKey}.set("abc");
  EXPECT_EQ(fileText(Platform::AppPaths::dataDirectory() / "aiStaticUserMemory.txt"), "\"abc\"");

  const UUID person = UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").value();
  Shared{profilesKey}.set({{"ann@example.com", {person}}});
  EXPECT_TRUE(fs::exists(Platform::AppPaths::cacheDirectory() / "cachedPersonProfiles.json"));

  relaunch();
  EXPECT_EQ(Shared{calendarsKey}.value(), calendars);
  EXPECT_EQ(Shared{memoryKey}.value(), "abc");
  EXPECT_EQ(Shared{profilesKey}.value().at("ann@example.com"), std::vector<UUID>{person});
}

// A key whose file is written at most every 250 ms: a burst of changes gives one write, of the last
// value, once the delay is over, while the value itself changes at once; the quit (a flush) and a
// relaunch write what still waits without waiting.
TEST_F(SharedStorageTest, aCoalescingFileKeyWritesOnlyTheLatestValueOncePerDelay) {
  using namespace std::chrono_literals;
  constexpr auto threadKey = SharedKey<std::vector<int>>::file("chatThread.json").coalescingWrites(250ms);
  auto clock = std::make_shared<Platform::TestClock>();
  // Returns the clock used until now. It is put back before the last part, which needs real time
  // to pass.
  const auto previous = SharedTesting::useWriteClock(clock);
  const auto file = Platform::AppPaths::dataDirectory() / "chatThread.json";
  Shared thread{threadKey};

  // Writes [1], [2,2] and so on up to [5,5,5,5,5]; each differs from the one before, so each is a
  // real change.
  for (int count = 1; count <= 5; ++count) thread.set(std::vector<int>(static_cast<std::size_t>(count), count));
  EXPECT_EQ(thread.value(), std::vector<int>(5, 5));
  // Turns the loop before moving the clock, so the writer is already asleep on it. 249 ms then
  // falls just short of the 250 ms delay, and 1 ms more reaches it.
  loop.runUntilIdle();
  loop.advance(*clock, 249ms);
  EXPECT_FALSE(fs::exists(file)) << "written before the delay was over";
  loop.advance(*clock, 1ms);
  EXPECT_EQ(fileText(file), "[5,5,5,5,5]");
  // With the file gone, a second write would show as its return; an unchanged file could hide one.
  fs::remove(file);
  loop.advance(*clock, 1s);
  EXPECT_FALSE(fs::exists(file)) << "the burst was written more than once";

  thread.set({7});
  loop.runUntilIdle();
  Platform::SharedWrites::flush();
  EXPECT_EQ(fileText(file), "[7]");
  fs::remove(file);
  loop.advance(*clock, 1s);
  EXPECT_FALSE(fs::exists(file)) << "the writer asleep wrote again what the flush wrote";

  // Neither the loop nor the clock moves before the relaunch, so the 8 can be read back only if
  // resetting the keys writes what still waits.
  thread.set({8});
  relaunch();
  EXPECT_EQ(Shared{threadKey}.value(), std::vector<int>{8});
  loop.advance(*clock, 1s);  // the writer asleep finds nothing left to write
  EXPECT_EQ(fileText(file), "[8]");

  // On the steady clock the writes' own thread writes it, with no loop turning.
  SharedTesting::useWriteClock(previous);
  Shared{threadKey}.set({9});
  // Polls for up to 500 × 10 ms, about 5 seconds, and stops as soon as the text is there. The loop
  // is deliberately not turned.
  for (int wait = 0; wait < 500 && fileText(file) != "[9]"; ++wait) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(fileText(file), "[9]");
}

// An app-storage key may hold back its writes too: a burst of changes (a drag) gives one write of
// the settings file, of the last value, once the delay is over; the quit writes what still waits,
// and a relaunch reads it.
TEST_F(SharedStorageTest, aCoalescingAppStorageKeyWritesTheSettingsOncePerDelay) {
  using namespace std::chrono_literals;
  constexpr auto shareKey = SharedKey<double>::appStorage("paneShare", [] { return 0.4; }).coalescingWrites(250ms);
  auto clock = std::make_shared<Platform::TestClock>();
  const auto previous = SharedTesting::useWriteClock(clock);
  const auto settings = Platform::AppPaths::settingsFile();
  // Reads the disk anew at each call, unlike share.value(), which gives the value in memory. at()
  // throws if the entry is missing.
  const auto stored = [&] { return Platform::parseJson(fileText(settings)).at("paneShare").get<double>(); };
  Shared share{shareKey};

  // Steps from 0.41 to 0.45. The sums may differ from the literals in the last bit, hence the
  // comparisons with EXPECT_DOUBLE_EQ.
  for (int step = 1; step <= 5; ++step) share.set(0.4 + step / 100.0);
  EXPECT_DOUBLE_EQ(share.value(), 0.45);
  loop.runUntilIdle();
  loop.advance(*clock, 249ms);
  EXPECT_FALSE(fs::exists(settings)) << "written before the delay was over";
  loop.advance(*clock, 1ms);
  EXPECT_DOUBLE_EQ(stored(), 0.45);

  share.set(0.6);
  loop.runUntilIdle();
  Platform::SharedWrites::flush();
  EXPECT_DOUBLE_EQ(stored(), 0.6);

  share.set(0.7);
  relaunch();
  EXPECT_DOUBLE_EQ(Shared{shareKey}.value(), 0.7);
  // Takes the test clock past the delay of the last write before the previous clock is put back.
  loop.advance(*clock, 1s);
  SharedTesting::useWriteClock(previous);
}

// A file that cannot be used gives the default, is kept aside with its bytes, and is never
// replaced by the default; the next real write starts a new file.
TEST_F(SharedStorageTest, aFileThatCannotBeDecodedIsKeptAsideAndTheDefaultUsed) {
  const auto file = Platform::AppPaths::dataDirectory() / "allCalendars.json";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"malformed JSON", R"([{"id":"c1",)"},
      {"not an array", R"({"id":"c1"})"},
      {"a record missing a field", R"([{"id":"c1","title":"Work"},{"id":"c2"}])"},
      {"a field of the wrong type", R"([{"id":"c1","title":5}])"},
  };
  for (const auto& [what, contents] : cases) {
    SCOPED_TRACE(what);
    // Clears what the previous case kept aside; otherwise the second case would find two such
    // files and the count of one would fail.
    fs::remove_all(Platform::AppPaths::dataDirectory());
    Platform::writeFileAtomically(file, contents);
    // The new contents must be on disk before this, as the next read of the key loads them.
    relaunch();
    const Platform::LogRecorder log;

    EXPECT_TRUE(Shared{calendarsKey}.value().empty());
    const auto entries = log.entries("SharedState");
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].level, Platform::LogLevel::error);
    EXPECT_NE(entries[0].message.find("allCalendars.json"), std::string::npos) << entries[0].message;
    EXPECT_FALSE(fs::exists(file)) << "the unusable file is still in the key's place";
    const auto aside = keptAside(file);
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_EQ(fileText(aside.front()), contents);

    // Appends to the default, an empty array, so the new file holds this one record and nothing
    // rescued from the broken one.
    Shared{calendarsKey}.append(Calendar{"c9", "New", std::nullopt});
    EXPECT_EQ(fileText(file), R"([{"id":"c9","title":"New"}])");
    EXPECT_EQ(fileText(aside.front()), contents);
  }
}

TEST_F(SharedStorageTest, concurrentWritersLeaveTheFileHoldingTheFinalValue) {
  constexpr int writers = 4;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([w] {
      Shared calendars{calendarsKey};
      Shared width{widthKey};
      for (int i = 0; i < 10; ++i) {
        // Append ignores an id already there, so the ids are made unique by thread and step, "0-0"
        // to "3-9": 4 × 10 = 40 records if none is lost.
        calendars.append(Calendar{std::to_string(w) + "-" + std::to_string(i), "t", std::nullopt});
        width.set(w + i / 100.0);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  // Which width wins the race is unknown, so the values in memory are noted before the relaunch
  // and compared with what the disk gives after it. An older value written last would show up as a
  // difference.
  const auto finalCalendars = Shared{calendarsKey}.value();
  const auto finalWidth = Shared{widthKey}.value();
  EXPECT_EQ(finalCalendars.size(), static_cast<std::size_t>(writers * 10));
  relaunch();
  EXPECT_EQ(Shared{calendarsKey}.value(), finalCalendars);
  EXPECT_EQ(Shared{widthKey}.value(), finalWidth);
}

}  // namespace
