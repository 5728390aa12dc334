#include <gmock/gmock.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Components/ProjectPicker.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Navigation/MacTray/CollapsedEventEditorView.hpp"
#include "app/Sources/Navigation/MacTray/HighlightEditor.hpp"
#include "app/Sources/Navigation/MacTray/MacProjectTray.hpp"
#include <QPlainTextEdit>

#include "app/Sources/Intelligence/AIChatView.hpp"
#include "app/Sources/Intelligence/InputBar.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayView.hpp"
#include "app/Sources/Navigation/Sidebar/Sidebar.hpp"
#include "app/Sources/Navigation/Sidebar/SidebarButton.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Navigation/MacTray/TrayFakes.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/FloatingClearance.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;

// The plain stand-in of an editor: a title field that writes the task back on every keystroke,
// as the task editor writes "allTasks".
struct TestTaskPanel final : QWidget {
  QLineEdit* title;
  explicit TestTaskPanel(const ZelCore::TaskDo& task) : title(new QLineEdit(this)) {
    title->setText(QString::fromStdString(task.title));
    title->setGeometry(8, 8, 300, 28);
    setFocusProxy(title);
    setAccessibleName(QStringLiteral("Test task panel"));
    const std::string id = task.id;
    QObject::connect(title, &QLineEdit::textEdited, title, [id](const QString& text) {
      Platform::Shared(SharedKeys::allTasks).withLock([&](Platform::IdentifiedArray<ZelCore::TaskDo>& all) {
        if (auto* t = all.findMutable(id)) t->title = text.toStdString();
      });
    });
  }
  QSize sizeHint() const override { return {456, 44}; }
};

// The tray over a window with the sidebar at its leading edge, on the stand-in stores.
struct TrayView : testing::Test {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  };
  Platform::SharedTesting::TemporaryHome home;
  std::shared_ptr<FakeTasks> tasks = std::make_shared<FakeTasks>();
  std::shared_ptr<int> taskPanelsMade = std::make_shared<int>(0);
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  std::unique_ptr<Window> window;
  Sidebar* sidebar = nullptr;
  MacTrayView* tray = nullptr;

  TrayView() {
    loadEnglishStrings();
    auto values = previous;
    values.set<MacTrayStoreKey>(fakeStore(tasks));
    values.set<AppVersionKey>(std::string("1.0.0"));
    values.set<MacTrayPanelsKey>(MacTrayPanels{.task = [made = taskPanelsMade](const ZelCore::TaskDo& t) {
      ++*made;
      return std::make_unique<TestTaskPanel>(t);
    }});
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~TrayView() override {
    window.reset();
    Platform::DependencyValues::setProcessDefault(previous);
  }

  void make(std::optional<ZelCore::Appearance> appearance = std::nullopt, QSize size = {900, 560}) {
    window = std::make_unique<Window>();
    if (appearance) Theme::setAppearance(*window, *appearance);
    // The main layout's way into the chat: the sidebar's Assistant item toggles the tray's chat.
    sidebar = new Sidebar(Platform::makeStore<SidebarFeature>(SidebarFeature::State{}), window.get(), [this] {
      tray->store().send(MacTrayFeature::SetShowAIChat{!tray->store().state().showAIChat});
    });
    sidebar->setGeometry(0, 0, static_cast<int>(Sidebar::width), size.height());
    tray = new MacTrayView({Platform::makeStore<MacTrayFeature>(MacTrayFeature::State{})}, window.get());
    tray->setGeometry(QRect(QPoint(0, 0), size));
    harness().show(*window, size);
    harness().settle();
  }
  // Work the stand-in stores do off the main thread: wait (a bounded while) for it.
  void settleUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      harness().settle();
      QThread::msleep(5);
    }
    harness().settle();
  }
  QWidget* hit(QPoint at) const { return window->childAt(at); }
  static bool inside(const QWidget* w, const QWidget* ancestor) {
    for (; w != nullptr; w = w->parentWidget()) {
      if (w == ancestor) return true;
    }
    return false;
  }
  void snapshot(const std::string& name) {
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/tray").toLocal8Bit());
    }
    EXPECT_TRUE(QFile::exists(harness().snapshot(*window, name))) << name;
  }
};

