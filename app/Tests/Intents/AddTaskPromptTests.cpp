/*
 * Tests the prompt that asks for a task title, first as a bare feature in a store and then as a
 * shown view driven by key presses. The view sends actions to the store, and once the state is
 * submitted or cancelled it reports that state to a callback. PromptStage hosts the view and
 * records those reports. With a TestStore the actions coming from the view are received one by one
 * in order, while the snapshot test uses a plain store and needs no such bookkeeping.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Intents/AddTaskPromptView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
namespace {

using F = AddTaskPromptFeature;
using State = F::State;
namespace UT = Platform::UI::Testing;

// A send without a closure expects the state to stay as it was. That is how the blank titles, and
// everything sent after an answer, are shown to have no effect.
TEST(AddTaskPromptFeature, AddsOnlyATitleThatIsNotBlankAndTakesNothingOnceAnswered) {
  Platform::TestStore<F> store(State{});
  store.send(F::AddTapped{});  // blank: nothing
  // Blank text is still kept in the state exactly as typed; only adding it is refused.
  store.send(F::TitleChanged{" \n "}, [](State& s) { s.title = " \n "; });
  store.send(F::AddTapped{});
  store.send(F::TitleChanged{"  Call the bank "}, [](State& s) { s.title = "  Call the bank "; });
  // The title is submitted with its surrounding blanks, so the feature decides whether it is blank
  // but does not trim it.
  store.send(F::AddTapped{}, [](State& s) { s.submitted = "  Call the bank "; });
  store.send(F::TitleChanged{"later"});
  store.send(F::CancelTapped{});

  Platform::TestStore<F> cancelling(State{});
  cancelling.send(F::CancelTapped{}, [](State& s) { s.cancelled = true; });
  cancelling.send(F::AddTapped{});
}

// The callback captures `this`, so a stage must stay where it was built. The view is declared last
// and is therefore destroyed first, before the fields its callback writes to.
struct PromptStage {
  std::optional<State> answer;
  int answers = 0;
  std::unique_ptr<AddTaskPromptView> view;

  PromptStage(Platform::Store<F> store, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    view = std::make_unique<AddTaskPromptView>(AddTaskPromptView::Props{std::move(store), [this](const State& state) {
                                                 answer = state;
                                                 ++answers;
                                               }});
    Theme::setAppearance(*view, appearance);
    // The window takes the height the view asks for at this text size, with a fixed width of 380.
    harness().show(*view, QSize(380, view->sizeHint().height()));
  }
  QWidget& entry() const { return view->titleField().entry(); }
  AlertButton& add() const { return *view->buttons().primaryButton(); }
};

struct AddTaskPromptViewTest : testing::Test {
  Platform::SharedTesting::TemporaryHome home;
  AddTaskPromptViewTest() { loadEnglishStrings(); }
};

TEST_F(AddTaskPromptViewTest, OpensWithTheFocusInTheNamedFieldAndReturnAddsTheTitle) {
  Platform::TestStore<F> store(State{});
  PromptStage stage(store.store());
  // Lets pending events run first, so that the focus has reached the field before it is checked.
  harness().settle();
  EXPECT_TRUE(stage.entry().hasFocus());
  EXPECT_EQ(stage.entry().accessibleName(), QStringLiteral("What do you want to do?"));
  EXPECT_EQ(stage.view->accessibleName(), QStringLiteral("Add a Task"));
  EXPECT_FALSE(stage.add().isEnabled()) << "Add waits for a title";

  QTest::keyClick(&stage.entry(), Qt::Key_Return);  // blank: nothing is added
  // Return sends AddTapped even though the button is disabled; the feature ignores it for a blank
  // title, so no state change is given and no answer follows.
  store.receiveFromView(F::AddTapped{});
  harness().settle();
  EXPECT_EQ(stage.answers, 0);

  UT::type(stage.entry(), "Go");
  // Typing sends one change per key, so "Go" arrives as "G" and then "Go", and both must be
  // received in that order.
  for (const std::string title : {"G", "Go"}) {
    store.receiveFromView(F::TitleChanged{title}, [&](State& s) { s.title = title; });
  }
  harness().settle();
  EXPECT_TRUE(stage.add().isEnabled());
  QTest::keyClick(&stage.entry(), Qt::Key_Return);
  store.receiveFromView(F::AddTapped{}, [](State& s) { s.submitted = "Go"; });
  harness().settle();
  // Asserts that exactly one answer came, since the optional is dereferenced next.
  ASSERT_EQ(stage.answers, 1);
  EXPECT_EQ(stage.answer->submitted, "Go");
}

// Escape pressed in the text field must reach the prompt as a cancel, reported once and with
// nothing submitted.
TEST_F(AddTaskPromptViewTest, EscapeCancels) {
  Platform::TestStore<F> store(State{});
  PromptStage stage(store.store());
  harness().settle();
  QTest::keyClick(&stage.entry(), Qt::Key_Escape);
  store.receiveFromView(F::CancelTapped{}, [](State& s) { s.cancelled = true; });
  harness().settle();
  ASSERT_EQ(stage.answers, 1);
  EXPECT_TRUE(stage.answer->cancelled);
  EXPECT_EQ(stage.answer->submitted, std::nullopt);
}

TEST_F(AddTaskPromptViewTest, SnapshotsInLightAndDarkAndAtALargerTextSize) {
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/intents").toLocal8Bit());
  }
  int blankHeight = 0;
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string look = appearance == ZelCore::Appearance::light ? "light" : "dark";
    auto store = Platform::makeStore<F>(State{});
    PromptStage stage(store, appearance);
    harness().settle();
    // Measured before any text is typed, so it can be compared with the larger prompt below, which
    // is also blank.
    blankHeight = stage.view->sizeHint().height();
    EXPECT_TRUE(QFile::exists(harness().snapshot(*stage.view, "add-task-prompt-" + look)));
    UT::type(stage.entry(), "Call the bank");
    harness().settle();
    EXPECT_TRUE(QFile::exists(harness().snapshot(*stage.view, "add-task-prompt-typed-" + look)));
  }
  // Set before the large prompt is built, so its first layout already uses the bigger text.
  Platform::Shared(ZelCore::fontFactor).set(1.4);
  auto store = Platform::makeStore<F>(State{});
  PromptStage large(store);
  harness().settle();
  EXPECT_GT(large.view->sizeHint().height(), blankHeight) << "the texts scale with the text size";
  EXPECT_TRUE(QFile::exists(harness().snapshot(*large.view, "add-task-prompt-large")));
}

}  // namespace
}  // namespace Vorna::Testing
