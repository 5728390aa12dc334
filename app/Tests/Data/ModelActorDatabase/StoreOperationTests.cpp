/*
 * Runs the store's operations through ModelActorDatabase and checks what comes back, in which
 * order, and whether a change was saved or still waits in the context. The tests share the
 * fixture's db, drive its coroutines to completion with await, and use pending and rollback to
 * tell a saved change from an unsaved one. The table-driven tests that change stored data replace
 * db with a fresh in-memory store per case, so cases don't see one another's records. Where the
 * value handed out hides what is stored, a test reads the stored record itself with a
 * FetchDescriptor.
 */
#include "app/Tests/Data/ModelActorDatabase/StoreTestSupport.hpp"

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SDUserInfo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Shared/Shared.hpp"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using Platform::Async;
using Platform::Property;
using Vorna::DailyProgress;
using Vorna::ModelActorDatabase;
using Vorna::Streak;
using Vorna::UserInfo;
using Vorna::Testing::makeProject;
using Vorna::Testing::makeTask;
using testing::ElementsAre;

struct StoreOps : Vorna::Testing::StoreFixture {};

// Lets operations with different result types share the StoreOp signature: the result is awaited
// and dropped. The operation is taken by value so that it lives in this coroutine's own frame; a
// reference to the caller's temporary could dangle once the coroutine suspends.
template <class T>
Async<void> ignore(Async<T> op) {
  co_await std::move(op);
}

using StoreOp = std::function<Async<void>(ModelActorDatabase&)>;

// The seed for cases that start from an empty store. The co_return makes it a coroutine, so it is
// awaited like any other seed.
Async<void> nothing(ModelActorDatabase&) { co_return; }

// Tags made here differ only in id and creation time, so a test of their order depends on
// createdAt and not on the title or colour.
ZelCore::UserTag makeTag(std::string id, double createdAt) {
  return ZelCore::UserTag(std::move(id), "tag", "FF0000", Platform::Date(createdAt));
}

// Exposes just the fields the merge rules are tested on; the rest are the same for each profile.
// Without the last arguments the profile has no badges map at all, which is not the same as an
// empty one, and a completed count of 0.
UserInfo makeUser(std::string id, double memberSince, std::string email = "",
                  std::optional<std::map<std::string, bool>> badges = std::nullopt, std::int64_t completed = 0) {
  return UserInfo(std::move(badges), completed, std::move(email), true, std::move(id), Platform::Date(memberSince),
                  "", std::nullopt, "");
}

// Goes through decode so that a test can pick both the id and the exact moment of the day; the
// constructor used in the save table is given only a date and a count. The date is written as
// seconds since the reference date.
DailyProgress progressAt(std::string id, Platform::Date date, std::int64_t count) {
  return DailyProgress::decode(Platform::Json{{"id", id}, {"date", date.timeIntervalSinceReferenceDate()},
                                              {"tasksCompleted", count}});
}

// One row of the save table: the store is prepared with seed, then op runs while an unrelated
// deletion is pending.
struct SaveCase {
  std::string name;
  // Runs before the marker is added, so whatever it leaves pending is written by the marker's own
  // save and can't be mistaken for the effect of op.
  StoreOp seed;
  StoreOp op;
  // False covers two situations: op changed something and left it pending, as deleteTask does, or
  // it changed nothing, as fetchTask does. The marker is pending in both, so the test treats them
  // alike.
  bool saves;
};