TEST_F(TrayView, AClickOutsideTheCardClosesAnOpenEditorAndOtherwiseReachesTheSidebar) {
  Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>{task("T1")});
  make();
  const QPoint onSearch = sidebar->search().mapTo(window.get(), sidebar->search().rect().center());
  // Idle: the New Task button shows, and the sidebar takes its own clicks.
  EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::newTask);
  EXPECT_FALSE(tray->takesOutsideClicks());
  EXPECT_TRUE(inside(hit(onSearch), &sidebar->search()));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onSearch);
  harness().settle();
  EXPECT_TRUE(Platform::Shared(SharedKeys::showSearchBar).value());
  Platform::Shared(SharedKeys::showSearchBar).set(false);

  // A task open in the tray: the same click closes it and the sidebar sees nothing.
  Platform::Shared(SharedKeys::selectedTask).set("T1");
  harness().settle();
  ASSERT_EQ(tray->content().kind, MacTrayContent::Kind::task);
  EXPECT_TRUE(tray->takesOutsideClicks());
  EXPECT_TRUE(inside(hit(onSearch), tray));
  EXPECT_FALSE(inside(hit(onSearch), sidebar));
  EXPECT_TRUE(inside(hit(tray->card().geometry().center()), &tray->card()));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onSearch);
  harness().settle();
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
  EXPECT_FALSE(Platform::Shared(SharedKeys::showSearchBar).value());
  EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::newTask);

  // Highlighted tasks alone leave the sidebar reachable.
  Platform::Shared(SharedKeys::highlightedTasks).set({"T1", "T2"});
  harness().settle();
  EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::highlight);
  EXPECT_TRUE(inside(hit(onSearch), &sidebar->search()));
}

// The grids under the tray leave the band at the window's bottom free: the idle card (the New
// Task button) lies within that band at every text size, so it covers no hour label.
TEST_F(TrayView, TheIdleCardLiesWithinTheBottomBandTheGridsLeaveFree) {
  for (const double factor : {1.0, 1.25}) {
    Platform::Shared<double>(ZelCore::fontFactor).set(factor);
    make();
    ASSERT_EQ(tray->content().kind, MacTrayContent::Kind::newTask);
    const QRect card = tray->card().geometry();
    EXPECT_GE(card.top(), tray->height() - ZelCore::FloatingClearance::bottom)
        << "text size " << factor << ": card " << card.top() << ".." << card.bottom() << " in " << tray->height();
  }
  Platform::Shared<double>(ZelCore::fontFactor).set(1.0);
}

// The grid under the tray re-reads an edited occurrence, and a series' occurrence may come back
// under another key: the selection then names an event that is gone and no editor shows. The
// window must stay usable, so the next click on the grid selects what it hits.
TEST_F(TrayView, ASelectionWhoseEventIsGoneOpensNoEditorAndTakesNoClicks) {
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1", "Design review")});
  Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
  make();
  const QPoint onSearch = sidebar->search().mapTo(window.get(), sidebar->search().rect().center());
  ASSERT_EQ(tray->content().kind, MacTrayContent::Kind::event);
  EXPECT_TRUE(tray->takesOutsideClicks());

  // Read again under a new key while still selected by the old one.
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1b", "Design review")});
  harness().settle();
  EXPECT_NE(tray->content().kind, MacTrayContent::Kind::event);
  EXPECT_FALSE(tray->takesOutsideClicks());
  EXPECT_TRUE(inside(hit(onSearch), &sidebar->search()));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onSearch);
  harness().settle();
  EXPECT_TRUE(Platform::Shared(SharedKeys::showSearchBar).value()) << "the click reached what was under it";
  Platform::Shared(SharedKeys::showSearchBar).set(false);

  // Selecting the event as it now is opens its editor, which takes the clicks around it again.
  Platform::Shared(SharedKeys::selectedEvents).set({"E1b"});
  harness().settle();
  EXPECT_EQ(tray->content(), (MacTrayContent{MacTrayContent::Kind::event, "E1b"}));
  EXPECT_TRUE(tray->takesOutsideClicks());
  Platform::Shared(SharedKeys::selectedEvents).set({});
  Platform::Shared(SharedKeys::allEvents).set({});
}

