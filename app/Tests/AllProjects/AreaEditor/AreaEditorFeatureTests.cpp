/*
 * Checks the area editor's logic without a view, by sending actions to a test store and stating
 * the state change each one should make. Saves and deletions run when the test loop is driven, and
 * their results are then read from the database, the shared collections, the call log, the error
 * log and the shared warning. An area has to be seeded before a save can reach it, because the
 * editor's state is built from a separate copy.
 */
#include <gmock/gmock.h>

#include "app/Sources/AllProjects/AreaEditor/AreaEditorFeature.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Tests/AllProjects/AllProjectsTestSupport.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna::Testing {
namespace {

using F = AreaEditorFeature;
using State = F::State;
using testing::ElementsAre;

struct AreaEditor : AllProjectsTest {
  Platform::LogRecorder logs;

  // The store starts from its own copy of the area. Nothing here puts that area into the database,
  // which is what lets a test edit an area that is not stored.
  Platform::TestStore<F> editor(const ZelCore::Area& area) {
    return testStore<F>(State(area), [this](Platform::DependencyValues& deps) { install(deps); });
  }
  std::optional<Warning> warning() const { return Platform::Shared(SharedKeys::warning).value(); }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    // Filtered by log category, so messages logged under other categories do not count as editor
    // errors.
    for (const auto& entry : logs.entries("AreaEditorFeature")) out.push_back(entry.message);
    return out;
  }
};

TEST_F(AreaEditor, ANewStateHoldsTheAreaTheCatalogueAndNoFlags) {
  const State state(makeArea("A1"));
  EXPECT_EQ(state.id, "A1");
  EXPECT_EQ(state.area, makeArea("A1"));
  ASSERT_EQ(state.availableIcons.size(), 69u);
  EXPECT_EQ(state.availableIcons.front(), "heart.fill");
  EXPECT_EQ(state.availableIcons.back(), "volleyball.fill");
  EXPECT_EQ(state.focusedField, std::nullopt);
  EXPECT_EQ(state.highlightedColor, std::nullopt);
  EXPECT_EQ(state.highlightedIcon, std::nullopt);
  EXPECT_FALSE(state.isHoveringDelete || state.isHoveringTitle || state.showColorPicker ||
               state.showDeleteConfirmation || state.showIconPicker);
}

TEST_F(AreaEditor, FlagActionsChangeOnlyTheirFieldsAndStartNothing) {
  auto store = editor(makeArea("A1"));
  store.send(F::SetFocusedField{FieldType::title}, [](State& s) { s.focusedField = FieldType::title; });
  store.send(F::TitleFieldHovered{true}, [](State& s) { s.isHoveringTitle = true; });
  store.send(F::IconButtonTapped{}, [](State& s) {
    s.focusedField.reset();
    s.showIconPicker = true;
  });
  // The colour button neither closes the icon picker nor toggles.
  store.send(F::ColorButtonTapped{}, [](State& s) { s.showColorPicker = true; });
  // A send without a change function expects the state to stay as it is, so this second tap shows
  // that the picker remains open.
  store.send(F::ColorButtonTapped{});
  store.send(F::ClosePickers{}, [](State& s) {
    s.showColorPicker = false;
    s.showIconPicker = false;
  });
  store.send(F::Binding::set<&State::highlightedIcon>(std::optional<std::string>("star.fill")),
             [](State& s) { s.highlightedIcon = "star.fill"; });
  store.send(F::Binding::set<&State::isHoveringDelete>(true), [](State& s) { s.isHoveringDelete = true; });
  store.send(F::DeleteButtonTapped{}, [](State& s) { s.showDeleteConfirmation = true; });
  store.send(F::DeleteButtonTapped{});
  // The focus was already cleared by the icon button, so clearing it again changes nothing.
  store.send(F::SetFocusedField{std::nullopt});
  // An empty log shows that none of these actions started an upload, including the delete button,
  // which only asks for confirmation.
  EXPECT_TRUE(log->take().empty());
}

