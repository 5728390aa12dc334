/*
 * Puts the project widgets on a Stage, shows them through harness() and checks what they display,
 * which shared keys their clicks and keys change and which actions they send. Some views get a
 * plain store and are checked by their own accessors; where the actions matter, storeOf gives a
 * store on which receiveFromView names each expected action with its state change, in order.
 * Rendering and store effects run separately, so a test settles the harness, or the store's loop
 * and then the harness, before it looks at a result. Snapshots are named after the view and the
 * appearance, so a loop over both() writes one for each.
 */
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "app/Sources/Components/EditorHeader.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Projects/CompletedProjectRowView.hpp"
#include "app/Sources/Projects/ProjectEditor/ProjectEditorView.hpp"
#include "app/Sources/Projects/ProjectEditor/ProjectEmptyStateView.hpp"
#include "app/Sources/Projects/ProjectSection/ProjectSectionTitleView.hpp"
#include "app/Sources/Projects/ProjectView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Projects/ProjectsTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using ZelCore::Appearance;
using ZelCore::Project;

// A view on the appearance's background, as the board and the tray show them.
struct Stage final : QWidget {
  explicit Stage(Appearance appearance) {
    Theme::setAppearance(*this, appearance);
    layout_ = new QVBoxLayout(this);
  }
  // Adding the widget to the layout makes it a child of the stage, which then deletes it. The
  // reference is taken before release() empties the pointer, and is valid for as long as the stage
  // lives.
  template <class W>
  W& hold(std::unique_ptr<W> widget) {
    W& held = *widget;
    layout_->addWidget(widget.release());
    return held;
  }
  void paintEvent(QPaintEvent*) override {
    // Resolves the colour from the appearance stored on this widget by the constructor, so a light
    // and a dark stage can be painted in the same process.
    QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
  }
  QVBoxLayout* layout_;
};

struct ProjectViews : ProjectsTest {
  // The tests compare titles, tooltips and menu entries with English text, so the strings must be
  // loaded before a view is made.
  ProjectViews() { loadEnglishStrings(); }
  static const char* suffix(Appearance a) { return a == Appearance::light ? "light" : "dark"; }
  static std::vector<Appearance> both() { return {Appearance::light, Appearance::dark}; }
};

// --- empty state ----------------------------------------------------------------------------------

TEST_F(ProjectViews, TheEmptyStateIsTheIconEightyWideWithEightyAboveAndBelow) {
  for (const auto appearance : both()) {
    Stage stage(appearance);
    auto& view = stage.hold(std::make_unique<ProjectEmptyStateView>(ProjectEmptyStateView::Props{"house.fill"}));
    harness().show(stage, {400, 320});
    EXPECT_DOUBLE_EQ(view.iconFrame().width(), ProjectEmptyStateView::iconWidth);
    // 160 is the 80 above plus the 80 below. The sum is cut to a whole number because the icon's
    // height can be fractional while a widget's can't.
    EXPECT_EQ(view.height(), static_cast<int>(view.iconFrame().height() + 160));
    EXPECT_NEAR(view.iconFrame().center().x(), view.width() / 2.0, 1);
    // The icon is decoration: nothing of this view is offered to assistive tools.
    EXPECT_TRUE(UI::Testing::accessibleTree(view).empty());
    harness().snapshot(stage, std::string("project-empty-state-") + suffix(appearance));
  }
}

// --- completed rows -------------------------------------------------------------------------------

TEST_F(ProjectViews, ACompletedRowOpensTheCompletedListAndItsButtonSelectsTheProject) {
  Stage stage(Appearance::light);
  auto& row = stage.hold(std::make_unique<CompletedProjectRowView>(
      CompletedProjectRowView::Props{makeProject("P", "Garden", true)}));
  harness().show(stage, {360, 80});
  EXPECT_EQ(row.editButton().accessibleName(), "Edit Project Garden");
  // Clicks 40 pixels from the left at mid-height, on the row itself and not on its button: the
  // page changes and no project gets selected.
  UI::Testing::click(row, QPoint(40, row.height() / 2));
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), Panel::project("completed"));
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), std::nullopt);
  // Puts another page back first, so a button click that also reached the row, and opened the list
  // again, would show in the check of selectedPage.
  Platform::Shared(SharedKeys::selectedPage).set(Panel(Panel::Kind::today));
  UI::Testing::click(row.editButton());
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), "P");
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), Panel(Panel::Kind::today));
  // Reached with Tab; Return opens the list.
  EXPECT_NE(row.focusPolicy() & Qt::TabFocus, 0);
  row.setFocus();
  QTest::keyClick(&row, Qt::Key_Return);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedPage).value(), Panel::project("completed"));
}

