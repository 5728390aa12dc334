/*
 * Pins the catalogue of shared state: the name, the kind of storage and the default of each listed
 * key, and the place and form of what is written to disk. Tests that touch storage open a
 * TemporaryHome first, because settings, data and cache paths are resolved inside it.
 * resetAllKeys() plays the part of a restart: values held in memory are forgotten while the files
 * stay, so the next Platform::Shared loads from disk or builds its default again. The closing
 * tests hand explicit folders to appGroupFileURL to follow a file as it moves into a group
 * container.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace fs = std::filesystem;
namespace Keys = Vorna::SharedKeys;
using Platform::SharedKeyKind;

namespace {

// The keys hold values of many different types. Wrapping the check of the default in a function
// that returns bool hides the type, so all keys fit in one array.
struct Row {
  std::string_view name;
  SharedKeyKind kind;
  std::string_view storedName;
  std::function<bool()> defaultIsRight;  // reads a fresh value of the key
};

// Deduces the value type from the key and keeps copies of the key and the check. Nothing is read
// while the table is being built; the value is fetched when defaultIsRight is called.
template <class T, class Check>
Row row(const Platform::SharedKey<T>& key, SharedKeyKind kind, std::string_view name, Check check) {
  return Row{key.name, kind, name, [key, check] {
               Platform::Shared shared{key};
               return check(shared.value());
             }};
}

// Keeps its own copy of the expected value, so the check stays valid after the temporary passed to
// it is gone.
template <class T>
auto equals(T expected) {
  return [expected](const auto& value) { return value == expected; };
}
// For containers and strings, which are always present and start out empty; isNone is for
// optionals, which start out with no value at all.
constexpr auto isEmpty = [](const auto& value) { return value.empty(); };
constexpr auto isNone = [](const auto& value) { return !value.has_value(); };

// A file that cannot be opened gives an empty string and no error, so a missing file and an empty
// one look alike here. Tests that care about absence ask fs::exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An ofstream does not create folders, so the parents are made first. The stream is a temporary
// that closes at the end of the statement, so the text can be read back by the next one. An
// existing file is replaced.
void writeFile(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

TEST(SharedKeys, everyKeyHasItsKindNameAndDefault) {
  Platform::SharedTesting::TemporaryHome home;
  // Lower bound for defaults dated "now". It must be taken before any key is read, since such a
  // default is expected to fall between this moment and the check.
  const Platform::Date before = Platform::Date::now();
  const auto isNow = [before](Platform::Date date) { return date >= before && date <= Platform::Date::now(); };
  using M = SharedKeyKind;
  // The table does not discover keys by itself, so a new key needs a new row. Some checks refer to
  // the local isNow by reference, which is fine as long as the rows are used only inside this
  // test.
  const Row rows[] = {
      row(Keys::allTasks, M::inMemory, "allTasks", isEmpty),
      row(Keys::allProjects, M::inMemory, "allProjects", isEmpty),
      row(Keys::allAreas, M::inMemory, "allAreas", isEmpty),
      row(Keys::allSections, M::inMemory, "allSections", isEmpty),
      row(Keys::allTags, M::inMemory, "allTags", isEmpty),
      row(Keys::allEvents, M::inMemory, "allEvents", isEmpty),
      row(Keys::draftEvent, M::inMemory, "draftEvent", isNone),
      row(Keys::authState, M::inMemory, "authState", isNone),
      row(Keys::userInfo, M::inMemory, "userInfo",
          [&](const Vorna::UserInfo& user) {
            // Comparing an optional with a value is false when the optional is empty. The default
            // user must therefore have a badges map and a task count of 0 that are present, while
            // the recovery code must be absent.
            return user.badges == std::map<std::string, bool>{} && user.completedTasks == 0 && user.email.empty() &&
                   user.hadChanges && user.id.empty() && isNow(user.memberSince) && user.nickname.empty() &&
                   !user.recoveryCode && user.userID.empty() && user.userName.empty();
          }),
      row(Keys::currentStreak, M::inMemory, "currentStreak",
          [](const Vorna::Streak& streak) {
            // The id is different each time, so only its form can be checked: it has to parse as a
            // UUID.
            return Platform::UUID::fromString(streak.id).has_value() && streak.currentCount == 0 &&
                   streak.bestCount == 0 && !streak.lastStreakDate && streak.threshold == 1;
          }),
      row(Keys::daySummary, M::inMemory, "daySummary", isNone),
      row(Keys::selectedPage, M::inMemory, "selectedPage", equals(Vorna::Panel(Vorna::Panel::Kind::today))),
      row(Keys::selectedProject, M::inMemory, "selectedProject", isNone),
      row(Keys::selectedArea, M::inMemory, "selectedArea", isNone),
      row(Keys::selectedTask, M::inMemory, "selectedTask", isNone),
      row(Keys::selectedSections, M::inMemory, "selectedSections", isEmpty),
      row(Keys::selectedEvents, M::inMemory, "selectedEvents", isEmpty),
      row(Keys::selectedDate, M::inMemory, "selectedDate", isNow),
      row(Keys::displayStartDate, M::inMemory, "displayStartDate", isNow),
      row(Keys::displayEndDate, M::inMemory, "displayEndDate", isNow),
      row(Keys::highlightedTasks, M::inMemory, "highlightedTasks", isEmpty),
      row(Keys::highlightedEvents, M::inMemory, "highlightedEvents", isEmpty),
      row(Keys::draggedTasks, M::inMemory, "draggedTasks", isEmpty),
      row(Keys::draggedProjects, M::inMemory, "draggedProjects", isEmpty),
      row(Keys::draggedSections, M::inMemory, "draggedSections", isEmpty),
      row(Keys::draggedEvents, M::inMemory, "draggedEvents", isEmpty),
      row(Keys::dragPosition, M::inMemory, "dragPosition", equals(Vorna::Point{0.0, 0.0})),
      row(Keys::taskDropTarget, M::inMemory, "taskDropTarget", isNone),
      row(Keys::sectionDropDestination, M::inMemory, "sectionDropDestination", equals(std::string())),
      row(Keys::focusedField, M::inMemory, "focusedField", isNone),
      row(Keys::plannerAvailabilityOverlay, M::inMemory, "plannerAvailabilityOverlay",
          [](const Vorna::PlannerAvailabilityOverlayState& state) { return !state.plannerToolbar && !state.eventEditor; }),
      row(Keys::pendingGoogleEventCreations, M::inMemory, "pendingGoogleEventCreations", isEmpty),
      row(Keys::googleCalendarSyncStatus, M::inMemory, "googleCalendarSyncStatus",
          [](const Vorna::GoogleCalendarSyncStatus& status) {
            return status.accounts.empty() && !status.isActive && !status.isDone;
          }),
      row(Keys::finishedSwiftDataSync, M::inMemory, "finishedSwiftDataSync", equals(false)),
      row(Keys::isForwardTransition, M::inMemory, "isForwardTransition", equals(true)),
      row(Keys::showSearchBar, M::inMemory, "showSearchBar", equals(false)),
      row(Keys::showFeedback, M::inMemory, "showFeedback", equals(false)),
      row(Keys::warning, M::inMemory, "warning", isNone),
      row(Keys::dragDirection, M::inMemory, "dragDirection", equals(Vorna::DragDirection::none)),
      row(Keys::initialDragPosition, M::inMemory, "initialDragPosition", equals(Vorna::Point{0.0, 0.0})),
      row(Keys::cloudSync, M::appStorage, "cloudSync", equals(false)),
      row(Keys::finishedOnboarding, M::appStorage, "finishedOnboarding", equals(false)),
      row(Keys::iPhoneOnboardingStage, M::appStorage, "iPhoneOnboardingStage", equals(std::string("iPhoneValueIntro"))),
      row(Keys::iPhoneOnboardingTaskIDs, M::appStorage, "iPhoneOnboardingTaskIDs", equals(std::string())),
      row(Keys::defaultCalendarID, M::appStorage, "defaultCalendarID", isNone),
      row(Keys::plannerLayout, M::appStorage, "plannerLayout", equals(Vorna::PlannerLayout::week)),
      row(Keys::taskListsWidth, M::appStorage, "taskListsWidth", equals(0.4)),
      row(Keys::highlightDeadlinesInToday, M::appStorage, "highlightDeadlinesInToday", equals(true)),
      row(Keys::showCalendarConnections, M::appStorage, "showCalendarConnections", equals(true)),
      row(Keys::showTutorial, M::appStorage, "showTutorial", equals(true)),
      row(Keys::showNewFeatures, M::appStorage, "showNewFeatures", equals(true)),
      row(Keys::newFeaturesVersion, M::appStorage, "newFeaturesVersion", equals(std::string("1.0.0"))),
      row(Keys::showDaySummary, M::appStorage, "showDaySummary", equals(false)),
      row(Keys::showStreak, M::appStorage, "showStreak", equals(false)),
      row(Keys::personalizedNotifications, M::appStorage, "personalizedNotifications", equals(false)),
      row(Keys::fontFactor, M::appStorage, "fontFactor", equals(1.0)),
      row(Keys::fontDesign, M::appStorage, "fontDesign", equals(std::string("rounded"))),
      row(Keys::allCalendars, M::file, "allCalendars.json", isEmpty),
      row(Keys::googleCalendarColors, M::file, "googleCalendarColors.json", isNone),
      row(Keys::defaultEventNotifications, M::file, "defaultEventNotifications.json",
          equals(std::vector<Vorna::EventNotificationType>{Vorna::EventNotificationType::Kind::tenMinutesBefore})),
      row(Keys::aiChatThread, M::file, "aiChatThread.json",
          [&](const Vorna::AIChatThread& thread) {
            // Never saved: it outranks no conversation the cloud holds.
            return thread.messages.empty() && !thread.summary && isNow(thread.createdAt) &&
                   thread.updatedAt == Vorna::AIChatThread::neverUpdated;
          }),
      row(Keys::aiStaticUserMemory, M::file, "aiStaticUserMemory.txt", equals(std::string())),
      row(Keys::dailyProgressHistory, M::file, "dailyProgressHistory.json", isEmpty),
      row(Keys::cachedPersonProfiles, M::file, "cachedPersonProfiles.json", isEmpty),
  };
  // insert reports false in .second for a name that is already in the set. Two keys with one name
  // would otherwise read and overwrite each other's value.
  std::set<std::string_view> names;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.storedName);
    EXPECT_EQ(r.name, r.storedName);
    EXPECT_TRUE(names.insert(r.name).second) << "name used twice";
    // The first read of each key happens here, in a home where nothing has been saved, so what
    // comes back is the default.
    EXPECT_TRUE(r.defaultIsRight());
  }
  // Nothing was written by reading the defaults.
  EXPECT_FALSE(fs::exists(Platform::AppPaths::settingsFile()));
  // The chat thread stands for the keys kept in files of their own: its default was built and read
  // above, yet no file may appear until a value is set.
  EXPECT_FALSE(fs::exists(Platform::AppPaths::dataDirectory() / "aiChatThread.json"));
}

// Looks only at the key constants and opens no value, so it needs no temporary home.
TEST(SharedKeys, kindsAreThoseOfTheCatalogue) {
  // The rows above read values; this checks the declared kinds, which a value cannot show.
  EXPECT_EQ(Keys::warning.kind, SharedKeyKind::inMemory);
  // Two keys are sampled for each of the three kinds.
  EXPECT_EQ(Keys::dragDirection.kind, SharedKeyKind::inMemory);
  EXPECT_EQ(Keys::plannerLayout.kind, SharedKeyKind::appStorage);
  EXPECT_EQ(Keys::fontDesign.kind, SharedKeyKind::appStorage);
  EXPECT_EQ(Keys::aiChatThread.kind, SharedKeyKind::file);
  EXPECT_EQ(Keys::cachedPersonProfiles.kind, SharedKeyKind::file);
  // One declaration of the text scale, shared with the design system.
  EXPECT_EQ(&Keys::fontFactor, &ZelCore::fontFactor);
}

TEST(SharedKeys, storedFormsOfPreferencesAndFiles) {
  Platform::SharedTesting::TemporaryHome home;
  {
    // The handles live in an inner block, so they are gone by the time the files are examined, and
    // the checks below see only what reached the disk.
    Platform::Shared layout{Keys::plannerLayout};
    layout.set(Vorna::PlannerLayout::month);
    Platform::Shared memory{Keys::aiStaticUserMemory};
    memory.set("abc");
    Platform::Shared notifications{Keys::defaultEventNotifications};
    // Setting an equal value writes nothing, so go away from the default and back to it.
    notifications.set({Vorna::EventNotificationType::custom(60)});
    notifications.set({Vorna::EventNotificationType::Kind::tenMinutesBefore});
  }
  const auto settings = Platform::parseJson(readFile(Platform::AppPaths::settingsFile()));
  // The stored text is "Month", capitalised, and not the spelling of the enumerator. It is part of
  // the format of the settings file.
  EXPECT_EQ(settings.at("plannerLayout"), "Month");
  // Despite the .txt name, the content is a JSON string, so the quotation marks belong to the
  // file.
  EXPECT_EQ(readFile(Platform::AppPaths::dataDirectory() / "aiStaticUserMemory.txt"), "\"abc\"");
  // Both sides are parsed, so spacing in the file does not matter, only its structure.
  EXPECT_EQ(Platform::parseJson(readFile(Platform::AppPaths::dataDirectory() / "defaultEventNotifications.json")),
            Platform::parseJson(R"([{"tenMinutesBefore":{}}])"));
  // This test never sets the profile cache, so writing the other keys must not bring its file into
  // being.
  EXPECT_FALSE(fs::exists(Platform::AppPaths::cacheDirectory() / "cachedPersonProfiles.json"));

  // Read back after a restart.
  Platform::SharedTesting::resetAllKeys();
  // The temporary home is still open, so only memory was cleared; both values have to come from
  // the files written above.
  EXPECT_EQ(Platform::Shared{Keys::plannerLayout}.value(), Vorna::PlannerLayout::month);
  EXPECT_EQ(Platform::Shared{Keys::aiStaticUserMemory}.value(), "abc");
}

TEST(SharedKeys, theStreakDefaultIsFreshAtEachLaunch) {
  Platform::SharedTesting::TemporaryHome home;
  const std::string first = Platform::Shared{Keys::currentStreak}.value().id;
  // A second handle to the same key sees the value that the first one created. If each handle
  // built its own default, the ids would differ.
  EXPECT_EQ(Platform::Shared{Keys::currentStreak}.value().id, first);  // one value per launch
  Platform::SharedTesting::resetAllKeys();
  // The streak is kept in memory only, so nothing brings the old id back after the reset and the
  // default is built anew.
  EXPECT_NE(Platform::Shared{Keys::currentStreak}.value().id, first);
}

TEST(SharedKeys, profileCacheLivesInTheCacheFolder) {
  Platform::SharedTesting::TemporaryHome home;
  {
    Platform::Shared profiles{Keys::cachedPersonProfiles};
    // The map is keyed by e-mail address. No avatar is given, so this also sends a profile with an
    // absent optional through the file.
    profiles.set({{"ada@example.com", Vorna::CachedPersonProfile("Ada", "ada@example.com", std::nullopt,
                                                                   Platform::Date(1000.0))}});
  }
  // Other file keys checked here land in the data folder; this one belongs in the cache folder.
  EXPECT_TRUE(fs::exists(Platform::AppPaths::cacheDirectory() / "cachedPersonProfiles.json"));
  Platform::SharedTesting::resetAllKeys();
  // Copies the map, because the Shared it is read from is a temporary that ends with this
  // statement.
  const auto profiles = Platform::Shared{Keys::cachedPersonProfiles}.value();
  // ASSERT stops the test here if the map came back empty; at() on the next line would otherwise
  // throw.
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles.at("ada@example.com").lastUpdated, Platform::Date(1000.0));
}

TEST(SharedKeys, withoutAGroupContainerFilesStayInTheDataFolder) {
  Platform::SharedTesting::TemporaryHome home;
  // The form with only a name takes its folders from the environment. With no group container
  // there, it falls back to the data folder.
  EXPECT_EQ(Keys::appGroupFileURL("allEvents.json"), Platform::AppPaths::dataDirectory() / "allEvents.json");
  EXPECT_EQ(Keys::cachesFileURL("x.json"), Platform::AppPaths::cacheDirectory() / "x.json");
  // The folder exists once its path has been asked for, so a caller can write there without
  // creating it first.
  EXPECT_TRUE(fs::is_directory(Platform::AppPaths::cacheDirectory()));
}

TEST(SharedKeys, aGroupContainerTakesOverOlderFilesByCopying) {
  Platform::SharedTesting::TemporaryHome home;
  const fs::path oldBase = home.path() / "old";
  const fs::path container = home.path() / "group";
  // Files are not placed directly in the container but in its Application Support folder, which
  // does not exist yet at this point.
  const fs::path target = container / "Application Support" / "aiChatThread.json";
  const fs::path oldFile = oldBase / "aiChatThread.json";
  // Created before the first lookup so that it hears the quiet cases as well as the failing one.
  Platform::LogRecorder log;

  // Neither exists: the target, nothing copied, nothing logged.
  fs::create_directories(oldBase);
  EXPECT_EQ(Keys::appGroupFileURL("aiChatThread.json", oldBase, container), target);
  EXPECT_FALSE(fs::exists(target));

  // Only the old file: copied, the old one left in place.
  writeFile(oldFile, "old");
  EXPECT_EQ(Keys::appGroupFileURL("aiChatThread.json", oldBase, container), target);
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(readFile(oldFile), "old");

  // Both exist: the group file is used, neither is changed.
  writeFile(target, "group");
  // The two files now hold different texts, so a copy in either direction would show up in the
  // checks below.
  writeFile(oldFile, "newer old");
  EXPECT_EQ(Keys::appGroupFileURL("aiChatThread.json", oldBase, container), target);
  EXPECT_EQ(readFile(target), "group");
  EXPECT_EQ(readFile(oldFile), "newer old");
  // Covers the three lookups so far, and also makes sure that the single entry counted further
  // down can only come from the failed copy.
  EXPECT_TRUE(log.entries("SharedState").empty());

  // A failed copy is logged with private arguments and the target is still returned.
  const fs::path blocked = home.path() / "blocked";
  // An ordinary file occupies the place of the folder, so the folder cannot be created and the
  // copy must fail. Unlike removed permissions, this also works when the tests run as root.
  writeFile(blocked / "Application Support", "a file where the folder should be");
  writeFile(oldBase / "notes.json", "x");
  EXPECT_EQ(Keys::appGroupFileURL("notes.json", oldBase, blocked), blocked / "Application Support" / "notes.json");
  const auto entries = log.entries("SharedState");
  // ASSERT, because the lines below index entries[0].
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, Platform::LogLevel::error);
  // The whole message is compared, so an argument logged in the clear instead of as <private>
  // would fail the test.
  EXPECT_EQ(entries[0].message, "Failed to migrate support file <private> to app group storage: <private>");
}

TEST(SharedKeys, aMigratedThreadReadsAsTheOldOne) {
  Platform::SharedTesting::TemporaryHome home;
  const fs::path oldBase = home.path() / "old";
  const fs::path container = home.path() / "group";
  // The two dates differ, 5 and 6, so a mix-up between created and updated would be noticed.
  const auto thread = Vorna::AIChatThread(Platform::UUID(), {}, "kept", Platform::Date(5.0), Platform::Date(6.0));
  writeFile(oldBase / "aiChatThread.json", thread.toJson().dump());
  // This lookup is what performs the copy. Before it, the thread exists only under oldBase.
  const auto located = Keys::appGroupFileURL("aiChatThread.json", oldBase, container);
  // Reads from the returned path and not from oldBase, so the equality below speaks for the copy
  // in the container.
  const auto read = Vorna::AIChatThread::decode(Platform::parseJson(readFile(located)));
  EXPECT_EQ(read, thread);
}