TEST_F(TrayView, TheAssistantItemOpensTheChatWithTheFocusInItsFieldAndEscapeOrATaskTakeItsPlace) {
  Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>{task("T1")});
  make();
  EXPECT_EQ(sidebar->assistant().accessibleName(), "Assistant");
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    sidebar->assistant().mapTo(window.get(), sidebar->assistant().rect().center()));
  harness().settle();
  ASSERT_EQ(tray->content().kind, MacTrayContent::Kind::assistant);
  auto* chat = dynamic_cast<AIChatView*>(tray->panel());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&chat->inputBar().field()));
  EXPECT_LE(chat->height(), static_cast<int>(AIChatView::maxHeight));
  // The conversation has the room of the card, not only the header and the field.
  EXPECT_GE(chat->conversation().height(), chat->height() / 2);
  // A task opened over the chat takes the card; closing it brings the chat back, its store kept.
  Platform::Shared(SharedKeys::selectedTask).set("T1");
  harness().settle();
  EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::task);
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
  harness().settle();
  EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::assistant);
  // Escape in the chat closes it.
  auto* field = QApplication::focusWidget() ? QApplication::focusWidget() : tray->panel();
  QTest::keyClick(field, Qt::Key_Escape);
  harness().settle();
  EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::newTask);
}

TEST_F(TrayView, CtrlNFilesTheTaskWhereThePageSaysAndOpensItsEditor) {
  struct Row {
    const char* name;
    Panel page;
    double width;
    std::string project;
  };
  const Row rows[] = {
      {"Today", Panel(Panel::Kind::today), 0.4, "inbox"},
      // A project page shows the project tray, whose New Task files into the project.
      {"a project page", Panel::project("P1"), 0.4, "P1"},
      {"a project page with the lists folded", Panel::project("P1"), 0, "P1"},
      {"completed", Panel::project("completed"), 0.4, "inbox"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
    Platform::Shared(SharedKeys::allTasks).set({});
    Platform::Shared(SharedKeys::selectedPage).set(row.page);
    Platform::Shared(SharedKeys::taskListsWidth).set(row.width);
    make();
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    settleUntil([&] { return tray->content().kind == MacTrayContent::Kind::task; });
    ASSERT_EQ(tray->content().kind, MacTrayContent::Kind::task);
    const auto added = tasks->log->added;
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.back().projectID, row.project);
    EXPECT_EQ(added.back().sectionID, row.project);
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), added.back().id);
    auto* panel = dynamic_cast<TestTaskPanel*>(tray->panel());
    ASSERT_NE(panel, nullptr);
    if (row.page.kind == Panel::Kind::today) {
      // The tray's own add hands the new editor the focus: typing names the task.
      EXPECT_TRUE(panel->title->hasFocus());
      EXPECT_TRUE(added.back().startDate.has_value());
    }
    tasks->log->take();
    window.reset();
  }
}

TEST_F(TrayView, TypingInTheTaskEditorKeepsItsPanelAndStore) {
  Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>{task("T1"), task("T2")});
  Platform::Shared(SharedKeys::selectedTask).set("T1");
  make();
  auto* panel = dynamic_cast<TestTaskPanel*>(tray->panel());
  ASSERT_NE(panel, nullptr);
  panel->title->setFocus();
  panel->title->clear();
  QTest::keyClicks(panel->title, "Buy milk");
  harness().settle();
  EXPECT_EQ(Platform::Shared(SharedKeys::allTasks).value().find("T1")->title, "Buy milk");
  EXPECT_EQ(tray->panel(), panel);
  EXPECT_EQ(tray->panelsMade(), 1);
  EXPECT_EQ(*taskPanelsMade, 1);
  // Another task gets its own panel.
  Platform::Shared(SharedKeys::selectedTask).set("T2");
  harness().settle();
  EXPECT_EQ(*taskPanelsMade, 2);
  EXPECT_EQ(tray->card().accessibleName(), "Task");
}

