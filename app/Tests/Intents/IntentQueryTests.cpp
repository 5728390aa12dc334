/*
 * Checks which projects, sections, tasks and task lists the intent queries offer, in what order,
 * and how each is written as JSON. The fixture fills a store on disk, each query is made over that
 * same store, and `await` runs its work to the end on the test loop before the result is compared.
 * Most comparisons go through `ids`, which keeps the order, so a wrong order fails as surely as a
 * wrong entry.
 */
#include <gtest/gtest.h>

#include "app/Sources/Intents/ProjectQuery.hpp"
#include "app/Sources/Intents/SectionQuery.hpp"
#include "app/Sources/Intents/TaskListWidgetQuery.hpp"
#include "app/Sources/Intents/TaskQuery.hpp"
#include "app/Tests/Intents/IntentTestSupport.hpp"

namespace Vorna {
namespace {

using Testing::ids;
using Testing::project;
using Testing::section;
using Testing::task;
using Strings = std::vector<std::string>;

// The stored order (beta, Alpha, alpha) differs from the order by title, so a test can tell which
// of the two a query used. Two titles differ only in case, and "Alpha done" matches the same
// searches but is completed, so it must stay out.
struct IntentQueries : Testing::IntentStoreTest {
  IntentQueries() {
    add(project("P-beta", "beta", 0));
    add(project("P-Alpha", "Alpha", 1));
    add(project("P-alpha", "alpha", 2));
    add(project("P-done", "Alpha done", 3, true));
    // Built-in lists that found their way into the store are never offered.
    auto completed = ZelCore::Project::makeBaseProject("completed");
    completed.index = 4;
    add(completed);
  }
};

TEST_F(IntentQueries, ProjectsAreTheInboxAndTheOpenProjects) {
  const ProjectQuery query(db);
  // Ordered by title, with "Inbox" sorted among the others. The fixture adds no inbox, yet the
  // query offers one.
  EXPECT_EQ(ids(await(query.suggestedEntities())), (Strings{"P-Alpha", "P-alpha", "P-beta", "inbox"}));
  struct Case {
    Strings identifiers;
    Strings found;
  };
  // Identifiers act as a filter: unknown or completed ones drop out without an error, and a
  // repeated one gives a single result.
  const Case cases[] = {
      {{"P-alpha", "inbox"}, {"inbox", "P-alpha"}},  // store order, the inbox first
      {{"P-done"}, {}},
      {{"completed", "deleted", "unknown"}, {}},
      {{"P-beta", "P-beta"}, {"P-beta"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(await(query.entities(c.identifiers))), c.found);
  // The search is trimmed and ignores case, so "  ALP\n" looks for "alp". A blank search finds
  // nothing here, unlike in the task lists below.
  EXPECT_EQ(ids(await(query.entitiesMatching("  ALP\n"))), (Strings{"P-Alpha", "P-alpha"}));
  EXPECT_EQ(ids(await(query.entitiesMatching("   "))), Strings{});

  const auto beta = await(query.entities({"P-beta"}));
  ASSERT_EQ(beta.size(), 1u);
  EXPECT_EQ(beta.front(), (ProjectEntity{"P-beta", "beta", "54CE44", "folder"}));
  EXPECT_EQ(beta.front().jsonLine(), R"({"id":"P-beta","title":"beta","colorHex":"54CE44","icon":"folder"})");
}

TEST_F(IntentQueries, SectionsSuggestTheFirstEightByTitle) {
  // The letters run backwards, so stored order and title order are opposites: S0 is "L part" and
  // S11 is "A part". The first eight by title are thus S11 down to S4, "A part" to "H part".
  const std::string letters = "LKJIHGFEDCBA";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    add(section("S" + std::to_string(i), std::string(1, letters[i]) + " part", "P-beta", static_cast<std::int64_t>(i)));
  }
  const SectionQuery query(db);
  const auto suggested = await(query.suggestedEntities());
  ASSERT_EQ(suggested.size(), 8u);
  EXPECT_EQ(suggested.front().title, "A part");
  EXPECT_EQ(suggested.back().title, "H part");
  // Asked for S11 first, the query still answers in stored order.
  EXPECT_EQ(ids(await(query.entities({"S11", "S0", "nope"}))), (Strings{"S0", "S11"}));
  EXPECT_EQ(ids(await(query.entitiesMatching("b PART"))), Strings{"S10"});
  EXPECT_EQ(await(query.entities({"S1"})).front().jsonLine(), R"({"id":"S1","title":"K part","projectID":"P-beta"})");
}

TEST_F(IntentQueries, TasksSuggestTheEightNewestWithTheirListNames) {
  add(section("S-home", "Home", "P-beta", 0));
  add(section("S-same", "beta", "P-beta", 1));
  // 7 and 12 share no factor, so i * 7 % 12 gives each offset from 0 to 11 once, in mixed order.
  // T5 gets 35 % 12 = 11 and is the newest; T4 gets 28 % 12 = 4 and is the eighth. A section id
  // equal to the project id puts the task straight in the project.
  for (int i = 0; i < 12; ++i) add(task("T" + std::to_string(i), "P-beta", "P-beta", 700000000.0 + (i * 7 % 12)));
  const TaskQuery query(db);
  EXPECT_EQ(ids(await(query.suggestedEntities())), (Strings{"T5", "T10", "T3", "T8", "T1", "T6", "T11", "T4"}));
  // The store dates every task it keeps; a task without a date (an older record) counts as the
  // oldest, so two undated tasks among twelve are left out.
  std::vector<ZelCore::TaskDo> loose;
  for (int i = 0; i < 10; ++i) loose.push_back(task("D" + std::to_string(i), "inbox", "inbox", 700000000.0 + i));
  // One undated task goes in the middle and one at the end, so the result can't depend on where
  // they stand. D1 and D0 fall out too, being the oldest dated ones.
  loose.insert(loose.begin() + 3, task("U1", "inbox", "inbox", std::nullopt));
  loose.push_back(task("U2", "inbox", "inbox", std::nullopt));
  EXPECT_EQ(ids(TaskQuery::newestFirst(loose)), (Strings{"D9", "D8", "D7", "D6", "D5", "D4", "D3", "D2"}));

  add(task("in-section", "P-beta", "S-home", 1.0));
  add(task("same-title", "P-beta", "S-same", 1.0));
  add(task("gone", "P-removed", "P-removed", 1.0));
  add(task("done", "completed", "completed", 1.0));
  add(task("inbox", "inbox", "inbox", 1.0));
  struct Case {
    std::string id;
    std::string line;
  };
  // The subtitle joins section and project, but shows a shared title once. A task whose project is
  // not in the store loses both the project name and the subtitle, while the built-in "completed"
  // and "inbox" still get names.
  const Case cases[] = {
      {"in-section",
       R"({"id":"in-section","title":"Task in-section","projectName":"beta","sectionName":"Home","subtitle":"Home · beta"})"},
      {"same-title",
       R"({"id":"same-title","title":"Task same-title","projectName":"beta","sectionName":"beta","subtitle":"beta"})"},
      {"gone", R"({"id":"gone","title":"Task gone"})"},
      {"done", R"({"id":"done","title":"Task done","projectName":"Completed","subtitle":"Completed"})"},
      {"inbox", R"({"id":"inbox","title":"Task inbox","projectName":"Inbox","subtitle":"Inbox"})"},
      {"T0", R"({"id":"T0","title":"Task T0","projectName":"beta","subtitle":"beta"})"},
  };
  for (const auto& c : cases) {
    const auto found = await(query.entities({c.id}));
    ASSERT_EQ(found.size(), 1u) << c.id;
    EXPECT_EQ(found.front().jsonLine(), c.line);
  }
}

TEST_F(IntentQueries, TaskListsAreTodayThenTheOpenProjectsByTitle) {
  const TaskListWidgetQuery query(db);
  EXPECT_EQ(ids(await(query.suggestedEntities())),
            (Strings{"task-list.today", "task-list.project.P-Alpha", "task-list.project.P-alpha",
                     "task-list.project.P-beta", "task-list.project.inbox"}));
  // Unlike projects and sections, task lists come back in the order asked for: today was asked for
  // last and stays last.
  EXPECT_EQ(ids(await(query.entities({"task-list.project.P-beta", "nope", "task-list.project.P-done", "task-list.today"}))),
            (Strings{"task-list.project.P-beta", "task-list.today"}));
  // A blank search gives every list: today, the three open projects and the inbox.
  EXPECT_EQ(await(query.entitiesMatching(" \n ")).size(), 5u);
  EXPECT_EQ(ids(await(query.entitiesMatching(" TOD "))), Strings{"task-list.today"});
  EXPECT_EQ(ids(await(query.entitiesMatching("P-beta"))), Strings{}) << "titles are searched, not ids";

  const auto lists = await(query.entities({"task-list.today", "task-list.project.P-beta"}));
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].jsonLine(), R"({"id":"task-list.today","title":"Today","colorHex":"FF9D10","icon":"star.fill","isToday":true})");
  EXPECT_EQ(lists[1].jsonLine(),
            R"({"id":"task-list.project.P-beta","title":"beta","colorHex":"54CE44","icon":"folder","isToday":false,"projectID":"P-beta"})");
}

}  // namespace
}  // namespace Vorna
