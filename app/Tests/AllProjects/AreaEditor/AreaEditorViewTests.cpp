/*
 * Drives the area editor's real widgets with clicks and key presses and checks which actions reach
 * the store. A view action is first caused on the widgets and then matched with receiveFromView in
 * the order it was sent, with the state change it should make. Between the two, the harness is
 * settled where the widgets have to catch up with the state. Closing the editor shows up in the
 * shared selected area and not in an action. The last test writes pictures of the editor and its
 * confirmation in both appearances.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/Sources/AllProjects/AreaEditor/AreaEditorView.hpp"
#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/EditorHeader.hpp"
#include "app/Sources/Components/ListIconButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/AllProjects/AllProjectsTestSupport.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna::Testing {
namespace {

using F = AreaEditorFeature;
using State = F::State;
namespace UT = Platform::UI::Testing;

// With the padding on both sides, the editor itself gets 396 of the 420 points of width.
constexpr QSize traySize{420, 560};
constexpr int trayPadding = 12;

// The editor as the tray shows it: padded by 12 on the appearance's background.
struct EditorStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      // The appearance is looked up at paint time, so the background follows whatever
      // setAppearance put on this window.
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  AreaEditorView* editor = nullptr;

  explicit EditorStage(Platform::Store<F> store, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    // Set before the editor is created, so the editor is built into a window that already has its
    // appearance.
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(trayPadding, trayPadding, trayPadding, trayPadding);
    editor = new AreaEditorView({std::move(store)});
    // Adding the view to the layout makes the window its parent, so the window deletes it and the
    // editor pointer must not outlive the stage.
    layout->addWidget(editor);
    // Takes up the height left over, which keeps the editor at the top at its own height.
    layout->addStretch();
    harness().show(window, traySize);
  }
  // Key events have to go to this inner entry widget, not to the title field that wraps it.
  QWidget& entry() const { return editor->titleField().entry(); }
  // Null while no confirmation is shown, so the tests use it both to reach the alert and to check
  // that it has gone.
  AlertView* alert() const { return qobject_cast<AlertView*>(editor->confirmation()); }
};

struct AreaEditorViewTest : AllProjectsTest {
  // The checks below compare English texts, so the strings must be loaded before a view is built.
  AreaEditorViewTest() { loadEnglishStrings(); }
  Platform::TestStore<F> editor(const ZelCore::Area& area) {
    return testStore<F>(State(area), [this](Platform::DependencyValues& deps) { install(deps); });
  }
  static std::optional<std::string> selectedArea() { return Platform::Shared(SharedKeys::selectedArea).value(); }
};

TEST_F(AreaEditorViewTest, AnUntitledAreaFocusesItsTitleAndEachKeystrokeSavesOnce) {
  // Stored with a blank title because makeArea would turn an empty one into "Area A1". The editor
  // gets a copy whose title is emptied by hand.
  seedArea(makeArea("A1", 1, " "));
  ZelCore::Area untitled = makeArea("A1");
  untitled.title = "";
  auto store = editor(untitled);
  EditorStage stage(store.store());
  // Showing the view is enough to cause this action; the test has not touched a widget yet.
  store.receiveFromView(F::SetFocusedField{FieldType::title}, [](State& s) { s.focusedField = FieldType::title; });
  harness().settle();
  EXPECT_TRUE(stage.editor->titleField().isFocused());

  UT::type(stage.entry(), "Go");
  // Two keystrokes give four actions: the binding and the save for "G", then the same pair for
  // "Go". A second save per key would break this sequence.
  for (const std::string title : {"G", "Go"}) {
    store.receiveFromView(F::Binding::set<&State::area, &ZelCore::Area::title>(title),
                          [&](State& s) { s.area.title = title; });
    store.receiveFromView(F::UpdateAreaTitle{title});
  }
  store.runUntilIdle();
  EXPECT_EQ(storedArea("A1")->title, "Go");

  // Return ends editing and ignores the text it submits.
  QTest::keyClick(&stage.entry(), Qt::Key_Return);
  // Only the loss of focus arrives. If Return also submitted its text, another title save would be
  // waiting here.
  store.receiveFromView(F::SetFocusedField{std::nullopt}, [](State& s) { s.focusedField.reset(); });
  harness().settle();
  EXPECT_FALSE(stage.editor->titleField().isFocused());
}

TEST_F(AreaEditorViewTest, ATitledAreaTakesNoFocusAndClosingSendsNothing) {
  // The shared selection is what keeps the editor open, so it is set first to make the closing
  // visible.
  Platform::Shared(SharedKeys::selectedArea).set(std::optional<std::string>("A1"));
  auto store = editor(makeArea("A1", 1, "Home"));
  EditorStage stage(store.store());
  harness().settle();
  EXPECT_FALSE(stage.editor->titleField().isFocused());
  EXPECT_EQ(stage.editor->header().title(), "Area Details");
  UT::click(stage.editor->header().closeButton());
  harness().settle();
  // The close button clears the selection directly. No receiveFromView stands here, because no
  // action is expected.
  EXPECT_EQ(selectedArea(), std::nullopt);

  // Escape closes the editor too.
  Platform::Shared(SharedKeys::selectedArea).set(std::optional<std::string>("A1"));
  // The key goes to the window and not to a field in the editor, so Escape has to work without the
  // title having focus.
  QTest::keyClick(&stage.window, Qt::Key_Escape);
  harness().flush();
  EXPECT_EQ(selectedArea(), std::nullopt);
}

TEST_F(AreaEditorViewTest, ChoosingAnIconSendsItAndMarksIt) {
  seedArea(makeArea("A1"));
  auto store = editor(makeArea("A1"));
  EditorStage stage(store.store());
  ListIconButton* globe = stage.editor->iconPicker().cell("globe");
  // The cell is looked up by icon name, so a missing icon stops the test here and not at the
  // dereference below.
  ASSERT_NE(globe, nullptr);
  UT::click(*globe);
  store.receiveFromView(F::IconTapped{"globe"}, [](State& s) { s.area.icon = "globe"; });
  store.runUntilIdle();
  EXPECT_EQ(storedArea("A1")->icon, "globe");
}

TEST_F(AreaEditorViewTest, TheConfirmationNamesTheAreaAndDeleteClosesTheEditor) {
  EXPECT_EQ(AreaEditorView::confirmationTitle("Home").localizedText(), "Delete \"Home\" Area?");
  // Without a title there is nothing to quote, so the heading falls back to the same words as the
  // delete button.
  EXPECT_EQ(AreaEditorView::confirmationTitle("").localizedText(), "Delete Area");

  seedArea(makeArea("A1", 1, "Home"));
  seedProject(makeProject("P1", "A1"));
  Platform::Shared(SharedKeys::selectedArea).set(std::optional<std::string>("A1"));
  auto store = editor(makeArea("A1", 1, "Home"));
  EditorStage stage(store.store());
  EXPECT_EQ(stage.editor->deleteButton().accessibleName(), "Delete Area");

  // Cancelling writes the flag back.
  UT::click(stage.editor->deleteButton());
  store.receiveFromView(F::DeleteButtonTapped{}, [](State& s) { s.showDeleteConfirmation = true; });
  // The state has changed already, but the alert exists only after the widgets have caught up, so
  // settling must come before it is used.
  harness().settle();
  ASSERT_NE(stage.alert(), nullptr);
  EXPECT_TRUE(UT::Harness::texts(*stage.alert()).contains("Delete \"Home\" Area?"));
  EXPECT_TRUE(UT::Harness::texts(*stage.alert()).contains("All the projects in this area will also be deleted."));
  stage.alert()->cancel();
  harness().settle();
  store.receiveFromView(F::Binding::set<&State::showDeleteConfirmation>(false),
                        [](State& s) { s.showDeleteConfirmation = false; });
  EXPECT_EQ(stage.alert(), nullptr);
  // Cancelling closes the alert alone; the area stays selected and the editor stays open.
  EXPECT_EQ(selectedArea(), "A1");

  // "Delete" sends the deletion once and closes the editor.
  UT::click(stage.editor->deleteButton());
  store.receiveFromView(F::DeleteButtonTapped{}, [](State& s) { s.showDeleteConfirmation = true; });
  harness().settle();
  ASSERT_NE(stage.alert(), nullptr);
  stage.alert()->confirm();
  harness().settle();
  // The deletion must arrive before the flag is written back. Both come from the single confirm
  // call, and swapping these two lines would make the test fail.
  store.receiveFromView(F::DeleteConfirmationButtonTapped{});
  store.receiveFromView(F::Binding::set<&State::showDeleteConfirmation>(false),
                        [](State& s) { s.showDeleteConfirmation = false; });
  // Checked before runUntilIdle finishes the deletion, since the editor closes on the confirmation
  // and the database result is looked at afterwards.
  EXPECT_EQ(selectedArea(), std::nullopt);
  store.runUntilIdle();
  EXPECT_FALSE(storedArea("A1"));
  EXPECT_FALSE(await(db->fetchProject("P1")));
}

TEST_F(AreaEditorViewTest, SnapshotsInLightAndDark) {
  // A folder already set in the environment wins. An empty value counts as unset and is replaced
  // by a folder beside the test program.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/all-projects").toLocal8Bit());
  }
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string look = appearance == ZelCore::Appearance::light ? "light" : "dark";
    ZelCore::Area area = makeArea("A1", 1, "Home");
    area.icon = "house.fill";
    // A new store and stage for each appearance, so the second pass starts with the confirmation
    // closed.
    auto store = editor(area);
    EditorStage stage(store.store(), appearance);
    // This confirms that a picture was written; its pixels are not compared with anything.
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "area-editor-" + look)));
    UT::click(stage.editor->deleteButton());
    store.receiveFromView(F::DeleteButtonTapped{}, [](State& s) { s.showDeleteConfirmation = true; });
    harness().settle();
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "area-editor-confirmation-" + look)));
    // Closing the alert sends the flag back, and that action has to be received before this pass's
    // store goes away.
    stage.alert()->cancel();
    harness().settle();
    store.receiveFromView(F::Binding::set<&State::showDeleteConfirmation>(false),
                          [](State& s) { s.showDeleteConfirmation = false; });
  }
}

}  // namespace
}  // namespace Vorna::Testing