TEST_F(ProjectViews, CompletedRowsKeepTheirButtonInPlaceWithLongTitlesAndAnyColour) {
  for (const auto appearance : both()) {
    Stage stage(appearance);
    // At 320 pixels this title can't fit, so the row has to shorten it instead of growing or
    // pushing the button out.
    auto long_ = makeProject("L", "A very long project title that cannot fit on one line of the completed list", true);
    auto& first = stage.hold(std::make_unique<CompletedProjectRowView>(CompletedProjectRowView::Props{long_}));
    auto odd = makeProject("U", "Unreadable colour", true);
    // Neither the colour nor the icon can be used as given; the row must still get the same height
    // and button position as the first.
    odd.color = "not a colour";
    odd.icon = "";
    auto& second = stage.hold(std::make_unique<CompletedProjectRowView>(CompletedProjectRowView::Props{odd}));
    // The stretch takes the spare height of the stage. Without it the layout could share that
    // height out between the rows, and their heights would say nothing about the number of lines.
    stage.layout_->addStretch();
    harness().show(stage, {320, 140});
    EXPECT_EQ(first.height(), second.height());  // one line
    EXPECT_NEAR(first.editButton().geometry().right(), second.editButton().geometry().right(), 1);
    // The button's edge must stay inside the horizontal padding, with one pixel of tolerance.
    EXPECT_LE(first.editButton().geometry().right(), first.width() - CompletedProjectRowView::horizontalPadding + 1);
    harness().snapshot(stage, std::string("completed-project-rows-") + suffix(appearance));
  }
}

// --- section titles -------------------------------------------------------------------------------

TEST_F(ProjectViews, SectionTitlesShowTheirStateAndTheProjectsOwnSectionShowsNothing) {
  for (const auto appearance : both()) {
    Stage stage(appearance);
    // Selection lives in a shared key and not in each section's state, so it is set for both ids
    // before the stores and views are made.
    Platform::Shared(SharedKeys::selectedSections).set({"Sel", "Edit"});
    auto plain = Platform::makeStore<ProjectSectionFeature>(ProjectSectionFeature::State(makeSection("A", "P", 0, "Kitchen")));
    auto empty = Platform::makeStore<ProjectSectionFeature>(ProjectSectionFeature::State(makeSection("E", "P", 1, "")));
    auto selected = Platform::makeStore<ProjectSectionFeature>(ProjectSectionFeature::State(makeSection("Sel", "P", 2, "Garden")));
    // Editing is put into the state directly, so the view must open its form, and focus the field,
    // from the initial state and without a tap.
    ProjectSectionFeature::State editingState(makeSection("Edit", "P", 3, "Shed"));
    editingState.isEditing = true;
    auto editing = Platform::makeStore<ProjectSectionFeature>(editingState);
    // A section whose id equals its project's id is the project's own section. It is expected to
    // take no height and have no menu, although it has a title.
    auto own = Platform::makeStore<ProjectSectionFeature>(ProjectSectionFeature::State(makeSection("P", "P", 0, "No Section")));
    // This id has no menu either, but nothing here expects the title to be hidden.
    auto noArea = Platform::makeStore<ProjectSectionFeature>(ProjectSectionFeature::State(makeSection("noArea", "P", 4, "No Area")));
    using V = ProjectSectionTitleView;
    auto& a = stage.hold(std::make_unique<V>(V::Props{plain}));
    auto& e = stage.hold(std::make_unique<V>(V::Props{empty}));
    auto& s = stage.hold(std::make_unique<V>(V::Props{selected}));
    auto& ed = stage.hold(std::make_unique<V>(V::Props{editing}));
    auto& o = stage.hold(std::make_unique<V>(V::Props{own}));
    auto& n = stage.hold(std::make_unique<V>(V::Props{noArea}));
    stage.layout_->addStretch();
    harness().show(stage, {360, 320});
    EXPECT_EQ(a.shownTitle(), "Kitchen");
    // An empty title is shown as "New Section", the same text the field uses as its placeholder.
    EXPECT_EQ(e.shownTitle(), "New Section");
    EXPECT_EQ(e.field().placeholderText(), "New Section");
    EXPECT_DOUBLE_EQ(a.highlightOpacity(), V::idleOpacity);
    EXPECT_DOUBLE_EQ(a.dividerOpacity(), 1);
    EXPECT_DOUBLE_EQ(s.highlightOpacity(), V::selectedOpacity);
    // The divider gives way to the highlight when the section is selected: opacity 1 when idle, 0
    // here.
    EXPECT_DOUBLE_EQ(s.dividerOpacity(), 0);
    EXPECT_FALSE(s.isEditingForm());
    EXPECT_TRUE(ed.isEditingForm());
    EXPECT_TRUE(ed.field().hasFocus());
    EXPECT_TRUE(o.showsNothing());
    EXPECT_EQ(o.height(), 0);
    EXPECT_TRUE(o.menuTitles().isEmpty());
    EXPECT_TRUE(n.menuTitles().isEmpty());
    EXPECT_EQ(a.menuTitles(), (QStringList{"Rename", "Delete"}));
    harness().snapshot(stage, std::string("section-titles-") + suffix(appearance));
  }
}

