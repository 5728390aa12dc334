/*
 * Exercises the Today page's task pane around its project selector: opening the board, picking a
 * card, editing and creating projects and areas, and following the desktop's colour scheme. The
 * fixture puts recording databases into the process defaults and shows the pane in a window over a
 * fresh store. Shared keys join the parts: tests seed areas, projects and selections there, click
 * real widgets, and read the outcome from the keys and from the pane's selection. Work is queued
 * on the loop, so settling comes between an input and the checks that depend on it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>
#include <optional>

#include "app/Sources/AllProjects/AppKit/MacAllProjectsAreaHeaderView.hpp"
#include "app/Sources/AllProjects/AppKit/MacProjectsSelectorBoardController.hpp"
#include "app/Sources/AllProjects/AppKit/SelectorHostingItem.hpp"
#include "app/Sources/AllProjects/MacAllProjectsCreationSelectorContent.hpp"
#include "app/Sources/AllProjects/ProjectCardView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Projects/ProjectView.hpp"
#include "app/Sources/Today/MacTodayTaskPaneView.hpp"
#include "app/Sources/Today/TaskNotificationRebuild.hpp"
#include "app/Sources/Today/TodayPaneRules.hpp"
#include "app/Sources/Today/TodayProjectSelectorView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "app/Tests/Today/TodayFixture.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna::Testing {
namespace {

namespace UT = Platform::UI::Testing;
using Kind = TodayPaneSelection::Kind;
using ZelCore::Appearance;
using namespace std::chrono_literals;

// Stores that keep what they are given in the shared collection, as the real ones do, or refuse.
struct RecordingProjects final : ProjectDatabase {
  // Held through a pointer because addProject is const and could not change a plain member.
  std::shared_ptr<std::vector<ZelCore::Project>> added = std::make_shared<std::vector<ZelCore::Project>>();
  // Tests switch this while the pane is using the store; the call reads it anew each time.
  std::shared_ptr<bool> refuses = std::make_shared<bool>(false);
  Platform::Async<void> addProject(ZelCore::Project project) const override {
    // Thrown before anything is recorded or shared, so a refused call leaves no trace in either
    // place.
    if (*refuses) throw std::runtime_error("the store is read-only");
    added->push_back(project);
    // Comes last because it moves the project away; the record above needs its copy first. The
    // board reads this collection, so without the upsert a stored project would not turn up on it.
    Platform::Shared(SharedKeys::allProjects).upsert(std::move(project));
    co_return;
  }
};
// The area counterpart, with the same order of steps: refuse, record, then publish to the shared
// collection.
struct RecordingAreas final : AreaDatabase {
  std::shared_ptr<std::vector<ZelCore::Area>> added = std::make_shared<std::vector<ZelCore::Area>>();
  std::shared_ptr<bool> refuses = std::make_shared<bool>(false);
  Platform::Async<void> addArea(ZelCore::Area area) const override {
    if (*refuses) throw std::runtime_error("the store is read-only");
    added->push_back(area);
    Platform::Shared(SharedKeys::allAreas).upsert(std::move(area));
    co_return;
  }
};

// The pane in a window painted in the page's background, as the Today page shows it.
struct PaneStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      // The colour is looked up on every paint, so the ground follows when the appearance changes.
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  // Owned by the window as its child; the stage only points to it.
  MacTodayTaskPaneView* pane = nullptr;
  // Without an appearance the window follows the desktop's scheme.
  PaneStage(Platform::Store<TodayFeature> store, QSize size, std::optional<Appearance> appearance = Appearance::light) {
    // Set before the pane is created, so the pane is built in a window that already has its
    // appearance.
    if (appearance) Theme::setAppearance(window, *appearance);
    auto* layout = new QVBoxLayout(&window);  // owned by the window
    // Lets the pane fill the window to its edges, without the layout's default margins.
    layout->setContentsMargins(0, 0, 0, 0);
    pane = new MacTodayTaskPaneView({.store = std::move(store)}, &window);
    layout->addWidget(pane);
    harness().show(window, size);
  }
};

// Common ground for the selector tests. Workspace data may be seeded before or after show, but the
// databases are fixed in the constructor, ahead of the first pane.
struct TodayPaneSelectorTest : TaskEditorTest {
  std::shared_ptr<RecordingProjects> projects = std::make_shared<RecordingProjects>();
  std::shared_ptr<RecordingAreas> areas = std::make_shared<RecordingAreas>();
  // Held by pointer so that a test can drop the window or replace it halfway.
  std::unique_ptr<PaneStage> stage;

  TodayPaneSelectorTest() {
    // The tests compare visible texts such as "Create" and "Edit Project", so the strings have to
    // be loaded before a pane is shown.
    loadEnglishStrings();
    // The pane's store is made without dependencies of its own, so the replacements go into the
    // process defaults, on top of what is already there.
    auto values = Platform::DependencyValues::processDefault();
    values.set<AppleCalendarControlKey>(std::make_shared<AppleCalendarControl>(false));
    values.set<TaskNotificationRebuildKey>(std::make_shared<TaskNotificationRebuild>());
    // Just the project and area databases are replaced; the remaining members stay as live()
    // supplies them.
    DataManager stores = DataManager::live();
    stores.projectDB = projects;
    stores.areaDB = areas;
    values.set<DataManagerKey>(stores);
    Platform::DependencyValues::setProcessDefault(values);
  }
  // The window goes first, while the loop still exists; running the loop afterwards finishes what
  // its removal has queued.
  ~TodayPaneSelectorTest() override {
    stage.reset();
    loop.runUntilIdle();
  }

  // Areas A (index 1, "Errands") and B (index 2, "Work"), project P in A, Q without an area.
  static void seedWorkspace() {
    // The index gives the area its place on the board, and a new area is numbered after the
    // highest one.
    ZelCore::Area errands = makeArea("A", 1);
    errands.title = "Errands";
    ZelCore::Area work = makeArea("B", 2);
    work.title = "Work";
    Platform::Shared(SharedKeys::allAreas).set(Platform::IdentifiedArray<ZelCore::Area>({errands, work}));
    Platform::Shared(SharedKeys::allProjects)
        .set(Platform::IdentifiedArray<ZelCore::Project>({makeProject("P", "A"), makeProject("Q", "noArea")}));
  }
  // The new stage is complete before the assignment deletes an earlier one, so both exist for a
  // moment. References taken from the earlier pane are invalid afterwards.
  MacTodayTaskPaneView& show(QSize size = {600, 800}, std::optional<Appearance> appearance = Appearance::light) {
    stage = std::make_unique<PaneStage>(Platform::makeStore<TodayFeature>(TodayFeature::State{}), size, appearance);
    settle();
    return *stage->pane;
  }
  // Needs a stage, so show has to come first.
  MacTodayTaskPaneView& pane() const { return *stage->pane; }
  // The loop runs first because the stores update there; the views can then lay out the new state.
  void settle() {
    loop.runUntilIdle();
    harness().settle();
  }
  // One button opens and closes the board, so calling this twice leads back to the list shown
  // before.
  void toggleSelector() {
    UT::click(pane().titleButton());
    settle();
  }
  // Null while the pane shows a list instead of the board, which tests use to tell that the
  // selector is closed.
  TodayProjectSelectorView* selector() const { return dynamic_cast<TodayProjectSelectorView*>(pane().content()); }
  // Valid only while the selector is open.
  MacProjectsSelectorBoardController& board() const { return selector()->board(); }
  // In the order of the board, which the tests compare as well.
  std::vector<std::string> sectionIDs() const {
    std::vector<std::string> ids;
    for (const auto& section : board().state().sections()) ids.push_back(section.id);
    return ids;
  }
  // Looked up afresh on each call, because positions shift when areas appear. An unknown id gives
  // the number of sections, one past the last.
  int section(const std::string& id) const {
    const auto ids = sectionIDs();
    return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  }
  // The item counts from 0 within its section, so the first card of the built-in lists is Today.
  SelectorHostingItem& card(const std::string& sectionID, int item) const {
    auto* cell = board().itemView(section(sectionID), item);
    EXPECT_NE(cell, nullptr);
    return *cell;
  }
  // The Create button's panel, opened.
  MacAllProjectsCreationSelectorContent& openCreationPanel() {
    UT::click(pane().createButton().button());
    settle();
    // A selected button is the sign that its panel is open; the panel's content is then searched
    // by type.
    EXPECT_TRUE(pane().createButton().isSelected());
    auto* panel = pane().createButton().panelContent()->findChild<MacAllProjectsCreationSelectorContent*>();
    EXPECT_NE(panel, nullptr);
    return *panel;
  }
  // A task, two events and a draft event selected, as the planner leaves them.
  static void selectOthers() {
    Platform::Shared(SharedKeys::selectedTask).set(std::optional<std::string>("T1"));
    Platform::Shared(SharedKeys::selectedEvents).set({"E1", "E2"});
    Platform::Shared(SharedKeys::draftEvent).set(std::optional<ZelCore::Event>(ZelCore::Event{}));
  }
};

TEST_F(TodayPaneSelectorTest, TheSelectorShowsTheBoardAndMarksWhatItWasOpenedOver) {
  // Only the built-in area and a completed project: the built-in lists and the empty state.
  Platform::Shared(SharedKeys::allAreas).set(Platform::IdentifiedArray<ZelCore::Area>({makeArea("noArea", 0)}));
  ZelCore::Project done = makeProject("done", "noArea");
  // A completed project does not count as content, so the board still shows its empty state.
  done.isCompleted = true;
  Platform::Shared(SharedKeys::allProjects).set(Platform::IdentifiedArray<ZelCore::Project>({done}));
  show();
  EXPECT_FALSE(pane().showsCreateButton());
  toggleSelector();
  ASSERT_NE(selector(), nullptr);
  // The selection remembers what the board was opened over; closing returns there.
  EXPECT_EQ(pane().selection(), TodayPaneSelection::selector(TodayPaneSelection::PreviousSelection::today()));
  EXPECT_TRUE(pane().showsCreateButton());
  EXPECT_TRUE(pane().createButton().isVisible());
  EXPECT_FALSE(pane().showsEditButton());
  EXPECT_TRUE(pane().titleButton().props().isSelected);
  EXPECT_THAT(sectionIDs(), testing::ElementsAre("baseProjects", "emptyState"));
  // No page was chosen, so the card of the list underneath, Today, is the marked one.
  EXPECT_EQ(board().state().selectedProjectID(), "today");
  EXPECT_EQ(card("baseProjects", 0).contentAs<ProjectCardView>()->props().project.id, "today");
  // The board is laid out for exactly the space below the header.
  EXPECT_EQ(board().geometry(), selector()->rect());
  EXPECT_EQ(selector()->width(), pane().width());
  // The layout must use the width that is really there, otherwise cards would wrap for another
  // size than the visible one.
  EXPECT_DOUBLE_EQ(board().layoutWidth(), selector()->width());

  // An area of the user's own, even without projects, ends the empty state while the board is open.
  Platform::Shared(SharedKeys::allAreas).upsert(makeArea("A", 1));
  settle();
  EXPECT_THAT(sectionIDs(), testing::ElementsAre("baseProjects", "noArea", "A"));

  // Over a project page, that project's card is the selected one; the title button closes it back.
  toggleSelector();
  EXPECT_EQ(pane().selection(), TodayPaneSelection::today());
  Platform::Shared(SharedKeys::allProjects).upsert(makeProject("P", "A"));
  // Writing the page from outside moves the pane to that project without a click.
  Platform::Shared(SharedKeys::selectedPage).set(Panel::project("P"));
  settle();
  toggleSelector();
  EXPECT_EQ(board().state().selectedProjectID(), "P");
  EXPECT_FALSE(pane().showsEditButton());
  toggleSelector();
  // Back to P and not to Today: the earlier selection is restored, and the buttons change places
  // with it.
  EXPECT_EQ(pane().selection(), TodayPaneSelection::project("P"));
  EXPECT_FALSE(pane().showsCreateButton());
  EXPECT_TRUE(pane().showsEditButton());
}

TEST_F(TodayPaneSelectorTest, PickingACardShowsItsListAndWritesThePage) {
  seedWorkspace();
  show();
  Platform::Shared page(SharedKeys::selectedPage);
  struct Row {
    const char* section;
    int item;
    TodayPaneSelection shown;
    // What is written to the shared page key, as opposed to what the pane itself shows.
    Panel page;
    const char* title;
  };
  // The passes build on each other: each opens the board over the list picked before. Today comes
  // third, so it is reached from a project page, and Q comes last, which leaves a project list for
  // the check after the loop.
  for (const Row& row : std::vector<Row>{{"baseProjects", 1, TodayPaneSelection::project("inbox"), Panel::project("inbox"), "Inbox"},
                                         {"A", 0, TodayPaneSelection::project("P"), Panel::project("P"), "Project P"},
                                         {"baseProjects", 0, TodayPaneSelection::today(), Panel(Panel::Kind::today), "Today"},
                                         {"noArea", 0, TodayPaneSelection::project("Q"), Panel::project("Q"), "Project Q"}}) {
    SCOPED_TRACE(row.title);
    // Picking a card closes the board, so every pass has to open it again.
    toggleSelector();
    UT::click(card(row.section, row.item));
    settle();
    EXPECT_EQ(pane().selection(), row.shown);
    EXPECT_EQ(page.value(), row.page);
    EXPECT_EQ(pane().shownTitle(), row.title);
    EXPECT_EQ(selector(), nullptr);
    EXPECT_FALSE(pane().createButton().isVisible());
  }
  EXPECT_NE(dynamic_cast<ProjectView*>(pane().content()), nullptr);
}

TEST_F(TodayPaneSelectorTest, EditingAnAreaOrAProjectHandsItToTheTray) {
  seedWorkspace();
  show();
  toggleSelector();
  selectOthers();
  // Seeded so that the project can be seen to give way when the area is selected.
  Platform::Shared(SharedKeys::selectedProject).set(std::optional<std::string>("Q"));
  auto* header = board().headerView(section("A"));
  ASSERT_NE(header, nullptr);
  UT::click(header->editButton());
  settle();
  // The area is now the only thing selected: project, task, events and draft have all been cleared
  // for the editor.
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedArea).value(), "A");
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), std::nullopt);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
  EXPECT_TRUE(Platform::Shared(SharedKeys::selectedEvents).value().empty());
  EXPECT_EQ(Platform::Shared(SharedKeys::draftEvent).value(), std::nullopt);
  EXPECT_EQ(pane().selection().kind, Kind::selector);  // the board stays open under the editor

  // An area the workspace does not hold (removed meanwhile) changes nothing.
  selectOthers();
  // Called directly, since a missing area has no header to click. The selection made just before
  // must survive, which shows that the area is looked up before anything is cleared.
  pane().editArea("gone");
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedArea).value(), "A");
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), "T1");
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value().size(), 2u);

  // Edit Project over a project page: the area gives way, the task selection stays.
  toggleSelector();
  // The board was closed just above; the page key then brings up the project whose button is
  // tested.
  Platform::Shared(SharedKeys::selectedPage).set(Panel::project("P"));
  settle();
  ASSERT_TRUE(pane().editButton().isVisible());
  EXPECT_EQ(pane().editButton().accessibleName(), "Edit Project");
  UT::click(pane().editButton());
  settle();
  // Unlike editing an area from the board, this replaces the selected area and leaves task and
  // events alone.
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), "P");
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedArea).value(), std::nullopt);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), "T1");
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value().size(), 2u);
}

TEST_F(TodayPaneSelectorTest, NewProjectStoresAnUntitledProjectThenSelectsAndShowsIt) {
  seedWorkspace();
  show();
  toggleSelector();
  EXPECT_EQ(pane().createButton().button().accessibleName(), "Create");
  selectOthers();
  // One thing of each other kind is selected beforehand, so that every clearing below has
  // something to clear.
  Platform::Shared(SharedKeys::selectedArea).set(std::optional<std::string>("A"));
  UT::click(openCreationPanel().projectRow());
  settle();
  // The panel closes without a second click on the Create button.
  EXPECT_FALSE(pane().createButton().isSelected());  // the row closed the panel
  ASSERT_EQ(projects->added->size(), 1u);
  const ZelCore::Project made = projects->added->front();
  // The rule fills in everything but the id, so the made id is fed back in to compare the whole
  // project.
  EXPECT_EQ(made, TodayPaneRules::newProject(made.id));
  EXPECT_EQ(made.id, "00000000-0000-0000-0000-000000000000");  // the test's first UUID, upper-case form
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), made.id);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedArea).value(), std::nullopt);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
  EXPECT_TRUE(Platform::Shared(SharedKeys::selectedEvents).value().empty());
  EXPECT_EQ(Platform::Shared(SharedKeys::draftEvent).value(), std::nullopt);
  // A new project leaves the board and opens its own page; a new area, tested next, keeps the
  // board open.
  EXPECT_EQ(pane().selection(), TodayPaneSelection::project(made.id));
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), Panel::project(made.id));
  EXPECT_NE(dynamic_cast<ProjectView*>(pane().content()), nullptr);
  EXPECT_TRUE(pane().showsEditButton());
  EXPECT_TRUE(areas->added->empty());
}

TEST_F(TodayPaneSelectorTest, NewAreaStoresItAfterTheLastAreaAndOpensItsEditorOverTheBoard) {
  seedWorkspace();
  // Leaves a gap in the numbering: three areas with the indices 1, 2 and 7.
  Platform::Shared(SharedKeys::allAreas).upsert(makeArea("C", 7));
  show();
  toggleSelector();
  selectOthers();
  Platform::Shared(SharedKeys::selectedProject).set(std::optional<std::string>("P"));
  UT::click(openCreationPanel().areaRow());
  settle();
  ASSERT_EQ(areas->added->size(), 1u);
  const ZelCore::Area made = areas->added->front();
  // One more than the highest index, 7 + 1; the number of areas, 3, plays no part.
  EXPECT_EQ(made.index, 8);
  // Handing over C alone gives the same area, so the smaller indices do not matter.
  EXPECT_EQ(made, TodayPaneRules::newArea(made.id, Platform::IdentifiedArray<ZelCore::Area>({makeArea("C", 7)})));
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedArea).value(), made.id);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), std::nullopt);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
  EXPECT_TRUE(Platform::Shared(SharedKeys::selectedEvents).value().empty());
  EXPECT_EQ(pane().selection().kind, Kind::selector);
  // The board, still open, shows the new area last.
  EXPECT_EQ(sectionIDs().back(), made.id);
  EXPECT_TRUE(projects->added->empty());
}

TEST_F(TodayPaneSelectorTest, ARefusedCreationShowsItsWarningAndLeavesEverythingAsItWas) {
  struct Row {
    const char* name;
    // Chooses the row of the panel to click, and with it the database that refuses.
    bool project;
    const char* warning;
  };
  for (const Row& row : std::vector<Row>{{"project", true, "Error creating project"}, {"area", false, "Error creating area"}}) {
    SCOPED_TRACE(row.name);
    // Replaces both collections outright, so the second pass starts from the same two areas and
    // two projects.
    seedWorkspace();
    show();
    toggleSelector();
    *projects->refuses = true;
    *areas->refuses = true;
    selectOthers();
    // A project and no area: a creation that cleared or replaced the selection despite the refusal
    // would change one of the two.
    Platform::Shared(SharedKeys::selectedProject).set(std::optional<std::string>("Q"));
    Platform::Shared(SharedKeys::selectedArea).set(std::nullopt);
    // Read just before the click and compared afterwards, so the test need not know which page is
    // the default.
    const Panel pageBefore = Platform::Shared(SharedKeys::selectedPage).value();
    auto& panel = openCreationPanel();
    UT::click(row.project ? panel.projectRow() : panel.areaRow());
    settle();
    const auto warning = Platform::Shared(SharedKeys::warning).value();
    // Stops the test if no warning appeared, as the next lines dereference it.
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(warning->title, row.warning);
    EXPECT_EQ(warning->type, WarningType::error);
    EXPECT_EQ(pane().selection().kind, Kind::selector);
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), pageBefore);
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), "Q");
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedArea).value(), std::nullopt);
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), "T1");
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value().size(), 2u);
    EXPECT_TRUE(Platform::Shared(SharedKeys::draftEvent).value().has_value());
    // Still the two seeded projects; the next line says the same of the areas.
    EXPECT_EQ(Platform::Shared(SharedKeys::allProjects).value().size(), 2u);
    EXPECT_EQ(Platform::Shared(SharedKeys::allAreas).value().size(), 2u);
    // The banner's time runs on the test clock, and the loop then carries out the clearing.
    clock->advance(3s);
    loop.runUntilIdle();
    EXPECT_FALSE(Platform::Shared(SharedKeys::warning).value().has_value());
    // Taken down while the databases still refuse, so the next pass starts with a new pane.
    stage.reset();
    *projects->refuses = false;
    *areas->refuses = false;
  }
}

// The page title ("Today" or the list's name) takes its colours when it is drawn: after a live
// switch of the desktop's scheme it looks as one made in the new scheme.
TEST_F(TodayPaneSelectorTest, TheTitleFollowsALiveSchemeSwitch) {
  // Feeds the change in at the point where the desktop's settings arrive, then lets the views
  // react, as in a running session.
  const auto announce = [this](unsigned scheme) {
    Platform::UI::DesktopSettings::shared().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(scheme));
    settle();
  };
  // Settles before grabbing, so a repaint still waiting cannot leave the old colours in the
  // picture.
  const auto title = [this] {
    settle();
    return pane().titleButton().grab().toImage();
  };
  // Without an appearance of its own the window takes the desktop's scheme; a fixed one would
  // ignore the switch.
  const auto showFollowingTheDesktop = [this] { show({600, 800}, std::nullopt); };
  announce(2);  // light
  showFollowingTheDesktop();
  const QImage light = title();
  announce(1);  // dark
  const QImage switched = title();
  // Builds a second pane that has known nothing but the dark scheme, as the reference for the
  // switched one.
  showFollowingTheDesktop();
  EXPECT_EQ(switched, title());
  // Guards the comparison above, which would also hold if neither title had changed its colours.
  EXPECT_NE(switched, light);
  // The settings object is shared by the process; 0 is the freedesktop value for no preference.
  announce(0);
}

TEST_F(TodayPaneSelectorTest, SnapshotsOfTheSelectorAndTheCreationPanelInLightAndDark) {
  // A value already present, from the caller or from an earlier test in this process, is kept.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/today").toLocal8Bit());
  }
  // Built around the test's fixed time, so the pictures do not depend on the day they are made.
  const TodayFixture fixture = TodayFixture::make(now, berlin());
  Platform::Shared(SharedKeys::allAreas).set(fixture.areas);
  Platform::Shared(SharedKeys::allProjects).set(fixture.projects);
  Platform::Shared(SharedKeys::allTasks).set(fixture.tasks);
  for (const auto& [appearance, look] : {std::pair{Appearance::light, "light"}, std::pair{Appearance::dark, "dark"}}) {
    SCOPED_TRACE(look);
    // Opens the board over a project page, so the picture has a marked card.
    Platform::Shared(SharedKeys::selectedPage).set(Panel::project("launch"));
    show({600, 900}, appearance);
    toggleSelector();
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage->window, std::string("today-selector-open-") + look)));
    // The board stays open beneath the panel, so the second picture shows both.
    openCreationPanel();
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage->window, std::string("today-selector-create-") + look)));
    // Removes this window and settles before the next appearance is shown, so the two looks never
    // share the screen.
    stage.reset();
    settle();
  }
}

}  // namespace
}  // namespace Vorna::Testing
