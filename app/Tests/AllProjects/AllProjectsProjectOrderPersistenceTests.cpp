/*
 * Checks how areas and projects become board sections and how a rearranged board is written back.
 * The tests of pure functions build their input in memory and mostly compare sections as short
 * strings from `shape`. The last two seed a database, build the board from the shared lists,
 * rearrange it by hand and pass it to `persistProjectOrder`. Both empty the call log after
 * seeding, so the fetches read later belong to the save alone.
 */
#include <gmock/gmock.h>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Tests/AllProjects/AllProjectsTestSupport.hpp"

namespace Vorna::Testing {
namespace {

using P = AllProjectsProjectOrderPersistence;
using Kind = AllProjectsBoardSectionKind;
using Section = AllProjectsBoardSection;
using ZelCore::Area;
using ZelCore::Project;
using testing::ElementsAre;

struct BoardModel : AllProjectsTest {
  // "id:p1,p2" per section, kinds as their first letter.
  static std::vector<std::string> shape(const std::vector<Section>& sections) {
    std::vector<std::string> out;
    for (const auto& s : sections) {
      // The colon stays when a section has no projects, so "A:" proves that an empty section
      // exists, while a missing section leaves no entry.
      std::string line = s.id + ":";
      for (std::size_t i = 0; i < s.projects.size(); ++i) line += (i ? "," : "") + s.projects[i].id;
      out.push_back(line);
    }
    return out;
  }
  static Project completed(std::string id, std::string area) {
    Project p = makeProject(std::move(id), std::move(area));
    p.isCompleted = true;
    return p;
  }
  // Every project save asks the cloud for its copy first.
  std::vector<std::string> saves() {
    // Taking the log also empties it, so a second call reports only what was logged since the
    // first. Entries of other kinds are thrown away.
    std::vector<std::string> out;
    for (const auto& call : log->take()) {
      if (call.starts_with("projectFetch")) out.push_back(call);
    }
    return out;
  }
};

TEST_F(BoardModel, TheBuiltInSectionHoldsTodayAndTheThreeLists) {
  // The flag decides whether "today" is there; the other three lists come either way.
  const Section with = P::makeBaseProjects(true);
  EXPECT_EQ(with.id, "baseProjects");
  EXPECT_EQ(with.kind, Kind::baseProjects);
  EXPECT_TRUE(with.isExpanded);
  EXPECT_THAT(shape({with}), ElementsAre("baseProjects:today,inbox,completed,deleted"));
  const Project today = with.projects.front();
  EXPECT_EQ(today.areaID, "baseProjects");
  EXPECT_TRUE(today.baseProject);
  EXPECT_EQ(today.icon, "star.fill");
  EXPECT_EQ(today.title, "Today");
  EXPECT_THAT(shape({P::makeBaseProjects(false)}), ElementsAre("baseProjects:inbox,completed,deleted"));
}

TEST_F(BoardModel, SectionsFollowTheStoredIndexesStably) {
  struct Row {
    const char* name;
    std::vector<Area> areas;
    std::vector<Project> projects;
    std::vector<std::string> expected;
  };
  // The no-area section comes first even when empty. B and C share index 2 and keep their given
  // order behind A with 1. In the same way p2 and p3, both 1, follow p1 with 0, and n1 stays ahead
  // of n0. "lost" names area Z, which is not among the areas, so it gets no place.
  const Row rows[] = {
      {"nothing at all", {}, {}, {"noArea:"}},
      {"a stored no-area area gets no section", {makeArea("noArea", 0)}, {}, {"noArea:"}},
      {"areas by index, equal ones in given order",
       {makeArea("B", 2), makeArea("A", 1), makeArea("C", 2)},
       {},
       {"noArea:", "A:", "B:", "C:"}},
      {"projects by index, equal ones in given order",
       {makeArea("A", 1)},
       {makeProject("p2", "A", 1), makeProject("p1", "A", 0), makeProject("p3", "A", 1), makeProject("n1", "noArea", 4),
        makeProject("n0", "noArea", 4)},
       {"noArea:n1,n0", "A:p1,p2,p3"}},
      {"completed, built-in and orphaned projects appear nowhere",
       {makeArea("A", 1)},
       {completed("c", "A"), Project::makeBaseProject("inbox"), makeProject("lost", "Z"), makeProject("kept", "A")},
       {"noArea:", "A:kept"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shape(P::buildBoardSections(Platform::IdentifiedArray<Area>(row.areas),
                                          Platform::IdentifiedArray<Project>(row.projects))),
              row.expected);
  }
  // Section 0 is the no-area one, so the single area stands at position 1.
  const auto sections = P::buildBoardSections(Platform::IdentifiedArray<Area>(std::vector{makeArea("A", 1)}), {});
  EXPECT_EQ(sections[1].title, "Area A");
  EXPECT_EQ(sections[1].icon, "tray");
  EXPECT_EQ(sections[1].kind, Kind::area);
}

TEST_F(BoardModel, TheHostGetsTheEmptyStateOnlyWithoutAreasAndActiveProjects) {
  struct Row {
    const char* name;
    std::vector<Area> areas;
    std::vector<Project> projects;
    std::vector<std::string> expected;
  };
  // Neither a stored "noArea" area nor a completed project counts as content, so both leave the
  // empty state in place of the no-area section. One real area is enough to bring the ordinary
  // sections back, even without projects.
  const Row rows[] = {
      {"a new user", {}, {}, {"baseProjects:today,inbox,completed,deleted", "emptyState:"}},
      {"only completed projects and the built-in area", {makeArea("noArea", 0)}, {completed("c", "noArea")},
       {"baseProjects:today,inbox,completed,deleted", "emptyState:"}},
      {"one active project", {}, {makeProject("p")}, {"baseProjects:today,inbox,completed,deleted", "noArea:p"}},
      {"one empty area", {makeArea("A")}, {}, {"baseProjects:today,inbox,completed,deleted", "noArea:", "A:"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shape(P::boardSections(Platform::IdentifiedArray<Area>(row.areas),
                                     Platform::IdentifiedArray<Project>(row.projects))),
              row.expected);
  }
}

TEST_F(BoardModel, SectionsAreEqualOnlyFieldByFieldWithProjectsInOrder) {
  const Section a{.id = "A", .title = "Home", .icon = "house", .isExpanded = true, .kind = Kind::area,
                  .projects = {makeProject("p1"), makeProject("p2")}};
  struct Row {
    const char* name;
    std::function<void(Section&)> change;
  };
  const Row rows[] = {
      {"projects in another order", [](Section& s) { std::swap(s.projects[0], s.projects[1]); }},
      {"collapsed", [](Section& s) { s.isExpanded = false; }},
      {"renamed", [](Section& s) { s.title = "Work"; }},
      {"another icon", [](Section& s) { s.icon = "globe"; }},
      {"another kind", [](Section& s) { s.kind = Kind::noArea; }},
      {"a project changed", [](Section& s) { s.projects[1].title = "x"; }},
  };
  // Without this check, a comparison that always reports a difference would pass every row below.
  EXPECT_EQ(a, Section(a));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each row keeps the difference to the one field that row changes.
    Section b = a;
    row.change(b);
    EXPECT_NE(a, b);
  }
}

TEST_F(BoardModel, PlacementsNumberTheCardsOfEachPlaceFromZero) {
  const std::vector<Section> sections{
      P::makeBaseProjects(true),
      {.id = "noArea", .kind = Kind::noArea, .projects = {makeProject("a"), makeProject("b")}},
      {.id = "X", .kind = Kind::area, .projects = {makeProject("c")}},
      {.id = "Y", .isExpanded = false, .kind = Kind::area},
      {.id = "emptyState", .kind = Kind::emptyState}};
  using Pl = P::ProjectPlacement;
  // Numbering restarts in each section: a and b get 0 and 1, c gets 0 again. The built-in projects
  // get no placement, though their section has cards, and the sections without projects add
  // nothing.
  EXPECT_THAT(P::placements(sections), ElementsAre(Pl{"a", "noArea", 0}, Pl{"b", "noArea", 1}, Pl{"c", "X", 0}));
}

TEST_F(BoardModel, PersistingWritesOnlyWhatMovedAndSkipsDeletedProjects) {
  seedArea(makeArea("X"));
  seedProject(makeProject("a", "noArea", 0));
  seedProject(makeProject("b", "noArea", 1));
  seedProject(makeProject("c", "X", 0));
  const auto data = DataManager::live();
  const auto board = P::buildBoardSections(Platform::Shared(SharedKeys::allAreas).value(),
                                           Platform::Shared(SharedKeys::allProjects).value());
  log->take();

  // Unchanged: nothing is written.
  await(P::persistProjectOrder(board, data));
  // The seeded indexes already equal the positions on the board, so no project differs from its
  // placement.
  EXPECT_TRUE(saves().empty());

  // b moves to the top of X; a project that went meanwhile is skipped.
  auto moved = board;
  // Copied before the erase, which would destroy the original. The copy still says "noArea"; its
  // new area follows from the section it is put in.
  Project b = moved[0].projects[1];
  moved[0].projects.erase(moved[0].projects.begin() + 1);
  moved[1].projects.insert(moved[1].projects.begin(), b);
  moved[1].projects.push_back(makeProject("gone", "X", 7));
  await(P::persistProjectOrder(moved, data));
  // b now stands at X 0 and c is pushed from X 0 to X 1, so both are saved, in board order. a is
  // still at noArea 0 and is left alone.
  EXPECT_THAT(saves(), ElementsAre("projectFetch b", "projectFetch c"));
  EXPECT_EQ(await(db->fetchProject("b"))->areaID, "X");
  EXPECT_EQ(await(db->fetchProject("c"))->index, 1);
  // Being on the board does not create a project that the store lacks.
  EXPECT_FALSE(await(db->fetchProject("gone")));
  // The shared list must follow the move as well as the database.
  EXPECT_EQ(Platform::Shared(SharedKeys::allProjects).value().find("b")->areaID, "X");
}

TEST_F(BoardModel, AMoveIntoAFullAreaWritesNothingAtAll) {
  seedArea(makeArea("X"));
  // Fifty projects fill X, so a single further one breaks the limit.
  for (int i = 0; i < 50; ++i) seedProject(makeProject("x" + std::to_string(i), "X", i));
  // Indexes 5 and 9 differ from the positions 0 and 1, so b at the top would be a real change,
  // from 9 to 0.
  seedProject(makeProject("a", "noArea", 5));
  seedProject(makeProject("b", "noArea", 9));
  auto board = P::buildBoardSections(Platform::Shared(SharedKeys::allAreas).value(),
                                     Platform::Shared(SharedKeys::allProjects).value());
  log->take();
  // b would go to the top of the no-area section (an index change) and a into the full area.
  std::swap(board[0].projects[0], board[0].projects[1]);
  // After the swap a is last, so it is copied here and then popped.
  Project a = board[0].projects[1];
  board[0].projects.pop_back();
  board[1].projects.push_back(a);
  EXPECT_THROW(await(P::persistProjectOrder(board, DataManager::live())), WorkspaceLimitError);
  // b comes before the full area on the board, so saving card by card would already have written
  // it. An empty list shows that the limit is checked before the first save.
  EXPECT_TRUE(saves().empty());
  EXPECT_EQ(await(db->fetchProject("b"))->index, 9);
}

}  // namespace
}  // namespace Vorna::Testing
