/*
 * Runs the fixture loader against a real store in a temporary home folder and checks what it
 * leaves behind: tasks, settings, the assistant's thread, calendars and history. Each test gets
 * its own database, registered among the process-wide dependencies so that loader and test reach
 * the same records, and drives asynchronous calls to completion on one loop. Expected values are
 * made anew from the instant and calendar the load received, so both sides agree only while the
 * fixtures are deterministic. Further tests show that a folder already in use is refused and left
 * as it was, and count the much larger heavy data set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/ParsedMessageContent.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Tests/Today/TodayFixture.hpp"
#include "app/Tools/CompletedHistoryFixture.hpp"
#include "app/Tools/FixtureLoader.hpp"
#include "app/Tools/FixtureLoaderError.hpp"
#include "app/Tools/HeavyWorkspaceFixture.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Persistence/ModelContext.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using Vorna::Testing::TodayFixture;

// The program's own store and dependencies in a fresh data folder; only the reminders stay in
// memory instead of reaching the desktop.
struct FixtureLoaderTest : testing::Test {
  // Members are built in this order and destroyed in reverse, so the temporary home exists before
  // the live container is made and outlives it.
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<Vorna::ModelActorDatabase> db = Vorna::ModelActorDatabase::makeLiveContainer();
  // Read before the constructor body installs the test's values, because the destructor hands
  // exactly this set back to the process.
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  const Platform::Calendar berlin = Vorna::Testing::calendarIn("Europe/Berlin");
  // Berlin skips from 2:00 to 3:00 that night, so 9:30 is only 8.5 hours after midnight, and date
  // arithmetic that assumes 24-hour days would come out an hour off.
  const Platform::Date now = Vorna::Testing::wallTime(berlin, 2026, 3, 29, 9, 30);  // the day clocks go forward

  FixtureLoaderTest() {
    // The live values are the base and two entries are replaced. The database must be this test's
    // own instance, since loadFixture is given just a date and a calendar and the tests then look
    // for its records through db.
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
    values.set<Vorna::SwiftDataKey>(db);
    values.set<Vorna::NotificationManagerProvider>(Vorna::NotificationManagerProvider::testValue());
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~FixtureLoaderTest() override { Platform::DependencyValues::setProcessDefault(previous); }

  // Runs the loop until the operation finishes and returns its result. An exception thrown by the
  // operation comes out here, which is how the refusal tests get to catch it.
  template <class T>
  T await(Platform::Async<T> op) {
    return loop.runToCompletion(std::move(op));
  }
  void load() { await(Vorna::Tools::loadFixture(now, berlin)); }

  // "finishedOnboarding" as the program reads it at its next start: from the folder's settings file.
  bool settingsSayOnboardingFinished() const {
    // No file and a file without the key both count as not finished, so a refused load can be
    // checked even when no settings were ever written.
    const auto text = Platform::readFileIfExists(home.path() / "settings.json");
    if (!text) return false;
    const auto settings = Platform::parseJson(*text);
    return settings.value("finishedOnboarding", false);
  }
  static std::filesystem::path exportFile() { return Platform::AppPaths::cacheDirectory() / "Export" / "AppData.json"; }

  // Each stored task as the fixture's fields a page shows, in the fixture's order.
  std::vector<std::string> storedTaskLines(const TodayFixture& fixture) {
    // A task the store lacks becomes a line such as "T1 missing", so a comparison shows which ones
    // are gone. Only the fixture's ids are looked up; surplus records do not show here, but the
    // row counts in the first test cover them.
    std::vector<std::string> lines;
    for (const auto& expected : fixture.tasks) {
      const auto task = await(db->fetchTask(expected.id));
      lines.push_back(task ? describe(*task) : expected.id + " missing");
    }
    return lines;
  }
  // Flattens the compared fields into one string, so that a mismatch prints readably. Absent dates
  // become "-", and the words for done and repeating appear only when they apply. A field left out
  // here is not compared at all.
  static std::string describe(const ZelCore::TaskDo& task) {
    const auto stamp = [](const std::optional<Platform::Date>& date) {
      return date ? std::to_string(date->timeIntervalSinceReferenceDate()) : std::string("-");
    };
    return task.id + " " + task.projectID + "/" + task.sectionID + " " + task.title + " start " + stamp(task.startDate) +
           " deadline " + stamp(task.deadline) + " reminder " + stamp(task.reminder) + (task.done ? " done" : "") +
           (task.recurrence ? " repeats" : "");
  }
};

TEST_F(FixtureLoaderTest, AnEmptyFolderGetsTheWholeFixtureAndOpensPastOnboarding) {
  load();

  const auto fixture = TodayFixture::make(now, berlin);
  // Guards the comparison below, which would pass without checking anything if the fixture were
  // empty.
  ASSERT_GE(fixture.tasks.size(), 190u);
  std::vector<std::string> expected;
  for (const auto& task : fixture.tasks) expected.push_back(describe(task));
  EXPECT_EQ(storedTaskLines(fixture), expected);
  // What the program's next start reads: the store file, through a container of its own.
  const auto container = Vorna::ModelActorDatabaseContainer::makeContainer(false);
  Platform::ModelContext file(container);
  const std::vector<std::size_t> counts{file.fetchCount<Vorna::SDArea>(), file.fetchCount<Vorna::SDProject>(),
                                        file.fetchCount<Vorna::SDTaskDo>()};
  const auto history = Vorna::Tools::CompletedHistoryFixture::make(now, berlin);
  // The last count adds both sources, since the completed history is stored as the same kind of
  // record as the fixture's own tasks.
  EXPECT_EQ(counts, (std::vector<std::size_t>{3, 8, fixture.tasks.size() + history.size()}));
  EXPECT_TRUE(settingsSayOnboardingFinished());
  EXPECT_FALSE(std::filesystem::exists(exportFile()));  // the fixture's export was only the way in
}

// The statistics page's history: a year of completions filed as completed tasks, in every month,
// none in the future, each remembering its list.
TEST_F(FixtureLoaderTest, TheWorkspaceHoldsAYearOfCompletedTasks) {
  load();
  const auto history = Vorna::Tools::CompletedHistoryFixture::make(now, berlin);
  ASSERT_GE(history.size(), 500u);
  std::set<int> months;
  for (const auto& expected : history) {
    const auto stored = await(db->fetchTask(expected.id));
    ASSERT_TRUE(stored) << expected.id;
    ASSERT_TRUE(stored->done && stored->completionDate) << expected.id;
    EXPECT_EQ(stored->projectID, "completed");
    // The project id now says "completed", so this field is what still names the list the task
    // came from.
    EXPECT_FALSE(stored->beforeDoneProjectID.empty());
    EXPECT_LE(*stored->completionDate, now);
    // The lower bound allows one day beyond the history's length: were that 365, a completion
    // could be at most 366 times 86,400 seconds old.
    EXPECT_GE(*stored->completionDate, now.addingTimeInterval(-86'400.0 * (Vorna::Tools::CompletedHistoryFixture::days + 1)));
    months.insert(berlin.component(Platform::Calendar::Component::month, *stored->completionDate));
  }
  EXPECT_EQ(months.size(), 12u);
}

TEST_F(FixtureLoaderTest, TheAssistantGetsAConversationOfTodayOverTheSampleTasks) {
  load();
  EXPECT_TRUE(std::filesystem::exists(Vorna::SharedKeys::appGroupFileURL("aiChatThread.json"))) << "the thread's file waits";
  Platform::SharedTesting::resetAllKeys();  // read back as the program's next start reads it
  const auto messages = Platform::Shared(Vorna::SharedKeys::aiChatThread).value().messages;
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(messages[0].isFromUser);
  for (const auto& message : messages) EXPECT_EQ(message.date, now);
  const auto fixture = TodayFixture::make(now, berlin);
  // The ids come from the parsed answer text and are looked up in a freshly made fixture, so an
  // answer naming a task that the fixture does not hold fails here.
  const auto answer = Vorna::ParsedMessageContent::parse(messages[1].text, now);
  ASSERT_EQ(answer.taskIds.size(), 2u);
  for (const auto& id : answer.taskIds) EXPECT_NE(fixture.tasks.find(id), nullptr) << id;
  EXPECT_EQ(answer.actions.size(), 2u);
  // The last message is the live proposal over the first named task, waiting for its review.
  const auto block = Vorna::ParsedMessageContent::parse(messages[2].text, now).proposalBlocks;
  ASSERT_EQ(block.size(), 1u);
  const auto live = Vorna::AIChatFeature::liveProposal(messages, block[0].proposal.id);
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ(live->status, Vorna::ProposalStatus::pending);
  ASSERT_TRUE(live->beforeTask.has_value());
  EXPECT_EQ(live->beforeTask->id, answer.taskIds[0]);
  EXPECT_NE(live->afterTask->title, live->beforeTask->title);
}

TEST_F(FixtureLoaderTest, TheScratchFolderGetsAPersonalCalendarAroundNow) {
  load();
  Platform::TimeZone::setProcessDefault(berlin.timeZone());
  Platform::CalendarStore::Options options;
  options.watch = false;
  options.historyRoot = home.path() / "history";
  options.currentTimeZone = [this] { return berlin.timeZone(); };
  Platform::CalendarStore store(options, loop.executor());
  ASSERT_EQ(store.calendarsForEvents().size(), 1u);
  EXPECT_EQ(store.calendarsForEvents()[0].title, "Personal");
  const auto events = store.eventsMatching(
      store.predicateForEvents(now.addingTimeInterval(-30 * 86'400), now.addingTimeInterval(30 * 86'400), std::nullopt));
  EXPECT_GE(events.size(), 35u);
  EXPECT_LE(events.size(), 50u);
  // Asks whether any fetched event satisfies a predicate. It refers to events instead of copying
  // it, and the overlap check relies on that when it compares addresses.
  const auto has = [&](auto predicate) { return std::ranges::any_of(events, predicate); };
  EXPECT_TRUE(has([](const Platform::StoreEvent& e) { return e.isAllDay; }));
  EXPECT_TRUE(has([](const Platform::StoreEvent& e) {
    return e.hasRecurrenceRules() && !e.recurrenceRules.empty() && e.recurrenceRules[0].recurrenceEnd &&
           e.recurrenceRules[0].recurrenceEnd->occurrenceCount == 8;
  }));
  // Being detached alone would not prove a move; the differing dates show that the start really
  // changed.
  EXPECT_TRUE(has([](const Platform::StoreEvent& e) { return e.isDetached() && e.occurrenceDate() != e.startDate; }))
      << "one occurrence of the series is moved";
  EXPECT_TRUE(has([](const Platform::StoreEvent& e) { return e.location && e.url; }));
  EXPECT_TRUE(has([&](const Platform::StoreEvent& e) {
    // Comparing the starts of the two Berlin days finds an event that crosses midnight whatever
    // its length, so one from 23:00 to 00:30 counts.
    return !e.isAllDay && berlin.startOfDay(e.startDate) != berlin.startOfDay(e.endDate);
  })) << "a timed event runs into the next day";
  EXPECT_TRUE(has([&](const Platform::StoreEvent& e) {
    // Looks for another event that starts strictly inside this one. Beside one from 10:00 to
    // 11:00, a start at 10:30 counts, while a start at exactly 10:00 or 11:00 does not. Comparing
    // addresses leaves out the event itself, as both searches run over the same vector.
    return !e.isAllDay && has([&](const Platform::StoreEvent& other) {
      return &other != &e && !other.isAllDay && other.startDate > e.startDate && other.startDate < e.endDate;
    });
  })) << "two timed events overlap";
  EXPECT_TRUE(has([](const Platform::StoreEvent& e) {
    return std::ranges::any_of(e.attendees(), [](const Platform::StoreParticipant& attendee) {
      return attendee.url == "mailto:sam.sample@example.com" &&
             attendee.participantStatus == Platform::StoreParticipantStatus::declined;
    });
  })) << "the sample account declined an invitation";
  EXPECT_TRUE(has([this](const Platform::StoreEvent& e) {
    // Now is 9:30, so a start at 9:45 gives 15 and passes, as does anything before 9:46; 9:44
    // gives 14 and fails.
    const double minutes = e.startDate.timeIntervalSince(now) / 60;
    return minutes >= 15 && minutes < 16;
  })) << "an event starts 15 minutes after loading";
  EXPECT_TRUE(store.problems().empty());
  Platform::TimeZone::setProcessDefault(std::nullopt);
}

TEST_F(FixtureLoaderTest, ASecondLoadIsRefusedAndLosesNothing) {
  load();
  auto edited = *await(db->fetchTask("T1"));
  edited.title = "Edited after the load";
  await(db->updateTask(edited, true));
  const auto fixture = TodayFixture::make(now, berlin);
  // Taken after the edit, so these lines hold the new title and a reload that put the fixture's
  // own back would show.
  const auto before = storedTaskLines(fixture);

  try {
    await(Vorna::Tools::loadFixture(now.addingTimeInterval(86'400), berlin));  // a day later: other dates
    FAIL() << "the second load was not refused";
  } catch (const Vorna::Tools::FixtureLoaderError& error) {
    EXPECT_EQ(error.code(), Vorna::Tools::FixtureLoaderError::Code::workspaceNotEmpty);
    // The message has to name the folder, so that whoever ran the loader learns which workspace
    // was in the way.
    EXPECT_NE(std::string(error.what()).find(home.path().string()), std::string::npos) << error.what();
  }
  EXPECT_EQ(storedTaskLines(fixture), before);
  EXPECT_EQ(await(db->fetchTask("T1"))->title, "Edited after the load");
}

// Any one record of a kind the import writes makes the folder a workspace the fixture stays out of.
TEST_F(FixtureLoaderTest, AFolderHoldingAnyRecordIsRefusedBeforeAnythingIsWritten) {
  struct Row {
    const char* name;
    std::function<Platform::Async<void>(Vorna::ModelActorDatabase&)> seed;
  };
  const std::vector<Row> rows = {
      {"an area", [](auto& store) { return store.addArea(Vorna::Testing::makeArea("mine", 0)); }},
      {"a project", [](auto& store) { return store.addProject(Vorna::Testing::makeProject("mine", "")); }},
      {"a section",
       [](auto& store) {
         return store.addSection(ZelCore::ProjectSection("", false, "mine", 0, false, "inbox", "Mine"));
       }},
      {"a task", [](auto& store) { return store.addTask(Vorna::Testing::makeTask("mine", "inbox")); }},
  };
  // All rows share one store, so the order inside the loop counts: seed, see the refusal, check
  // that nothing was left behind, then empty the store.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    await(row.seed(*db));
    EXPECT_THROW(load(), Vorna::Tools::FixtureLoaderError);
    EXPECT_FALSE(await(db->fetchTask("T1")).has_value());
    EXPECT_FALSE(settingsSayOnboardingFinished());
    EXPECT_FALSE(std::filesystem::exists(exportFile()));
    // The next row starts from an empty store again.
    await(db->run([](Platform::ModelContext& context) {
      context.removeAll<Vorna::SDArea>();
      context.removeAll<Vorna::SDProject>();
      context.removeAll<Vorna::SDProjectSection>();
      context.removeAll<Vorna::SDTaskDo>();
      context.save();
    }));
  }
}

// The heavy user's workspace the start-up bench measures and `--heavy` loads: the counts it is
// made of, the local calendars' files and the Google account's cache.
TEST_F(FixtureLoaderTest, TheHeavyWorkspaceHoldsAHeavyUsersTwoYears) {
  using Heavy = Vorna::Tools::HeavyWorkspaceFixture;
  const Vorna::ExportedData data = Heavy::workspace(now, berlin);
  const std::vector<std::size_t> counts{data.areas.size(), data.projects.size(), data.sections.size(), data.tasks.size()};
  EXPECT_EQ(counts, (std::vector<std::size_t>{8, 60, 180, 50'000}));
  std::size_t open = 0, tagged = 0, planned = 0;
  // Starts at now and only moves back, so without any completion it would stay there and fail the
  // 700-day check below.
  Platform::Date earliest = now;
  for (const auto& task : data.tasks) {
    if (!task.done) ++open;
    if (!task.tags.empty()) ++tagged;
    if (task.startDate) ++planned;
    if (task.completionDate) earliest = std::min(earliest, *task.completionDate);
    // An ASSERT rather than an EXPECT, so a faulty data set stops at its first bad task instead of
    // reporting up to 50,000.
    ASSERT_TRUE(!task.completionDate || *task.completionDate <= now) << task.id;
  }
  EXPECT_EQ(open, 10'000u);
  EXPECT_EQ(tagged, 10'000u);
  EXPECT_GT(planned, 0u);
  EXPECT_LT(earliest, now.addingTimeInterval(-86'400.0 * 700)) << "completions over two years";

  // Four folders, 6 % of the files repeating, 300 all-day; a second write is refused.
  const auto root = home.path() / "heavy-calendars";
  EXPECT_EQ(Heavy::writeCalendars(root, now, berlin), 20'000u);
  std::size_t files = 0, repeating = 0, allDay = 0;
  for (const auto& folder : Heavy::calendarFolders()) {
    EXPECT_TRUE(std::filesystem::exists(root / folder / "displayname")) << folder;
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      // Skips the displayname file, which has no extension and must not count as an event.
      if (entry.path().extension() != ".ics") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++files;
      if (text.find("RRULE:") != std::string::npos) ++repeating;
      // A file counts once however often the text occurs in it. The colon right after DATE keeps
      // values marked VALUE=DATE-TIME from counting as all-day.
      if (text.find("VALUE=DATE:") != std::string::npos) ++allDay;
    }
  }
  EXPECT_EQ((std::vector<std::size_t>{files, repeating, allDay}), (std::vector<std::size_t>{20'000, 1'200, 300}));
  EXPECT_THROW(Heavy::writeCalendars(root, now, berlin), Vorna::Tools::FixtureLoaderError);

  const auto cached = Heavy::googleEvents(now, berlin);
  EXPECT_EQ(cached.size(), 5'000u);
  EXPECT_TRUE(std::ranges::all_of(cached, [](const ZelCore::Event& e) {
    return e.source.isGoogle() && e.source.email() == Heavy::googleAccount && e.startDate < e.endDate;
  }));
}

// The heavy load stays out of a folder holding one of its calendars, before anything is written.
TEST_F(FixtureLoaderTest, AHeavyLoadBesideItsOwnCalendarIsRefusedBeforeAnythingIsWritten) {
  // An empty folder with one of the heavy names is enough for the refusal, while the database
  // holds nothing. With heavy-2 taken and not heavy-0, a loader that checked and wrote one folder
  // at a time would leave heavy-0 behind, which the last check rules out.
  std::filesystem::create_directories(Platform::CalendarStore::defaultRoot() / "heavy-2");
  try {
    await(Vorna::Tools::loadHeavyFixture(now, berlin));
    FAIL() << "the heavy load was not refused";
  } catch (const Vorna::Tools::FixtureLoaderError& error) {
    EXPECT_EQ(error.code(), Vorna::Tools::FixtureLoaderError::Code::calendarExists);
  }
  EXPECT_FALSE(await(db->fetchTask("heavy-task-0")).has_value());
  EXPECT_FALSE(settingsSayOnboardingFinished());
  EXPECT_FALSE(std::filesystem::exists(Platform::CalendarStore::defaultRoot() / "heavy-0"));
}

}  // namespace
