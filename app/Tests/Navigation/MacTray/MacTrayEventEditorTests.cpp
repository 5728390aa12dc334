/*
 * Puts the real tray widget in a window and works its event editor with clicks, keys and store
 * actions. Selecting E1 through the shared selection makes the tray build the editor as its panel;
 * the tests then look at which panel is shown, which save control the header has and whether the
 * discard alert is up. After each step the harness has to settle, so that the store's change has
 * reached the widgets before they are inspected.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Navigation/MacTray/CollapsedEventEditorView.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayView.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorForm.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Navigation/MacTray/TrayFakes.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using SaveControl = EventEditorDisplay::SaveControl;

// The tray over a window, with an event of the local calendar selected.
struct TrayEventEditor : testing::Test {
  // Fills itself with the theme's background colour, resolved for its own appearance, so the tray
  // is drawn over the surface it expects.
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  };
  Platform::SharedTesting::TemporaryHome home;
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  std::unique_ptr<Window> window;
  // Not owned here: the window is its Qt parent and deletes it, so the pointer is valid only while
  // `window` is.
  MacTrayView* tray = nullptr;

  TrayEventEditor() {
    loadEnglishStrings();
    // Starts from the current defaults and replaces just the tray's store, so the other
    // dependencies stay as they were.
    auto values = previous;
    values.set<MacTrayStoreKey>(fakeStore(std::make_shared<FakeTasks>()));
    Platform::DependencyValues::setProcessDefault(values);
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1", "Design review")});
  }
  ~TrayEventEditor() override {
    // The window goes first, and the tray and its store with it, while the fake dependencies they
    // were made with are still installed.
    window.reset();
    Platform::DependencyValues::setProcessDefault(previous);
  }
  void make(QSize size = {900, 760}) {
    window = std::make_unique<Window>();
    tray = new MacTrayView({Platform::makeStore<MacTrayFeature>(MacTrayFeature::State{})}, window.get());
    tray->setGeometry(QRect(QPoint(0, 0), size));
    harness().show(*window, size);
    harness().settle();
  }
  // Null whenever the tray shows something else, such as the collapsed bar. The panel may be
  // rebuilt, so tests call this again after each step instead of keeping the pointer.
  EventEditorView* editor() const { return dynamic_cast<EventEditorView*>(tray->panel()); }
  void open() {
    Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
    harness().settle();
    harness().settle();
  }
};

TEST_F(TrayEventEditor, SelectingAnEventOpensTheEditorWhoseButtonsCollapseAndAskBeforeDiscarding) {
  make();
  open();
  ASSERT_NE(editor(), nullptr);
  UI::Testing::click(editor()->collapseButton());
  harness().settle();
  EXPECT_EQ(tray->content().kind, MacTrayContent::Kind::collapsedEvent);
  EXPECT_NE(dynamic_cast<CollapsedEventEditorView*>(tray->panel()), nullptr);
  tray->store().send(MacTrayFeature::ExpandEventEditor{});
  harness().settle();
  ASSERT_NE(editor(), nullptr);

  // A changed title: closing asks first and keeps the editor.
  auto& title = editor()->form()->titleField();
  title.entry().setFocus();
  // Moves the cursor to the end, so the typed "!" is added to "Design review" and does not land
  // elsewhere in it.
  QTest::keyClick(&title.entry(), Qt::Key_End);
  QTest::keyClicks(&title.entry(), "!");
  harness().settle();
  EXPECT_EQ(editor()->shownSaveControl(), SaveControl::save);
  UI::Testing::click(editor()->closeButton());
  harness().settle();
  EXPECT_TRUE(tray->isShowingDiscardAlert());
  // The close is only pending: E1 stays selected until the alert is answered.
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value(), std::vector<std::string>{"E1"});
  tray->store().send(MacTrayFeature::KeepEditing{});
  harness().settle();
  harness().settle();
  EXPECT_FALSE(tray->isShowingDiscardAlert());
  ASSERT_NE(editor(), nullptr);
}

TEST_F(TrayEventEditor, WhileSavingTheHeaderShowsTheLoaderAndTheEditorStaysOpen) {
  make();
  open();
  ASSERT_NE(editor(), nullptr);
  using F = EventEditorFeature;
  // Raises the flag through the editor's binding, so the saving state can be held for as long as
  // the test needs without a real save.
  tray->store().send(MacTrayFeature::EventEditorAction{"E1", Platform::BindingAction<F::State>::set<&F::State::isSavingPendingEventEdit>(true)});
  harness().settle();
  EXPECT_EQ(editor()->shownSaveControl(), SaveControl::loader);
  // The click must have no effect: closing now would take the editor away in the middle of the
  // save.
  UI::Testing::click(editor()->closeButton());
  harness().settle();
  EXPECT_NE(editor(), nullptr);
  tray->store().send(MacTrayFeature::EventEditorAction{"E1", Platform::BindingAction<F::State>::set<&F::State::isSavingPendingEventEdit>(false)});
  harness().settle();
  // No edit was made, so once the flag is down there is nothing to save and the header shows no
  // control.
  EXPECT_EQ(editor()->shownSaveControl(), SaveControl::none);
}

TEST_F(TrayEventEditor, InAShortWindowTheHeaderStaysAndTheFormScrolls) {
  // 420 high instead of the usual 760, too low for the whole form.
  make({900, 420});
  open();
  ASSERT_NE(editor(), nullptr);
  // The card must fit between the window's edges, so the height that is missing has to come from
  // the form.
  EXPECT_LE(tray->card().geometry().bottom(), 420);
  EXPECT_GE(tray->card().geometry().top(), 0);
  auto* scroll = editor()->formScroll();
  ASSERT_NE(scroll, nullptr);
  // A maximum above zero means the form is taller than its viewport and can be scrolled.
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(editor()->closeButton().isVisible());
}

}  // namespace
}  // namespace Vorna::Testing