TEST_F(ProjectViews, ASectionTitleSendsTapsEditsAndEndsEditingOnReturn) {
  Platform::Shared(SharedKeys::selectedSections).set({"S"});
  ProjectSectionFeature::State initial(makeSection("S", "P", 0, "Shed"));
  initial.isEditing = true;
  auto store = storeOf<ProjectSectionFeature>(initial);
  Stage stage(Appearance::light);
  auto& view = stage.hold(std::make_unique<ProjectSectionTitleView>(ProjectSectionTitleView::Props{store.store()}));
  harness().show(stage, {360, 80});
  ASSERT_TRUE(view.isEditingForm());
  // One typed "s" turns "Shed" into "Sheds", which also shows that the cursor starts at the end of
  // the text. The view must send the whole new title, in one action.
  UI::Testing::type(view.field(), "s");
  store.receiveFromView(ProjectSectionFeature::Binding::set<&ProjectSectionFeature::State::title>("Sheds"),
                        [](auto& s) { s.title = "Sheds"; });
  QTest::keyClick(&view.field(), Qt::Key_Return);
  EXPECT_FALSE(view.field().hasFocus());
  store.runUntilIdle();
  // Return sent nothing; it only gave the focus back to the page's keyboard handling.
  store.send(ProjectSectionFeature::SectionDropUpdated{{0, 0}},
             [](auto& s) { s.focusedField.set(FieldType::title); });
  store.finish();
}

// --- the project editor ---------------------------------------------------------------------------

TEST_F(ProjectViews, TheEditorFocusesAnEmptyTitleAndShowsCompletionOnItsButton) {
  for (const auto appearance : both()) {
    struct Row {
      const char* name;
      Project project;
      const char* icon;
      const char* tooltip;
    };
    // The first two rows differ in completion, which decides the button's icon and tooltip. The
    // third differs in its empty title, which decides the focus and the delete dialog's wording.
    const Row rows[] = {
        {"active", makeProject("A", "Garden"), "checkmark.circle.fill", "Complete Project"},
        {"completed", makeProject("C", "Garden", true), "arrow.uturn.backward.circle", "Mark Project as Active"},
        {"untitled", makeProject("U", ""), "checkmark.circle.fill", "Complete Project"},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      Stage stage(appearance);
      auto& view = stage.hold(ProjectEditorView::make(row.project));
      harness().show(stage, {420, 760});
      harness().settle();
      EXPECT_EQ(view.completeButton().props().icon, row.icon);
      EXPECT_EQ(view.completeButton().props().title.key, row.tooltip);
      EXPECT_EQ(view.deleteButton().props().icon, "xmark.bin");
      EXPECT_EQ(view.header().title(), "Project Details");
      // Focus goes to the title just for the untitled project; opening a project that has a title
      // must not start an edit.
      EXPECT_EQ(view.titleField().isFocused(), row.project.title.empty());
      // The name is part of the question when there is one; an empty title gets the plain wording
      // instead of empty quotes.
      EXPECT_EQ(view.deleteDialogTitle().localizedText(),
                row.project.title.empty() ? "Delete Project?" : "Delete \"Garden\" Project?");
      harness().snapshot(stage, std::string("project-editor-") + row.name + "-" + suffix(appearance));
    }
  }
}