TEST_F(TrayView, TheHighlightEditorMovesThroughThePickerAndDeletesThenClearsTheHighlight) {
  Platform::Shared(SharedKeys::highlightedTasks).set({"T1", "T2"});
  make();
  auto* editor = dynamic_cast<HighlightEditor*>(tray->panel());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->label().toStdString(), "2 tasks selected");
  UI::Testing::click(editor->moveButton().button());
  harness().settle();
  ASSERT_TRUE(editor->moveButton().isSelected());
  // The panel opens above the button.
  const QWidget* picker = editor->moveButton().panelContent();
  ASSERT_NE(picker, nullptr);
  EXPECT_LT(picker->mapToGlobal(QPoint(0, picker->height())).y(),
            editor->moveButton().mapToGlobal(QPoint(0, 0)).y() + 1);
  snapshot("tray-highlight-picker");
  // The tray closes the picker when the editor goes.
  Platform::Shared(SharedKeys::highlightedTasks).set({});
  harness().settle();
  EXPECT_EQ(UI::OverlayHost::of(*window).openCount(), 0);

  Platform::Shared(SharedKeys::highlightedTasks).set({"T1"});
  harness().settle();
  editor = dynamic_cast<HighlightEditor*>(tray->panel());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->label().toStdString(), "1 task selected");
  UI::Testing::click(editor->deleteButton());
  settleUntil([] { return Platform::Shared(SharedKeys::highlightedTasks).value().empty(); });
  EXPECT_EQ(tasks->log->take(), std::vector<std::string>{"Delete Tasks T1"});
  EXPECT_TRUE(Platform::Shared(SharedKeys::highlightedTasks).value().empty());
}

TEST_F(TrayView, TheCollapsedBarRisesUnderThePointerAndSettlesWhenItLeaves) {
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1", "Design review")});
  Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
  make();
  tray->store().send(MacTrayFeature::CollapseEventEditor{});
  harness().settle();
  auto* bar = dynamic_cast<CollapsedEventEditorView*>(tray->panel());
  ASSERT_NE(bar, nullptr);
  const int restingHeight = bar->height();
  const int cardBottom = tray->card().geometry().bottom();
  const auto expectLook = [&](double scale, double opacity, double radius, double drop) {
    const auto look = bar->liftLook();
    EXPECT_NEAR(look.scale, scale, 1e-6);
    EXPECT_NEAR(look.shadow.alphaF(), opacity, 0.01);
    EXPECT_NEAR(look.radius, radius, 1e-6);
    EXPECT_NEAR(look.offset.y(), drop, 1e-6);
  };
  EXPECT_EQ(bar->verticalPadding(), 8);
  expectLook(1, 0, 0, 0);

  // The bar's growth is a layout request: the renders after the spring's end carry it out.
  const auto settleGrowth = [] {
    harness().settle();
    harness().flush();
  };
  UI::Testing::hover(*bar);
  settleGrowth();
  ASSERT_TRUE(bar->isHovering());
  // 2 more above and below, grown from the bottom, 1.5 % larger, with its shadow.
  EXPECT_EQ(bar->verticalPadding(), 10);
  EXPECT_EQ(bar->height(), restingHeight + 4);
  EXPECT_EQ(tray->card().geometry().bottom(), cardBottom);
  expectLook(1.015, 0.08, 12, 3);
  snapshot("tray-collapsed-hover-light");

  UI::Testing::unhover(*bar);
  settleGrowth();
  EXPECT_EQ(bar->verticalPadding(), 8);
  EXPECT_EQ(bar->height(), restingHeight);
  expectLook(1, 0, 0, 0);
}

// The hovered bar's fill follows a live switch of the desktop's scheme: it looks as a bar hovered
// in that scheme from the start does.
TEST_F(TrayView, TheHoveredBarsFillFollowsALiveSchemeSwitch) {
  const auto announce = [](unsigned scheme) {
    Platform::UI::DesktopSettings::shared().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(scheme));
    harness().settle();
  };
  const auto hoveredBarFill = [this] {
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1", "Design review")});
    Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
    make();
    tray->store().send(MacTrayFeature::CollapseEventEditor{});
    harness().settle();
    auto* bar = dynamic_cast<CollapsedEventEditorView*>(tray->panel());
    EXPECT_NE(bar, nullptr);
    UI::Testing::hover(*bar);
    harness().settle();
    harness().flush();
    return bar;
  };
  // A point of the bar's own fill: inside its rounded corner, clear of its texts and buttons.
  const auto fillOf = [](CollapsedEventEditorView& bar) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    harness().settle();
    return bar.grab().toImage().pixelColor(static_cast<int>(CollapsedEventEditorView::cornerRadius), 3);
  };
  announce(2);  // light
  CollapsedEventEditorView* bar = hoveredBarFill();
  ASSERT_NE(bar, nullptr);
  const QColor light = fillOf(*bar);
  announce(1);  // dark
  const QColor switched = fillOf(*bar);
  CollapsedEventEditorView* fresh = hoveredBarFill();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(switched, fillOf(*fresh));
  EXPECT_NE(switched, light);
  announce(0);
}