// Whether each operation saves: a deletion left pending before it shows it (a save writes every
// pending change of the context, not only the operation's own).
TEST_F(StoreOps, eachOperationSavesExactlyWhenItsTableSaysSo) {
  const auto absentProject = makeProject("absent");
  // The rows don't follow from the names. Updating a missing task, project, section or area saves,
  // but updating a missing tag does not. Deleting a single record leaves the deletion pending,
  // while deleteAllStreaks and deleteAllDailyProgress save even with nothing to delete.
  // fetchStreak is a read that saves the first time, because it creates the streak. A new
  // operation needs its own row rather than an assumption drawn from a similar one.
  const std::vector<SaveCase> cases = {
      {"addTask", nothing, [](auto& d) { return d.addTask(makeTask("new")); }, true},
      {"updateTask of a stored task", [](auto& d) { return d.addTask(makeTask("t")); },
       [](auto& d) { return d.updateTask(makeTask("t"), true); }, true},
      {"updateTask of a task not stored", nothing, [](auto& d) { return d.updateTask(makeTask("absent"), true); }, true},
      {"completeTasks", [](auto& d) { return d.addTask(makeTask("t")); },
       [](auto& d) { return d.completeTasks({"t"}, Platform::Date(1.0)); }, false},
      {"deleteTask", [](auto& d) { return d.addTask(makeTask("t")); }, [](auto& d) { return d.deleteTask("t"); }, false},
      {"fetchTask", nothing, [](auto& d) { return ignore(d.fetchTask("marker")); }, false},
      {"addProject", nothing, [](auto& d) { return d.addProject(makeProject("p")); }, true},
      {"updateProject of a project not stored", nothing,
       [absentProject](auto& d) { return d.updateProject(absentProject, false); }, true},
      {"setProjectCompletion", [](auto& d) { return d.addProject(makeProject("p")); },
       [](auto& d) { return d.setProjectCompletion("p", true, Platform::Date(1.0)); }, false},
      {"deleteProject", [](auto& d) { return d.addProject(makeProject("p")); },
       [](auto& d) { return d.deleteProject("p"); }, false},
      {"updateSection of a section not stored", nothing,
       [](auto& d) { return d.updateSection(ZelCore::ProjectSection("", false, "s", 0, false, "p", "S"), true); }, true},
      {"updateArea of an area not stored", nothing,
       [](auto& d) { return d.updateArea(ZelCore::Area("", "", "", "a", 0, false, false, "A")); }, true},
      {"addTag", nothing, [](auto& d) { return d.addTag(makeTag("g", 1)); }, true},
      {"updateTag of a stored tag", [](auto& d) { return d.addTag(makeTag("g", 1)); },
       [](auto& d) { return d.updateTag(makeTag("g", 1), true); }, true},
      {"updateTag of a tag not stored", nothing, [](auto& d) { return d.updateTag(makeTag("absent", 1), true); }, false},
      {"deleteTag", [](auto& d) { return d.addTag(makeTag("g", 1)); }, [](auto& d) { return d.deleteTag("g"); }, false},
      {"fetchStreak on an empty store", nothing, [](auto& d) { return ignore(d.fetchStreak()); }, true},
      {"fetchStreak of a stored streak", [](auto& d) { return ignore(d.fetchStreak()); },
       [](auto& d) { return ignore(d.fetchStreak()); }, false},
      {"updateStreak on an empty store", nothing,
       [](auto& d) { return d.updateStreak(Streak("s", 1, 1, std::nullopt, 1)); }, false},
      {"deleteAllStreaks on an empty store", nothing, [](auto& d) { return d.deleteAllStreaks(); }, true},
      {"deleteAllDailyProgress on an empty store", nothing, [](auto& d) { return d.deleteAllDailyProgress(); }, true},
      {"updateDailyProgress without a record that day", nothing,
       [](auto& d) { return d.updateDailyProgress(DailyProgress(Platform::Date::now(), 3)); }, false},
      {"updateUserInfo of a profile not stored", nothing,
       [](auto& d) { return d.updateUserInfo(makeUser("absent", 1), true); }, true},
      {"updateFirstUserInfo on an empty store", nothing,
       [](auto& d) { return d.updateFirstUserInfo(makeUser("u", 1), true); }, true},
      {"deleteUserInfo", [](auto& d) { return d.addUserInfo(makeUser("u", 1)); },
       [](auto& d) { return d.deleteUserInfo("u"); }, false},
      {"fetchOrCreateUserInfo with one profile", [](auto& d) { return d.addUserInfo(makeUser("u", 1)); },
       [](auto& d) { return ignore(d.fetchOrCreateUserInfo()); }, false},
      {"changeUserInfo with one profile", [](auto& d) { return d.addUserInfo(makeUser("u", 1)); },
       [](auto& d) { return ignore(d.changeUserInfo([](UserInfo& u) { u.completedTasks = 4; })); }, true},
      {"changeUserInfo on an empty store", nothing,
       [](auto& d) { return ignore(d.changeUserInfo([](UserInfo& u) { u.completedTasks = 4; })); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each row: a pending change or record left by the row before would otherwise
    // decide this row's result.
    db.reset();
    db = std::make_shared<ModelActorDatabase>(Vorna::Testing::memoryContainer());
    await(c.seed(*db));
    // The marker has to be saved before it is deleted, otherwise a rollback would have nothing to
    // bring back. addTask saves, as the first row of the table checks.
    await(db->addTask(makeTask("marker")));
    await(db->deleteTask("marker"));
    // Guards the checks below: had deleteTask saved by itself, nothing would be pending and every
    // row would look as if its operation had saved.
    ASSERT_TRUE(pending());
    await(c.op(*db));
    EXPECT_EQ(pending(), !c.saves);
    rollback();  // an unsaved marker deletion comes back; a saved one does not
    // Confirms the flag through the data. For completeTasks (saves is false) the marker's deletion
    // is still pending, the rollback undoes it and the marker is found. For addTask (saves is
    // true) the deletion was written along with the new task, so the marker stays gone.
    EXPECT_EQ(await(db->fetchTask("marker")).has_value(), !c.saves);
  }
}

// Tasks are added out of index order, so neither order of insertion nor luck gives the expected
// lists.
TEST_F(StoreOps, taskReadsFilterAndOrderAsTheirPredicatesSay) {
  await(db->addTask(makeTask("two", "s", 2)));
  await(db->addTask(makeTask("zeroA", "s", 0)));
  await(db->addTask(makeTask("one", "s", 1)));
  await(db->addTask(makeTask("zeroB", "s", 0)));
  // Belongs to project p2 but carries section id s. It is expected in list s, which shows that a
  // list id matches a task's project or its section, with no check that the section belongs to
  // that project. Its index 5 puts it after two, whose index is 2.
  auto otherProject = makeTask("elsewhere", "p2", 5);
  otherProject.sectionID = "s";  // same section id in another project
  await(db->addTask(otherProject));
  await(db->addTask(makeTask("blank", "", 0)));
  const auto ids = [](const std::vector<ZelCore::TaskDo>& tasks) {
    std::vector<std::string> out;
    for (const auto& task : tasks) out.push_back(task.id);
    return out;
  };
  EXPECT_THAT(ids(await(db->fetchTasksInList("s"))), ElementsAre("zeroA", "zeroB", "one", "two", "elsewhere"));
  EXPECT_THAT(ids(await(db->fetchTasksInList(""))), ElementsAre("blank"));

  // Archived tasks are found by the project they came from: this one now sits in project deleted
  // and is returned for p2, while elsewhere, which is in p2 itself, is not.
  auto completedFromP = makeTask("archived", "deleted");
  completedFromP.beforeDoneProjectID = "p2";
  await(db->addTask(completedFromP));
  EXPECT_THAT(ids(await(db->fetchArchivedTasks("p2"))), ElementsAre("archived"));
  EXPECT_EQ(await(db->fetchAllTasks()).size(), 7u);

  // completeTasks: unknown ids are skipped; a second run records the completed list as the origin.
  await(db->completeTasks({}, Platform::Date(5.0)));
  await(db->completeTasks({"missing", "one"}, Platform::Date(5.0)));
  auto one = await(db->fetchTask("one"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->projectID, "completed");
  EXPECT_EQ(one->beforeDoneProjectID, "s");
  EXPECT_TRUE(one->done);
  EXPECT_EQ(one->updatedAt, Platform::Date(5.0));
  // Completing is not idempotent: the task already sits in the completed list, so the s recorded
  // by the first run is no longer what the origin fields describe. Code that wants to put a task
  // back where it was must not complete it twice.
  await(db->completeTasks({"one"}, Platform::Date(6.0)));
  EXPECT_EQ(await(db->fetchTask("one"))->beforeDoneSectionID, "completed");
}

// Covers both filters of a day's list, the time flag and the start date. A task without a start
// date is expected under today and not under tomorrow.
TEST_F(StoreOps, theTasksOfADayAreTheTimedOnesStartingThatDay) {
  const auto calendar = Platform::Calendar::current();
  const auto today = calendar.startOfDay(Platform::Date::now());
  // Steps by a calendar day and not by 86,400 seconds, since a day on which the clocks change is
  // shorter or longer than that.
  const auto tomorrow = *calendar.dateByAdding(Platform::CalendarComponent::day, 1, today);
  // The last minute of the day, so the test fails if the range stops short of midnight.
  const auto lateToday = *calendar.dateBySettingHour(23, 59, 0, today);
  // The flag that decides whether a task counts as timed is endDateIncludesTime, though the day is
  // taken from startDate. The untimed task has the same start as late, so the flag alone keeps it
  // out.
  const auto timed = [](std::string id, std::optional<Platform::Date> start, bool endHasTime, std::int64_t index) {
    auto task = makeTask(std::move(id), "inbox", index);
    task.startDate = start;
    task.endDateIncludesTime = endHasTime;
    return task;
  };
  await(db->addTask(timed("late", lateToday, true, 2)));
  await(db->addTask(timed("untimed", lateToday, false, 0)));
  await(db->addTask(timed("noStart", std::nullopt, true, 1)));
  await(db->addTask(timed("tomorrow", tomorrow, true, 0)));
  const auto ids = [](const std::vector<ZelCore::TaskDo>& tasks) {
    std::vector<std::string> out;
    for (const auto& task : tasks) out.push_back(task.id);
    return out;
  };
  EXPECT_THAT(ids(await(db->fetchTasksForDay(today))), ElementsAre("noStart", "late"));
  EXPECT_THAT(ids(await(db->fetchTasksForDay(tomorrow))), ElementsAre("tomorrow"));
}

// Follows one task through update, adding again, deletion and rollback, with the flag given to the
// update checked on the stored record.
TEST_F(StoreOps, updatesWriteTheCallersFlagAndPendingDeletionsCanBeRolledBack) {
  await(db->addTask(makeTask("t")));
  auto changed = makeTask("t");
  changed.title = "Renamed";
  await(db->updateTask(changed, false));
  // Reads the stored record directly: the value from fetchTask reports hadChanges as true whatever
  // was stored, so the false passed to updateTask can be seen only here.
  const auto stored = await(db->fetch(Platform::FetchDescriptor<Vorna::SDTaskDo>(Property("id") == "t")));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_FALSE(stored.front().hadChanges);
  EXPECT_EQ(stored.front().title, "Renamed");
  EXPECT_TRUE(await(db->fetchTask("t"))->hadChanges);  // the core value is always marked

  await(db->addTask(makeTask("t")));  // the same id again: still one task, with the added values
  EXPECT_EQ(await(db->fetchAllTasks()).size(), 1u);
  EXPECT_EQ(await(db->fetchTask("t"))->title, "Task t");

  await(db->deleteTask("t"));
  EXPECT_FALSE(await(db->fetchTask("t")).has_value());
  // Undoes only what came after the last save. The second addTask saved the task, so the deletion
  // is dropped and the task returns.
  rollback();
  EXPECT_TRUE(await(db->fetchTask("t")).has_value());

  await(db->addArea(ZelCore::Area("", "", "", "a", 0, false, false, "A")));
  // updateArea gets no separate flag, unlike updateSection below, and the area still has to read
  // back as changed.
  await(db->updateArea(ZelCore::Area("", "", "", "a", 0, true, false, "A")));
  EXPECT_TRUE(await(db->fetchArea("a"))->hadChanges);
  await(db->addSection(ZelCore::ProjectSection("", false, "s", 0, false, "p", "S")));
  await(db->updateSection(ZelCore::ProjectSection("", false, "s", 0, false, "p", "S"), true));
  EXPECT_TRUE(await(db->fetchSection("s"))->hadChanges);
}

TEST_F(StoreOps, projectsSectionsAreasAndTagsComeBackInTheirOrder) {
  // Inserted as c, a, b with indexes 2, 0, 1, so returning them in order of insertion would fail.
  for (const auto& [id, index] : std::vector<std::pair<std::string, int>>{{"c", 2}, {"a", 0}, {"b", 1}}) {
    await(db->addProject(makeProject(id, index)));
    await(db->addArea(ZelCore::Area("", "", "", id, index, false, false, id)));
  }
  std::vector<std::string> projects, areas, tags;
  for (const auto& p : await(db->fetchProjects())) projects.push_back(p.id);
  for (const auto& a : await(db->fetchAreas())) areas.push_back(a.id);
  EXPECT_THAT(projects, ElementsAre("a", "b", "c"));
  EXPECT_THAT(areas, ElementsAre("a", "b", "c"));

  // The times are 10, 9 and 11 hours in seconds (9 × 3600 = 32400). Sorting by creation time gives
  // nine, ten, eleven; by id it would give eleven, nine, ten, and by insertion ten, nine, eleven.
  await(db->addTag(makeTag("ten", 36000)));
  await(db->addTag(makeTag("nine", 32400)));
  await(db->addTag(makeTag("eleven", 39600)));
  for (const auto& t : await(db->fetchTags())) tags.push_back(t.id);
  EXPECT_THAT(tags, ElementsAre("nine", "ten", "eleven"));
  // Writes the same values again, so the stored flag is what this update is checked for.
  await(db->updateTag(makeTag("ten", 36000), false));
  const auto stored = await(db->fetch(Platform::FetchDescriptor<Vorna::SDUserTag>(Property("id") == "ten")));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_FALSE(stored.front().hadChanges);
}

TEST_F(StoreOps, theStreakIsCreatedOnceAndDailyProgressIsFoundByItsDay) {
  // The first read creates the streak with a new UUID and stores it, which is why the second read
  // returns the same id and a read after deleteStreak returns a different one.
  const auto streak = await(db->fetchStreak());
  EXPECT_EQ(streak.currentCount, 0);
  EXPECT_EQ(streak.bestCount, 0);
  EXPECT_EQ(streak.threshold, 1);
  EXPECT_FALSE(streak.lastStreakDate);
  EXPECT_TRUE(Platform::UUID::fromString(streak.id));
  EXPECT_EQ(await(db->fetchStreak()).id, streak.id);
  await(db->deleteStreak());
  EXPECT_NE(await(db->fetchStreak()).id, streak.id);

  const auto calendar = Platform::Calendar::current();
  const auto today = calendar.startOfDay(Platform::Date::now());
  const auto yesterday = *calendar.dateByAdding(Platform::CalendarComponent::day, -1, today);
  // One second before today begins. Together with the record at exactly today's start it pins both
  // sides of midnight: the first belongs to yesterday, the second to today.
  const auto lateYesterday = *calendar.dateBySettingHour(23, 59, 59, yesterday);
  await(db->addDailyProgress(progressAt("late", lateYesterday, 4)));
  await(db->addDailyProgress(progressAt("startToday", today, 2)));
  EXPECT_EQ(await(db->fetchDailyProgress(yesterday))->id, "late");
  // An hour into the day still finds the record stamped at its start, so the lookup goes by the
  // whole day around the given moment.
  EXPECT_EQ(await(db->fetchDailyProgress(Platform::Date(today.timeIntervalSinceReferenceDate() + 3600)))->id,
            "startToday");

  // Neither the id nor the time matches the stored record (late, at 23:59:59); sharing the day is
  // enough. The update then replaces the id as well as the count, 4 becoming 9.
  await(db->updateDailyProgress(progressAt("renamed", yesterday, 9)));  // found by its day
  const auto updated = await(db->fetchDailyProgress(yesterday));
  EXPECT_EQ(updated->id, "renamed");
  EXPECT_EQ(updated->tasksCompleted, 9);

  // The history reaches the start of today and no later; a count below 1 means today only.
  await(db->addDailyProgress(progressAt("afterStart", Platform::Date(today.timeIntervalSinceReferenceDate() + 60), 1)));
  // Expected newest first. afterStart, a minute into today, is in none of the lists, and asking
  // for 1000 gives the same two records as asking for 2, because nothing older is stored.
  std::vector<std::string> todayOnly, twoDays, capped;
  for (const auto& p : await(db->fetchDailyProgressHistory(0))) todayOnly.push_back(p.id);
  for (const auto& p : await(db->fetchDailyProgressHistory(2))) twoDays.push_back(p.id);
  for (const auto& p : await(db->fetchDailyProgressHistory(1000))) capped.push_back(p.id);
  EXPECT_THAT(todayOnly, ElementsAre("startToday"));
  EXPECT_THAT(twoDays, ElementsAre("startToday", "renamed"));
  EXPECT_EQ(capped, twoDays);

  // Two records may share a day, and deleteDailyProgress removes one per call. Which of them stays
  // is left open here.
  await(db->addDailyProgress(progressAt("second", yesterday, 1)));
  await(db->deleteDailyProgress(yesterday));
  EXPECT_TRUE(await(db->fetchDailyProgress(yesterday)).has_value());  // one of the two remains
}

struct MergeCase {
  std::string name;
  // No value means that no authentication state is set at all, not a state with a blank user.
  std::optional<std::string> signedIn;
  // The id the merged profile must carry. It has to be one of the stored ids, as merging never
  // makes a new one.
  std::string keptID;
};

TEST_F(StoreOps, duplicateProfilesMergeIntoTheSignedInOrEarliestOneWithoutANewID) {
  const std::vector<MergeCase> cases = {
      {"the signed-in user's record is kept", "late", "late"},
      {"nobody signed in: the earliest member's record is kept", std::nullopt, "early"},
      {"a signed-in id no record has: the earliest member's", "someoneElse", "early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db.reset();
    db = std::make_shared<ModelActorDatabase>(Vorna::Testing::memoryContainer());
    // The merge learns who is signed in from this shared state and not from an argument. Both
    // branches below set it, so a case can't inherit the user of the one before: with late still
    // signed in, the second case would keep the wrong record.
    Platform::Shared auth{Vorna::SharedKeys::authState};
    if (c.signedIn) {
      auto state = Vorna::AuthState::signedOut();
      // Only the id is filled in on a signed-out state, so the id alone has to be enough for the
      // merge to find the user's record.
      state.user.id = *c.signedIn;
      auth.set(state);
    } else {
      auth.set(std::nullopt);
    }
    await(db->addUserInfo(makeUser("late", 900, "", std::map<std::string, bool>{{"betaTester", true}}, 3)));
    await(db->addUserInfo(makeUser("early", 100, "me@example.com", std::map<std::string, bool>{{"first", true}}, 8)));
    await(db->addUserInfo(makeUser("middle", 500, "other@example.com", std::nullopt, 1)));

    const auto merged = await(db->fetchOrCreateUserInfo());
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->id, c.keptID);
    // The fields don't simply come from the kept record. With late kept, the email and the date
    // 100 still come from early, the count is the highest of 3, 8 and 1 and not their sum of 12,
    // and the badges are those of late and early together.
    EXPECT_EQ(merged->email, "me@example.com");
    EXPECT_EQ(merged->memberSince, Platform::Date(100));
    EXPECT_EQ(merged->completedTasks, 8);
    EXPECT_EQ(merged->badges, (std::map<std::string, bool>{{"betaTester", true}, {"first", true}}));
    const auto stored = await(db->fetchUserInfo());
    // The merge has to delete the other two profiles and save that itself, which the check for
    // pending changes below confirms.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().id, c.keptID);
    EXPECT_FALSE(pending());
  }
  // Despite its name, fetchOrCreateUserInfo creates nothing in an empty store, even though the
  // last case left a signed-in id in the shared state.
  db = std::make_shared<ModelActorDatabase>(Vorna::Testing::memoryContainer());
  EXPECT_FALSE(await(db->fetchOrCreateUserInfo()).has_value());
  EXPECT_TRUE(await(db->fetchUserInfo()).empty());
}

// Changing the profile in one turn stores what reading it, changing the copy and updating the
// stored one (marked changed) would, for no profile, one, and several to merge.
TEST_F(StoreOps, changingTheProfileInOneTurnStoresWhatAReadThenAnUpdateWould) {
  struct Case {
    std::string name;
    std::vector<UserInfo> stored;
  };
  const std::vector<Case> cases = {
      {"none stored", {}},
      {"one stored", {makeUser("u", 100, "me@example.com", std::map<std::string, bool>{{"first", true}}, 3)}},
      {"several to merge",
       {makeUser("late", 900, "", std::map<std::string, bool>{{"betaTester", true}}, 3),
        makeUser("early", 100, "me@example.com", std::nullopt, 8)}},
  };
  // Deliberately not repeatable: a count of 3 becomes 4 and the email gains one suffix, while a
  // second run would give 5 and two suffixes. Applying the change twice, or to a profile not yet
  // merged, therefore shows. A missing count starts from 0.
  const auto change = [](UserInfo& user) {
    user.completedTasks = user.completedTasks.value_or(0) + 1;
    user.email += "+changed";
  };
  // Called before each of the two ways of changing the profile, so both start from equal stores
  // and their results can be compared.
  const auto seeded = [&](const Case& c) {
    db.reset();
    db = std::make_shared<ModelActorDatabase>(Vorna::Testing::memoryContainer());
    for (const auto& user : c.stored) await(db->addUserInfo(user));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seeded(c);
    // The reference result, made in separate steps. Reading first also merges: the
    // several-profiles case starts from a count of 8 and ends at 9. With no profile there is
    // nothing to update and the store stays empty.
    auto expectedBefore = await(db->fetchOrCreateUserInfo());
    if (expectedBefore) {
      auto changed = *expectedBefore;
      change(changed);
      await(db->updateUserInfo(changed, true));
    }
    const auto expected = await(db->fetchUserInfo());

    seeded(c);
    const auto result = await(db->changeUserInfo(change));
    ASSERT_EQ(result.has_value(), expectedBefore.has_value());
    if (result) {
      // The before value must be the profile after merging, not one of the records that were
      // stored.
      EXPECT_EQ(result->before, *expectedBefore);
      auto expectedAfter = *expectedBefore;
      change(expectedAfter);
      EXPECT_EQ(result->after, expectedAfter);
    }
    // Compares the whole list of profiles, so a duplicate left behind by the merge would fail as
    // well as a wrong field.
    EXPECT_EQ(await(db->fetchUserInfo()), expected);
    EXPECT_FALSE(pending());
  }
}

TEST_F(StoreOps, theDebugCommandQuotesThePathForTheShell) {
  EXPECT_EQ(db->sqliteDebugCommand(), "No SQLite database found.");
  // VORNA_HOME must be set before this runs, because a path can't be built from the null that
  // getenv returns for a missing variable. The expected commands insert it unescaped, so it must
  // not contain a single quote.
  const std::filesystem::path home = std::getenv("VORNA_HOME");
  // Inside single quotes the shell takes blanks, $, backticks and double quotes literally; only a
  // single quote needs care. It is written by closing the quotes, adding an escaped quote and
  // opening them again, so it's becomes it'\''s.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"with blanks", "sqlite3 '" + (home / "with blanks" / "default.store").string() + "'"},
      {"it's $HOME `x` \"q\"", "sqlite3 '" + home.string() + "/it'\\''s $HOME `x` \"q\"/default.store'"},
  };
  for (const auto& [folder, expected] : cases) {
    SCOPED_TRACE(folder);
    // SQLite creates a missing database file but not the folders above it.
    std::filesystem::create_directories(home / folder);
    ModelActorDatabase onDisk(Platform::ModelContainer(
        Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(home / folder / "default.store")));
    EXPECT_EQ(onDisk.sqliteDebugCommand(), expected);
  }
}

}  // namespace
