/*
 * Drives focus, press and cursor handling through real widgets and Qt events. The focus tests
 * share a window with two fields attached to a FocusBinding and one left out; they move focus from
 * the binding, a store or the widgets and check that the other side follows. The last two tests
 * read CursorStack, whose state is shared across the application, so each checks that its entries
 * are gone again.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/CursorStack.hpp"
#include "platform/UI/FocusBinding.hpp"
#include "platform/UI/PressEffect.hpp"

using Platform::Animation;
using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

enum class Field { title, notes };

struct EditorFeature {
  struct State {
    std::optional<Field> focus;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, focus)
  };
  struct Focus {
    std::optional<Field> field;
    VORNA_FIELDS(Focus, field)
  };
  using Action = std::variant<Focus>;
  using Effect = Platform::Effect<Action>;
  Effect reduce(State& state, const Action& action) const {
    state.focus = std::get<Focus>(action).field;
    ++*sends;
    return {};
  }
  // Shared, so reduce can count while const and the test reads the same count even if the store
  // works on a copy of the feature.
  std::shared_ptr<int> sends = std::make_shared<int>(0);
};

class FocusTest : public testing::Test {
 protected:
  FocusTest() {
    auto* layout = new QVBoxLayout(&window);
    title = new QLineEdit;
    notes = new QLineEdit;
    unbound = new QLineEdit;
    layout->addWidget(title);
    layout->addWidget(notes);
    layout->addWidget(unbound);
    focus.attach(*title, Field::title);
    focus.attach(*notes, Field::notes);
    harness().show(window, {200, 200});
  }
  QWidget window;
  QLineEdit* title;
  QLineEdit* notes;
  QLineEdit* unbound;
  // Declared after window, so it is built on a live window and destroyed before it.
  FocusBinding<Field> focus{window};
};

}  // namespace

TEST_F(FocusTest, TheBindingMovesFocusAndFollowsItWithOldAndNewValues) {
  // Focus starts on the field the binding does not know, so the first change seen is from nullopt.
  unbound->setFocus(Qt::TabFocusReason);
  std::vector<std::pair<std::optional<Field>, std::optional<Field>>> seen;
  auto watch = focus.observe([&](auto old, auto now) { seen.emplace_back(old, now); });
  focus.set(Field::notes);
  EXPECT_TRUE(notes->hasFocus());
  title->setFocus(Qt::MouseFocusReason);  // the user clicks another field
  EXPECT_EQ(focus.value(), Field::title);
  unbound->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(focus.value(), std::nullopt);
  using P = std::pair<std::optional<Field>, std::optional<Field>>;
  EXPECT_EQ(seen, (std::vector<P>{{std::nullopt, Field::notes}, {Field::notes, Field::title}, {Field::title, std::nullopt}}));
}

TEST_F(FocusTest, SyncWithAStoreMovesFocusBothWaysWithoutEcho) {
  EditorFeature feature;
  auto sends = feature.sends;
  auto store = Platform::makeStore<EditorFeature>({}, feature);
  focus.sync(store, [](const EditorFeature::State& s) { return s.focus; },
             [](std::optional<Field> f) { return EditorFeature::Action{EditorFeature::Focus{f}}; });
  store.send(EditorFeature::Focus{Field::title});
  EXPECT_TRUE(title->hasFocus());
  EXPECT_EQ(*sends, 1);  // moving focus from the store sent nothing back
  notes->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(store.state().focus, Field::notes);
  // One send for the store's own action and one for the user's move; an echo would raise the
  // count.
  EXPECT_EQ(*sends, 2);
}

TEST_F(FocusTest, WindowDeactivationLeavesTheValueAlone) {
  focus.set(Field::title);
  // The window loses keyboard focus here, yet the value must not fall to nullopt as it does when
  // focus goes to an unattached field.
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(focus.value(), Field::title);
  QApplication::setActiveWindow(&window);
  EXPECT_EQ(focus.value(), Field::title);
}

TEST(PressEffect, PressDimsAndScalesClicksOnReleaseInsideAndHoldsACursorWhileHovered) {
  QWidget button;
  button.resize(40, 20);
  PressEffect press(button, {.pressedOpacity = 0.5, .disabledOpacity = 0.3, .pressedScale = 0.75,
                             .cursor = Qt::PointingHandCursor});
  int clicks = 0;
  press.clicked = [&] { ++clicks; };
  Testing::hover(button);
  EXPECT_EQ(CursorStack::top(), Qt::PointingHandCursor);
  // Press and release are sent by hand because they must land at different points: (5, 5) lies
  // inside the 40 x 20 button, (100, 5) does not.
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&button, &down);
  EXPECT_DOUBLE_EQ(press.opacity(), 0.5);
  EXPECT_DOUBLE_EQ(press.scale(), 0.75);
  QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(100, 5), QPointF(100, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&button, &outside);
  EXPECT_EQ(clicks, 0);  // released outside: no click
  Testing::click(button);
  EXPECT_EQ(clicks, 1);
  // Disabling under a resting pointer must change the opacity and withdraw the cursor entry at
  // once, with no leave event from the test.
  button.setEnabled(false);
  EXPECT_DOUBLE_EQ(press.opacity(), 0.3);
  EXPECT_EQ(CursorStack::depth(), 0);  // disabled: no hand
  Testing::click(button);
  EXPECT_EQ(clicks, 1);
}

TEST(CursorStack, TheTopEntryShowsAndTokensRemoveOnlyTheirOwn) {
  auto hand = CursorStack::push(Qt::PointingHandCursor);
  {
    auto resize = CursorStack::push(Qt::SizeHorCursor);
    EXPECT_EQ(CursorStack::top(), Qt::SizeHorCursor);
    hand.release();  // a lower entry leaving does not change what shows
    EXPECT_EQ(CursorStack::top(), Qt::SizeHorCursor);
  }
  // One token was released by a call and the other by leaving its scope; both ways remove the
  // entry.
  EXPECT_EQ(CursorStack::depth(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