TEST_F(ProjectViews, TheEditorsDialogsOpenFromTheirButtonsAndTheCloseButtonClearsTheSelection) {
  seedProject(makeProject("P", "Garden"));
  seed(taskIn("T", "P", "P", 0));
  for (const auto appearance : both()) {
    // Set again in each pass, because the close button at the end of the pass clears it.
    Platform::Shared(SharedKeys::selectedProject).set("P");
    Stage stage(appearance);
    auto& view = stage.hold(ProjectEditorView::make(makeProject("P", "Garden")));
    harness().show(stage, {420, 760});
    UI::Testing::click(view.completeButton());
    // The click only starts the opening; the dialog is there to be asked for once the harness has
    // settled. The same goes for closing it with Escape.
    harness().settle();
    ASSERT_NE(view.openDialog(), nullptr);
    EXPECT_THAT(UI::Testing::Harness::texts(*view.openDialog()), testing::Contains(QString("Complete Project?")));
    harness().snapshot(*stage.window(), std::string("project-editor-complete-dialog-") + suffix(appearance));
    // Escape leaves without confirming. The project therefore stays active and in place, both for
    // the delete dialog below and for the second appearance, which uses the same seeded project.
    QTest::keyClick(view.openDialog(), Qt::Key_Escape);
    harness().settle();
    EXPECT_EQ(view.openDialog(), nullptr);
    UI::Testing::click(view.deleteButton());
    harness().settle();
    ASSERT_NE(view.openDialog(), nullptr);
    EXPECT_THAT(UI::Testing::Harness::texts(*view.openDialog()), testing::Contains(QString("Delete \"Garden\" Project?")));
    harness().snapshot(*stage.window(), std::string("project-editor-delete-dialog-") + suffix(appearance));
    QTest::keyClick(view.openDialog(), Qt::Key_Escape);
    harness().settle();
    UI::Testing::click(view.header().closeButton());
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), std::nullopt);
  }
  // The completed project's dialog.
  seedProject(makeProject("D", "Done", true));
  Stage stage(Appearance::light);
  auto& view = stage.hold(ProjectEditorView::make(makeProject("D", "Done", true)));
  harness().show(stage, {420, 760});
  UI::Testing::click(view.completeButton());
  harness().settle();
  ASSERT_NE(view.openDialog(), nullptr);
  EXPECT_THAT(UI::Testing::Harness::texts(*view.openDialog()), testing::Contains(QString("Mark Project as Active?")));
  harness().snapshot(stage, "project-editor-active-dialog-light");
  QTest::keyClick(view.openDialog(), Qt::Key_Escape);
  harness().settle();
}

// --- the page -------------------------------------------------------------------------------------

using PF = ProjectFeature;

// What the board's place shows in these tests.
struct StandInBoard final : QWidget {
  explicit StandInBoard(Project p) : shown(std::move(p)) {}
  // The project last handed over, by make or by update, so the test can see what the page passed
  // to its board.
  Project shown;
};