TEST_F(AreaEditor, EverySaveWritesOnlyItsFieldInActionOrder) {
  seedArea(makeArea("A1", 1, "Home"));
  auto store = editor(makeArea("A1", 1, "Home"));
  // Three typed characters start three saves; there is no debounce.
  for (const std::string title : {"W", "Wo", "Wor"}) {
    // The binding has already put the new title into the state, so the update action that follows
    // starts the save and changes nothing more.
    store.send(F::Binding::set<&State::area, &ZelCore::Area::title>(title), [&](State& s) { s.area.title = title; });
    store.send(F::UpdateAreaTitle{title});
  }
  store.send(F::IconTapped{"star.fill"}, [](State& s) { s.area.icon = "star.fill"; });
  store.send(F::ColorTapped{"00FF00"}, [](State& s) { s.area.color = "00FF00"; });
  store.runUntilIdle();
  // Three title saves, one icon save and one colour save make five uploads. The entries carry just
  // id and index, so the values are checked on the stored area below.
  EXPECT_THAT(log->take(), ElementsAre("areaUpload A1#1", "areaUpload A1#1", "areaUpload A1#1", "areaUpload A1#1",
                                       "areaUpload A1#1"));
  const auto stored = storedArea("A1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->title, "Wor");
  EXPECT_EQ(stored->icon, "star.fill");
  EXPECT_EQ(stored->color, "00FF00");
  // A save must update the shared collection as well as the database; otherwise lists that read
  // the collection would show the old area.
  EXPECT_EQ(*Platform::Shared(SharedKeys::allAreas).value().find("A1"), *stored);

  // A change made elsewhere stays: the icon save does not write the editor's older title back.
  ZelCore::Area renamed = *stored;
  renamed.title = "Work";
  // This changes the stored title to "Work" while the editor's state still says "Wor". The next
  // save can keep "Work" only if it starts from the stored area and replaces a single field.
  await(db->updateArea(renamed));
  store.send(F::IconTapped{"globe"}, [](State& s) { s.area.icon = "globe"; });
  store.runUntilIdle();
  EXPECT_EQ(storedArea("A1")->title, "Work");
  EXPECT_EQ(storedArea("A1")->icon, "globe");
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(warning(), std::nullopt);
}

TEST_F(AreaEditor, AnAreaDeletedElsewhereEndsTheSaveSilently) {
  // The area is never seeded, so the save finds nothing to update. The editor's state still
  // changes, but no upload, error or warning follows.
  auto store = editor(makeArea("gone"));
  store.send(F::ColorTapped{"123456"}, [](State& s) { s.area.color = "123456"; });
  // No binding came first here, so the action itself has to change the title in the state.
  store.send(F::UpdateAreaTitle{""}, [](State& s) { s.area.title = ""; });
  store.runUntilIdle();
  EXPECT_TRUE(log->take().empty());
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(warning(), std::nullopt);
}

TEST_F(AreaEditor, AFailedSaveIsLoggedAndShownAndKeepsTheEdit) {
  struct Row {
    const char* name;
    F::Action action;
    std::function<void(State&)> expect;
    const char* logLine;
  };
  const Row rows[] = {
      {"title", F::UpdateAreaTitle{"Gym"}, [](State& s) { s.area.title = "Gym"; }, "Error updating area title: <private>"},
      {"icon", F::IconTapped{"atom"}, [](State& s) { s.area.icon = "atom"; }, "Error updating area icon: <private>"},
      {"colour", F::ColorTapped{"ABCDEF"}, [](State& s) { s.area.color = "ABCDEF"; },
       "Error updating area color: <private>"},
  };
  seedArea(makeArea("A1"));
  // Set after seeding. The uploads for this id now throw, while the state change made by the
  // action stays.
  areaCloud->failUploads = {"A1"};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, the messages of earlier rows would still be there and the single-element check
    // below would fail from the second row on.
    logs.clear();
    auto store = editor(makeArea("A1"));
    store.send(row.action, row.expect);
    store.runUntilIdle();
    // The expected line ends in the private marker, not in the thrown text "area upload failed".
    EXPECT_THAT(errors(), ElementsAre(row.logLine));
    ASSERT_TRUE(warning());
    EXPECT_EQ(warning()->title, "Error updating area");
    EXPECT_EQ(warning()->type, WarningType::error);
    EXPECT_EQ(Platform::Shared(SharedKeys::allAreas).value().find("A1")->title, "Area A1");  // not published
    // The warning is cleared by a timer on the test clock. Running it out here gives the next row
    // a start without a warning.
    store.advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(warning(), std::nullopt);
  }
}

TEST_F(AreaEditor, DeletingRemovesTheAreaWithItsProjectsAndLeavesTheState) {
  seedArea(makeArea("A1"));
  seedArea(makeArea("A2", 2));
  seedProject(makeProject("P1", "A1", 0));
  seedProject(makeProject("P2", "A1", 1));
  // P3 belongs to another area and must survive, which shows that the deletion selects projects by
  // their area.
  seedProject(makeProject("P3", "A2", 0));
  auto store = editor(makeArea("A1"));
  // The confirmation flag is neither needed nor cleared.
  store.send(F::DeleteConfirmationButtonTapped{});
  store.runUntilIdle();
  EXPECT_FALSE(storedArea("A1"));
  EXPECT_FALSE(await(db->fetchProject("P1")));
  EXPECT_FALSE(await(db->fetchProject("P2")));
  EXPECT_TRUE(await(db->fetchProject("P3")));
  EXPECT_EQ(Platform::Shared(SharedKeys::allAreas).value().find("A1"), nullptr);
  const auto calls = log->take();
  // One tracking entry for each deleted project: P1 and P2 give two, and P3 gives none.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "track Project Deleted"), 2);
  EXPECT_TRUE(errors().empty());
}

TEST_F(AreaEditor, AFailedDeleteIsLoggedAndShown) {
  seedArea(makeArea("A1"));
  areaCloud->failDeletes = {"A1"};
  auto store = editor(makeArea("A1"));
  store.send(F::DeleteButtonTapped{}, [](State& s) { s.showDeleteConfirmation = true; });
  store.send(F::DeleteConfirmationButtonTapped{});
  store.runUntilIdle();
  EXPECT_THAT(errors(), ElementsAre("Error deleting area: <private>"));
  ASSERT_TRUE(warning());
  EXPECT_EQ(warning()->title, "Error deleting area");
  // Runs out the timer that clears the warning before the test ends.
  store.advance(std::chrono::milliseconds(3000));
}

}  // namespace
}  // namespace Vorna::Testing