TEST_F(TrayView, TheCardsShadowReachesPastTheCardWithoutTakingClicks) {
  Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>{task("T1")});
  Platform::Shared(SharedKeys::highlightedTasks).set({"T1"});
  make(ZelCore::Appearance::dark);
  const QRect card(tray->card().mapTo(window.get(), QPoint(0, 0)), tray->card().size());
  const QImage image = window->grab().toImage();
  const int background = image.pixelColor(card.center().x(), 40).lightness();
  // Beside the card the shadow darkens the column, fading with the distance, with no edge of its
  // own.
  const auto at = [&](int away) { return image.pixelColor(card.left() - away, card.center().y()).lightness(); };
  EXPECT_LT(at(2), background);
  EXPECT_LE(at(2), at(16));
  EXPECT_LE(at(16), at(40));
  EXPECT_LE(at(40) - at(16), 3);
  // The shadow is not the tray's: a click beside the card reaches the window beneath.
  EXPECT_EQ(hit(QPoint(card.left() - 16, card.center().y())), nullptr);
}

TEST_F(TrayView, SnapshotsOfTheCardsContents) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string look = appearance == ZelCore::Appearance::light ? "light" : "dark";
    const Platform::SharedTesting::TemporaryHome pass;
    Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>{task("T1")});
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1", "Design review")});
    make(appearance);
    snapshot("tray-idle-" + look);

    Platform::Shared(SharedKeys::selectedPage).set(Panel::project("P1"));
    harness().settle();
    EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::projectTray);
    snapshot("tray-project-" + look);
    Platform::Shared(SharedKeys::selectedPage).set(Panel(Panel::Kind::today));

    Platform::Shared(SharedKeys::highlightedTasks).set({"T1", "T2", "T3"});
    harness().settle();
    snapshot("tray-highlight-" + look);
    Platform::Shared(SharedKeys::highlightedTasks).set({});

    Platform::Shared(SharedKeys::selectedTask).set("T1");
    harness().settle();
    snapshot("tray-task-" + look);
    Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);

    Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
    harness().settle();
    ASSERT_EQ(tray->content().kind, MacTrayContent::Kind::event);
    tray->store().send(MacTrayFeature::CollapseEventEditor{});
    harness().settle();
    ASSERT_EQ(tray->content().kind, MacTrayContent::Kind::collapsedEvent);
    EXPECT_FALSE(tray->takesOutsideClicks());
    snapshot("tray-collapsed-" + look);
    // A click on the bar, off its buttons, expands it.
    UI::Testing::click(*tray->panel(), QPoint(20, tray->panel()->height() / 2));
    harness().settle();
    EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::event);

    // A draft held open: choosing a task asks first.
    Platform::Shared(SharedKeys::selectedEvents).set({});
    Platform::Shared(SharedKeys::draftEvent).set(event("D", "Draft"));
    harness().settle();
    Platform::Shared(SharedKeys::selectedTask).set("T1");
    harness().settle();
    EXPECT_TRUE(tray->isShowingDiscardAlert());
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
    snapshot("tray-discard-alert-" + look);
    // Keep editing closes the alert and keeps the draft.
    tray->store().send(MacTrayFeature::KeepEditing{});
    harness().settle();
    harness().settle();
    EXPECT_FALSE(tray->isShowingDiscardAlert());
    EXPECT_TRUE(Platform::Shared(SharedKeys::draftEvent).value().has_value());
    window.reset();
  }
}

}  // namespace
}  // namespace Vorna::Testing