TEST_F(ProjectViews, ThePageSendsOnAppearAndAnswersOnlyRealChangesAndEachTapOnce) {
  Project inbox = Project::makeBaseProject("inbox");
  auto store = storeOf<PF>(PF::State("inbox", inbox));
  Stage stage(Appearance::light);
  auto& page = stage.hold(std::make_unique<ProjectView>(ProjectView::Props{
      .store = store.store(),
      .board = {.make = [](const Project& p) {
                  return std::make_unique<StandInBoard>(p);
                },
                .update = [](QWidget& board, const Project& p, const UI::Transaction&) {
                  // The cast relies on the page handing back the widget that make returned.
                  static_cast<StandInBoard&>(board).shown = p;
                }}}));
  harness().show(stage, {500, 400});
  // The order matters here. Showing the page yields three actions from the view, then the two
  // updates once more through the store itself. The second UpdateSections computes the same
  // section states as the first, so it lists no change.
  store.receiveFromView(PF::OnAppear{});
  store.receiveFromView(PF::UpdateProject{});
  store.receiveFromView(PF::UpdateSections{}, [](PF::State& s) { s.sectionStates = PF::sectionStatesOf(s); });
  store.receive(PF::UpdateProject{});
  store.receive(PF::UpdateSections{});
  // Checks the real type first, which is what makes the static_cast on the next line valid.
  ASSERT_NE(dynamic_cast<StandInBoard*>(page.board()), nullptr);
  EXPECT_EQ(static_cast<StandInBoard*>(page.board())->shown.id, "inbox");

  // Equal values send nothing; a change sends once. The store hears the shared keys on its own
  // loop, so the test runs that loop before the window renders.
  const auto settle = [&] {
    store.runUntilIdle();
    harness().settle();
  };
  // Both keys are written with the values they already hold. If the page answered such a write, an
  // extra action would turn up before the UpdateSections expected below.
  Platform::Shared(SharedKeys::allProjects).set({});
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
  settle();
  Platform::Shared(SharedKeys::allSections).set({makeSection("S", "inbox", 0)});
  settle();
  store.receiveFromView(PF::UpdateSections{}, [](PF::State& s) {
    // allSections is set before sectionStatesOf is called, because the section states are worked
    // out from the state passed in; the other way round the expectation would miss "S".
    s.allSections.set({makeSection("S", "inbox", 0)});
    s.sectionStates = PF::sectionStatesOf(s);
  });
  // No task has this id. The page reacts to the changed key, not to a task being found.
  Platform::Shared(SharedKeys::selectedTask).set("nobody");
  settle();
  store.receiveFromView(PF::SelectedTasksChanged{}, [](PF::State& s) { s.selectedTask.set(std::string("nobody")); });

  // One tap, one finishTaskEdit.
  UI::Testing::click(page);
  settle();
  store.receiveFromView(PF::FinishTaskEdit{}, [](PF::State& s) {
    s.selectedTask.set(std::nullopt);
  });
  settle();
  // Clearing the selection is itself a change of selectedTask, so the page answers it as well. The
  // state already holds the empty value by then, so there is nothing to list.
  store.receiveFromView(PF::SelectedTasksChanged{});

  // A dropped link is offered as a copy, and ends editing once.
  QMimeData links;
  links.setUrls({QUrl("https://example.com/a")});
  // The source offers copy and move, so the page has a real choice and must settle on copy. The
  // same offer is repeated for the move and the drop, since each event carries its own answer.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &links, Qt::LeftButton, {});
  // sendEvent delivers at once and leaves the event with the caller, so the page's answer can be
  // read from it straight afterwards.
  QApplication::sendEvent(&page, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &links, Qt::LeftButton, {});
  QApplication::sendEvent(&page, &move);
  EXPECT_EQ(move.dropAction(), Qt::CopyAction);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &links, Qt::LeftButton, {});
  QApplication::sendEvent(&page, &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  // One action for the whole enter, move and drop sequence. No task is selected any more, so
  // ending the edit changes no state.
  store.receiveFromView(PF::FinishTaskEdit{});
  QMimeData text;
  text.setText("plain");
  // This drag carries plain text without any link and must be refused on entering.
  QDragEnterEvent other(QPoint(10, 10), Qt::MoveAction, &text, Qt::LeftButton, {});
  QApplication::sendEvent(&page, &other);
  EXPECT_FALSE(other.isAccepted());
  store.finish();
}

}  // namespace
}  // namespace Vorna::Testing
