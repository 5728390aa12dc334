/*
 * Runs the tray against live editors and stores, then checks which editor its card shows as the
 * shared selections change. Tests seed the database and the shared lists, call make() to build a
 * window with the tray in it, write a selection, and call settle() before reading the tray's
 * panel, content kind or panel count. Nothing on the tray may be read before make(), and a change
 * shows up only after settling. Comparing panel pointers and counts tells an editor that was kept
 * from one that was rebuilt.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "app/Sources/AllProjects/AreaEditor/AreaEditorView.hpp"
#include "app/Sources/Components/EditorHeader.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayPanels.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayStore.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayView.hpp"
#include "app/Sources/Projects/ProjectEditor/ProjectEditorView.hpp"
#include "app/Sources/TaskEditor/TaskEditorView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Projects/ProjectsTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna::Testing {
namespace {

using Kind = MacTrayContent::Kind;

// The tray with the program's own editors, over the real task, project and area stores.
struct TrayPanels : ProjectsTest {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  };
  // Owns the tray as its Qt child, so resetting the window also destroys the tray and leaves the
  // `tray` pointer dangling until the next make().
  std::unique_ptr<Window> window;
  MacTrayView* tray = nullptr;

  // Starts from a copy of the current process defaults and replaces just the panels and the store,
  // so other dependencies stay as they were.
  TrayPanels() {
    loadEnglishStrings();
    auto values = Platform::DependencyValues::processDefault();
    values.set<MacTrayPanelsKey>(MacTrayPanelsKey::liveValue());
    values.set<MacTrayStoreKey>(MacTrayStoreKey::liveValue());
    Platform::DependencyValues::setProcessDefault(values);
  }
  // The widgets go first, while the base fixture's loop and database still exist.
  ~TrayPanels() override { window.reset(); }

  // The appearance is set before the tray is built, so the views are created under it; without one
  // the window is left as it is.
  void make(std::optional<ZelCore::Appearance> appearance = std::nullopt) {
    window = std::make_unique<Window>();
    if (appearance) Theme::setAppearance(*window, *appearance);
    tray = new MacTrayView({Platform::makeStore<MacTrayFeature>(MacTrayFeature::State{})}, window.get());
    tray->setGeometry(0, 0, 900, 760);
    harness().show(*window, {900, 760});
    settle();
  }
  // The stores' work runs on the fixture's loop, the views' on the window's.
  void settle() {
    // Work finished on one loop can queue work on the other, so the two are drained in turn. Four
    // rounds are a fixed bound, not a guarantee that a longer chain has ended.
    for (int i = 0; i < 4; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
  // Writes the area to the database and to the shared list, so both hold it before a test selects
  // it.
  void seedArea(const ZelCore::Area& area) {
    loop.runToCompletion(db->addArea(area));
    Platform::Shared(SharedKeys::allAreas).upsert(area);
  }
  template <class View>
  View* shown() const {
    // Null when the panel is of another type or there is none, so this also tests which editor is
    // open.
    return dynamic_cast<View*>(tray->panel());
  }
  void snapshot(const std::string& name) {
    // A directory already set in the environment wins; the default fills in when the variable is
    // unset or empty, and then stays set for the rest of the process.
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/tray").toLocal8Bit());
    }
    EXPECT_TRUE(QFile::exists(harness().snapshot(*window, name))) << name;
  }
};

TEST_F(TrayPanels, TypingInTheTaskEditorKeepsItsStoreAndAnotherTaskGetsANewOne) {
  seed(taskIn("T1", "inbox", "inbox", 0));
  seed(taskIn("T2", "inbox", "inbox", 1));
  Platform::Shared(SharedKeys::selectedTask).set("T1");
  make();
  auto* editor = shown<TaskEditorView>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(tray->card().accessibleName(), "Task");
  // The address of the state stands for the store's identity: if it is unchanged after typing, the
  // store was not replaced.
  const auto* storeState = &editor->store().state();

  QWidget& title = editor->titleField()->entry();
  title.setFocus();
  // End puts the cursor after the existing text, so the typed words are appended: "Task T1"
  // becomes "Task T1 now".
  QTest::keyClick(&title, Qt::Key_End);
  QTest::keyClicks(&title, " now");
  settle();
  // Every keystroke went through the one store into "allTasks".
  EXPECT_EQ(Platform::Shared(SharedKeys::allTasks).value().find("T1")->title, "Task T1 now");
  EXPECT_EQ(shown<TaskEditorView>(), editor);
  EXPECT_EQ(&editor->store().state(), storeState);
  // T1 was selected before make(), so its editor is the first panel and no New Task button was
  // counted.
  EXPECT_EQ(tray->panelsMade(), 1);
  EXPECT_TRUE(title.hasFocus());

  Platform::Shared(SharedKeys::selectedTask).set("T2");
  settle();
  auto* second = shown<TaskEditorView>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tray->panelsMade(), 2);
  EXPECT_EQ(second->store().state().task.id, "T2");
}

TEST_F(TrayPanels, ASelectedProjectOrAreaOpensItsEditorAndKeepsItWhileItChanges) {
  seedProject(makeProject("P", "Garden"));
  seedArea(ZelCore::Area("0000FF", "", "house.fill", "A", 1, true, false, "Home"));
  make();

  Platform::Shared(SharedKeys::selectedProject).set("P");
  settle();
  auto* project = shown<ProjectEditorView>();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(tray->card().accessibleName(), "Project");
  EXPECT_EQ(project->titleField().text(), "Garden");
  // The count already includes the idle panel shown before the selection, so the check compares
  // against this value rather than a fixed number.
  const int made = tray->panelsMade();
  // Another device renames the project: the editor stays.
  auto renamed = makeProject("P", "Allotment");
  Platform::Shared(SharedKeys::allProjects).upsert(renamed);
  settle();
  EXPECT_EQ(shown<ProjectEditorView>(), project);
  EXPECT_EQ(tray->panelsMade(), made);
  // Its close button clears the selection, and the editor goes.
  Platform::UI::Testing::click(project->header().closeButton());
  settle();
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), std::nullopt);
  EXPECT_EQ(tray->content().kind, Kind::newTask);

  Platform::Shared(SharedKeys::selectedArea).set("A");
  settle();
  auto* area = shown<AreaEditorView>();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(tray->card().accessibleName(), "Area");
  EXPECT_EQ(area->titleField().text(), "Home");
}

TEST_F(TrayPanels, CtrlNOpensTheNewTasksEditorWithTheKeyboardInItsTitle) {
  Platform::Shared(SharedKeys::selectedPage).set(Panel(Panel::Kind::today));
  make();
  QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
  // Adding the task takes several loop turns, so this polls up to 50 times and stops as soon as
  // the editor is open.
  for (int i = 0; i < 50 && tray->content().kind != Kind::task; ++i) settle();
  ASSERT_EQ(tray->content().kind, Kind::task);
  auto* editor = shown<TaskEditorView>();
  ASSERT_NE(editor, nullptr);
  QWidget& title = editor->titleField()->entry();
  ASSERT_TRUE(title.hasFocus());
  // Types into whatever holds the focus, without calling setFocus first, so the text lands only if
  // the tray moved the keyboard there itself.
  QTest::keyClicks(QApplication::focusWidget(), "Milk");
  settle();
  const auto id = Platform::Shared(SharedKeys::selectedTask).value();
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(Platform::Shared(SharedKeys::allTasks).value().find(*id)->title, "Milk");
  EXPECT_EQ(tray->panelsMade(), 2);  // the New Task button, then the editor
}

TEST_F(TrayPanels, SnapshotsOfTheEditorsInTheTray) {
  seedProject(ZelCore::Project::makeBaseProject("inbox"));
  seed(taskIn("T1", "inbox", "inbox", 0));
  seedProject(makeProject("P", "Garden"));
  seedArea(ZelCore::Area("0000FF", "", "house.fill", "A", 1, true, false, "Home"));
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string look = appearance == ZelCore::Appearance::light ? "light" : "dark";
    make(appearance);
    // Matches `ids` by index. Each setter also takes nullopt, which clears its selection before
    // the next editor is opened.
    const std::function<void(std::optional<std::string>)> selections[] = {
        [](auto id) { Platform::Shared(SharedKeys::selectedTask).set(id); },
        [](auto id) { Platform::Shared(SharedKeys::selectedProject).set(id); },
        [](auto id) { Platform::Shared(SharedKeys::selectedArea).set(id); }};
    const char* ids[] = {"T1", "P", "A"};
    for (int i = 0; i < 3; ++i) {
      selections[i](std::string(ids[i]));
      settle();
      ASSERT_NE(tray->panel(), nullptr) << ids[i];
      // An editor is made before it has its place in the window: its texts still take the
      // window's appearance.
      if (auto* task = shown<TaskEditorView>(); task != nullptr) {
        const QColor text = task->titleField()->entry().palette().color(QPalette::Text);
        // Lightness runs from 0 to 255, so text above 128 is light and expected exactly in the
        // dark appearance: white text gives 255 and passes there, but fails in light.
        EXPECT_EQ(text.lightness() > 128, appearance == ZelCore::Appearance::dark) << look;
      }
      snapshot("tray-editor-" + tray->card().accessibleName().toLower().toStdString() + "-" + look);
      selections[i](std::nullopt);
      settle();
    }
    // Drops this window before the next pass, so windows of two appearances never exist together.
    window.reset();
  }
}

}  // namespace
}  // namespace Vorna::Testing
