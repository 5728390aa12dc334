/*
 * Exercises input controls, rows, the tray header, gradients, animations and the warning banner as
 * live widgets. Input tests give a widget a binding to a value the test owns, send clicks, keys or
 * accessibility actions, and read back both the value and what the widget shows. Animated tests
 * use the shared harness in steps: flush applies pending changes, advance moves time by a set
 * amount, and settle runs until things come to rest. The font factor, reduced motion and the
 * current warning are shared state, so the tests that change them also put them back.
 */
#include <gmock/gmock.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>

#include <chrono>
#include <limits>
#include <memory>

#include "app/Sources/Components/AnimatedGradient.hpp"
#include "app/Sources/Components/ExpandedTrayHeaderView.hpp"
#include "app/Sources/Components/GradientGlowStrokeView.hpp"
#include "app/Sources/Components/ListRow.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/RiveView.hpp"
#include "app/Sources/Components/SegmentButton.hpp"
#include "app/Sources/Components/TickedSlider.hpp"
#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/Components/ZelNumberStepper.hpp"
#include "app/Sources/Components/ZelSegmentedPicker.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/StackLayout.hpp"
#include "platform/VectorAnimation/LottieView.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::harness;
namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;
using Side = ZelNumberStepper::Side;

// A host window with a vertical stack. The widget must be declared before the layout, because
// members are initialized in declaration order and the layout's initializer takes the widget's
// address.
struct Window {
  QWidget widget;
  UI::StackLayout* layout = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 8}, &widget);
  template <class W>
  W* add(W* w, UI::ItemOptions options = {.alignment = UI::Alignment::fill}) {
    // Qt's parent-child ownership takes over here, so tests create widgets with new and do not
    // delete them. They go when the window's widget is destroyed.
    w->setParent(&widget);
    layout->add(w, options);
    return w;
  }
  void show(QSize size = {400, 300}) { harness().show(widget, size); }
};

// Fixes the size so that geometry checks do not depend on how the stack shares out its space. It
// returns the same pointer, so it can wrap a call to add.
template <class W>
W* sized(W* w, int width, int height) {
  w->setFixedSize(width, height);
  return w;
}

// Holds a value outside the widget, as an owner would. The binding captures this, so the object
// must stay in place for as long as the binding is used. Only writes through the binding raise the
// count; a test that assigns value directly is not counted, and the widget is not told.
template <class T>
struct Owned {
  T value;
  int writes = 0;
  Binding<T> binding() {
    return {[this] { return value; }, [this](T v) {
              value = v;
              ++writes;
            }};
  }
};

TEST(NumberStepper, PressesAddTheStepAndStopAtTheBounds) {
  struct Case {
    std::int64_t start, lower, upper, step;
    Side side;
    std::int64_t expected;
  };
  // A step that would pass a bound ends on it: 4 - 5 = -1 becomes 1, and 8 + 5 = 13 becomes 10.
  // The last two rows start on the bound they press towards, so the value stays.
  const Case cases[] = {
      {5, 1, 10, 1, Side::plus, 6},  {5, 1, 10, 1, Side::minus, 4}, {4, 1, 30, 5, Side::minus, 1},  // lands on the bound
      {8, 1, 10, 5, Side::plus, 10}, {10, 1, 10, 1, Side::plus, 10}, {1, 1, 10, 1, Side::minus, 1},
  };
  for (const auto& c : cases) {
    Owned<std::int64_t> owner{c.start};
    Window window;
    auto* stepper = window.add(new ZelNumberStepper({.accessibilityLabel = "Interval", .value = owner.binding(),
                                                     .range = {c.lower, c.upper}, .step = c.step}),
                               {});
    window.show();
    // Both buttons are areas of the one stepper widget, so the click is aimed at the centre of the
    // wanted side's rectangle.
    UI::Testing::click(*stepper, stepper->buttonRect(c.side).center().toPoint());
    harness().settle();
    EXPECT_EQ(owner.value, c.expected) << c.start << " step " << c.step;
    EXPECT_EQ(stepper->shownValue(), c.expected);
    EXPECT_EQ(stepper->valueText(), QString::number(c.expected));
  }
}

TEST(NumberStepper, DeadButtonsAndTheRangeIsEnforcedOnShowAndOnOutsideChanges) {
  // The start value -3 lies below the range 1 to 3, so merely showing the stepper has to write 1
  // back to the owner.
  Owned<std::int64_t> owner{-3};
  Window window;
  auto* stepper = window.add(new ZelNumberStepper({.accessibilityLabel = "Interval", .value = owner.binding(), .range = {1, 3}, .step = 1}), {});
  window.show();
  EXPECT_EQ(owner.value, 1);  // pulled up from the first display
  EXPECT_FALSE(stepper->isLive(Side::minus));
  EXPECT_TRUE(stepper->isLive(Side::plus));
  UI::Testing::click(*stepper, stepper->buttonRect(Side::minus).center().toPoint());
  EXPECT_EQ(owner.value, 1);
  owner.value = 99;  // changed elsewhere while shown
  // The assignment above bypasses the binding, so the stepper has to be asked to read again. It
  // finds 99, limits it to 3 and writes that back, which also swaps which of the two buttons is
  // live.
  stepper->refresh();
  EXPECT_EQ(owner.value, 3);
  EXPECT_TRUE(stepper->isLive(Side::minus));
  EXPECT_FALSE(stepper->isLive(Side::plus));

  // When both bounds are 7, there is no room on either side and both buttons are dead.
  Owned<std::int64_t> single{7};
  auto* one = window.add(new ZelNumberStepper({.accessibilityLabel = "One", .value = single.binding(), .range = {7, 7}, .step = 1}), {});
  harness().settle();
  EXPECT_FALSE(one->isLive(Side::minus));
  EXPECT_FALSE(one->isLive(Side::plus));
  EXPECT_EQ(ZelNumberStepper::buttonLabel(Side::minus), "Decrease");
  EXPECT_EQ(ZelNumberStepper::buttonLabel(Side::plus), "Increase");
  EXPECT_EQ(one->buttonHint(), "Changes the value by 1.");
  // Adding 5 to the largest value less one would overflow a signed 64-bit integer, which is
  // undefined behaviour in C++. The result therefore has to be the upper bound, not a wrapped sum.
  EXPECT_EQ(ZelNumberStepper::adding(std::numeric_limits<std::int64_t>::max() - 1, 5, {0, std::numeric_limits<std::int64_t>::max()}),
            std::numeric_limits<std::int64_t>::max());
}

TEST(NumberStepper, OneAdjustableAccessibilityElement) {
  Owned<std::int64_t> owner{2};
  Window window;
  window.add(new ZelNumberStepper({.accessibilityLabel = "Every", .value = owner.binding(), .range = {1, 3}, .step = 1}), {});
  window.show();
  auto element = UI::Testing::accessibleElement(window.widget, "Every");
  EXPECT_EQ(element.value, "2");
  EXPECT_THAT(element.actions, testing::Contains(UI::Accessibility::increaseActionName()));
  // Two increases from 2 in the range 1 to 3: the first reaches 3 and the second finds no room, so
  // accessibility actions keep to the same bounds as clicks. The decrease then leads back to 2.
  UI::Testing::performAccessibleAction(window.widget, "Every", UI::Accessibility::increaseActionName());
  UI::Testing::performAccessibleAction(window.widget, "Every", UI::Accessibility::increaseActionName());
  EXPECT_EQ(owner.value, 3);
  UI::Testing::performAccessibleAction(window.widget, "Every", UI::Accessibility::decreaseActionName());
  EXPECT_EQ(owner.value, 2);
  EXPECT_EQ(UI::Testing::accessibleElement(window.widget, "Every").value, "2");
}

enum class Range { day, week, month, year };

// The items follow the order of the enum, so segment 0 is day and segment 3 is year. The tests
// rely on this when they go from an index to a value. Reordering either list alone would break
// them.
ZelSegmentedPicker<Range>* makePicker(Window& window, Owned<Range>& owner) {
  return window.add(new ZelSegmentedPicker<Range>(
      {.selection = owner.binding(),
       .items = {{Range::day, "Day", "calendar"}, {Range::week, "Week", std::nullopt}, {Range::month, "Month", std::nullopt},
                 {Range::year, "Year", std::nullopt}}}));
}

// The pointer leaves every segment (wherever the window system's pointer happens to be).
void unhoverAll(ZelSegmentedPicker<Range>& picker) {
  for (int i = 0; i < picker.count(); ++i) UI::Testing::unhover(*picker.segment(i));
  harness().flush();
}

TEST(SegmentedPicker, ClicksChooseOnceAndTheSurfaceGlidesToTheChoice) {
  Owned<Range> owner{Range::week};
  Window window;
  auto* picker = makePicker(window, owner);
  window.show();
  EXPECT_EQ(picker->chosenIndex(), 1);
  EXPECT_EQ(picker->chosenSurface(), picker->segmentFrame(1));
  UI::Testing::click(*picker->segment(1));  // already chosen: no write
  EXPECT_EQ(owner.writes, 0);
  UI::Testing::click(*picker->segment(3));
  // A flush applies the click but leaves the glide unfinished. That is how the test can see the
  // new value already written while the surface is still on its way to segment 3.
  harness().flush();
  EXPECT_EQ(owner.value, Range::year);
  EXPECT_EQ(owner.writes, 1);
  EXPECT_NE(picker->chosenSurface(), picker->segmentFrame(3));  // still gliding
  harness().settle();
  EXPECT_EQ(picker->chosenSurface(), picker->segmentFrame(3));
  // Hover changes a segment's colours, so it is cleared before the resting colours are compared.
  unhoverAll(*picker);
  // Segments share the track equally.
  EXPECT_NEAR(picker->segmentFrame(0).width(), picker->segmentFrame(2).width(), 0.001);
  EXPECT_TRUE(picker->segment(3)->isChosen());
  EXPECT_EQ(picker->segment(3)->titleColor(), Theme::resolve(DC::neutral(), picker));
  EXPECT_EQ(picker->segment(0)->iconColor(), Theme::resolve(DC::gray(), picker));
  const auto year = UI::Testing::accessibleElement(window.widget, "Year");
  EXPECT_EQ(year.role, QAccessible::Button);
  EXPECT_TRUE(year.state.selected);
  EXPECT_FALSE(UI::Testing::accessibleElement(window.widget, "Day").state.selected);
}

TEST(SegmentedPicker, HoverSurvivesTheOrderOfLeaveAndEnter) {
  Owned<Range> owner{Range::day};
  Window window;
  auto* picker = makePicker(window, owner);
  window.show();
  unhoverAll(*picker);
  EXPECT_EQ(picker->hoveredValue(), std::nullopt);
  // The handlers are called directly to force an order that real pointer events might not give.
  // The late leave of segment 1 may clear only a hover that still belongs to segment 1; clearing
  // without that check would lose the hover on month.
  picker->pointerEntered(1);
  picker->pointerEntered(2);  // the neighbour's enter arrives first
  picker->pointerLeft(1);
  EXPECT_EQ(picker->hoveredValue(), Range::month);
  EXPECT_EQ(picker->segment(2)->titleColor(), Theme::resolve(DC::neutral(), picker));
  EXPECT_EQ(picker->segment(2)->iconColor(), Theme::resolve(DC::neutral(), picker));
  picker->pointerLeft(2);
  EXPECT_EQ(picker->hoveredValue(), std::nullopt);
  UI::Testing::hover(*picker->segment(0));
  EXPECT_EQ(picker->hoveredValue(), Range::day);
  EXPECT_EQ(picker->segment(0)->iconColor(), Theme::resolve(DC::customAccent(), picker));  // chosen wins
  UI::Testing::unhover(*picker->segment(0));
  EXPECT_EQ(picker->hoveredValue(), std::nullopt);
}

TEST(TickedSlider, StepsPositionsLabelsAndWrites) {
  struct Case {
    TickedSlider::Range range;
    int ticks;
    std::vector<double> positions;
  };
  // Positions are spread evenly with both ends included: 0.95 to 1.15 with five ticks gives 0.2 /
  // 4 = 0.05 between neighbours. With one tick the divisor would be zero, so the lower bound
  // stands alone.
  const Case cases[] = {
      {{0.95, 1.15}, 5, {0.95, 1.0, 1.05, 1.1, 1.15}},
      {{0, 1}, 2, {0, 1}},
      {{2, 4}, 1, {2}},  // fewer than two: one position
  };
  for (const auto& c : cases) {
    const auto got = TickedSlider::positions(c.range, c.ticks);
    ASSERT_EQ(got.size(), c.positions.size());
    // Steps such as 0.05 have no exact binary form, so the positions are compared with a small
    // tolerance.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.positions[i], 1e-9);
  }
  EXPECT_NEAR(TickedSlider::stepSize({0.95, 1.15}, 5), 0.05, 1e-12);

  Owned<double> owner{1.0};
  Window window;
  // Six labels are given for five tick marks, and the surplus "Extra" must not be shown.
  auto* slider = window.add(new TickedSlider({.value = owner.binding(), .range = {0.95, 1.15}, .numberOfTickMarks = 5,
                                              .tickLabels = {"Small", "Default", "Large", "X-Large", "XX-Large", "Extra"}}));
  window.show();
  const auto labels = slider->shownLabels();
  EXPECT_EQ(labels, (std::vector<QString>{"Small", "Default", "Large", "X-Large", "XX-Large"}));
  // The inner slider counts ticks, not values: 1.0 is one step of 0.05 above 0.95, so it stands at
  // 1.
  EXPECT_EQ(slider->slider().value(), 1);
  const auto frames = slider->labelFrames();
  // The outer labels stay within the widget's edges: the first begins at the left edge and the
  // last ends at the right one.
  EXPECT_DOUBLE_EQ(frames.front().left(), 0);
  EXPECT_NEAR(frames.back().right(), slider->width(), 0.5);
  // One key press moves one tick, from index 1 to 2, which is 0.95 + 2 * 0.05 = 1.05. End goes to
  // the last tick, whose value must match the upper bound.
  QTest::keyClick(&slider->slider(), Qt::Key_Right);
  EXPECT_NEAR(owner.value, 1.05, 1e-9);
  QTest::keyClick(&slider->slider(), Qt::Key_End);
  EXPECT_DOUBLE_EQ(owner.value, 1.15);
  EXPECT_EQ(slider->slider().geometry().left(), TickedSlider::defaultPadding);
}

TEST(ListRow, IconTitlePlaceholderAndDivider) {
  // The font factor is shared and decides whether a row shows its icon, so it is pinned before the
  // rows are built and set back to 1.0 at the end.
  Platform::Shared<double> factor(ZelCore::fontFactor);
  factor.set(1.0);
  Window window;
  auto* plain = window.add(new ListRow({.color = "3E95FF", .title = "Calendar"}));
  auto* withIcon = window.add(new ListRow({.color = "3E95FF", .icon = "calendar", .navigatorIndicator = "chevron.right",
                                           .showDivider = true, .title = "Calendar"}));
  auto* placeholder = window.add(new ListRow({.color = "3E95FF", .title = "", .titlePlaceholder = "Untitled"}));
  // With neither title nor placeholder the row must keep its height instead of collapsing.
  auto* empty = window.add(new ListRow({.color = "3E95FF", .title = ""}));
  window.show();
  EXPECT_DOUBLE_EQ(plain->textFrame().left(), 0);
  EXPECT_DOUBLE_EQ(withIcon->textFrame().left(), withIcon->iconFrame().right() + ListRow::spacing);
  EXPECT_TRUE(plain->dividerFrame().isEmpty());
  EXPECT_DOUBLE_EQ(withIcon->dividerFrame().left(), withIcon->textFrame().left());  // not under the icon
  EXPECT_DOUBLE_EQ(withIcon->dividerFrame().height(), 0.75);
  EXPECT_TRUE(placeholder->showsPlaceholder());
  EXPECT_EQ(placeholder->shownTitle(), "Untitled");
  EXPECT_EQ(placeholder->titleColor(), Theme::resolve(DC::neutral().opacity(0.25), placeholder));
  EXPECT_FALSE(empty->showsPlaceholder());
  EXPECT_EQ(empty->shownTitle(), "");
  EXPECT_GE(empty->height(), 36);  // an empty line of the padded height
  // At 1.7 the row drops its icon and the text moves to the left edge, where the icon was. The
  // test pins only the two ends, 1.0 and 1.7, and not the factor at which the change happens.
  factor.set(1.7);
  harness().settle();
  EXPECT_FALSE(withIcon->showsIcon());
  EXPECT_DOUBLE_EQ(withIcon->textFrame().left(), 0);
  factor.set(1.0);
}

TEST(TrayHeader, FixedHeightCloseButtonAndBackgroundLayers) {
  int closes = 0;
  Window window;
  // Filled by the content factory below when the header builds its content. The factory gives the
  // label away in a unique_ptr, so this pointer only observes it. It stays null if the factory is
  // not run, which the assertion catches before the pointer is used.
  QLabel* contentPtr = nullptr;
  auto* header = window.add(new ExpandedTrayHeaderView(
      {.title = "Vorna Account",
       .description = LocalizedStringKey("Take advantage of Cloud Sync by connecting a Vorna Account to the app."),
       .closeButtonAction = [&] { ++closes; },
       .background = ChildView{"gradient",
                               [] {
                                 return std::make_unique<AnimatedGradient>(
                                     AnimatedGradient::Props{.colors = {DC::customAccent()}, .duration = 4});
                               }},
       .backgroundContent = ChildView{"label", [&] {
                                        auto label = std::make_unique<QLabel>();
                                        contentPtr = label.get();
                                        return label;
                                      }}}));
  auto* bare = window.add(new ExpandedTrayHeaderView({.title = "Title only", .closeButtonAction = [] {}}));
  window.show({400, 400});
  EXPECT_EQ(header->height(), 160);
  EXPECT_EQ(bare->height(), 160);
  EXPECT_TRUE(bare->descriptionFrame().isEmpty());
  ASSERT_NE(contentPtr, nullptr);
  // mapTo turns the label's origin into header coordinates, so the check holds however deeply the
  // label is nested inside the header.
  EXPECT_EQ(QRect(contentPtr->mapTo(header, QPoint(0, 0)), contentPtr->size()), QRect(24, 24, 96, 96));
  EXPECT_EQ(QRect(header->backgroundView()->mapTo(header, QPoint(0, 0)), header->backgroundView()->size()),
            QRect(0, 0, header->width(), 160));
  EXPECT_GE(header->descriptionFrame().top(), header->titleFrame().bottom() + ExpandedTrayHeaderView::spacing - 0.01);
  EXPECT_LE(header->closeButton().geometry().right(), header->width() - 24);
  UI::Testing::click(header->closeButton());
  EXPECT_EQ(closes, 1);
}

// The card is 160 points high; a larger text size that needs more room grows it, so the
// description is never cut and the background still fills the whole card.
TEST(TrayHeader, LargerTextGrowsTheCardSoTheDescriptionIsWhole) {
  Platform::Shared<double> factor(ZelCore::fontFactor);
  factor.set(1.0);
  Window window;
  auto* header = window.add(new ExpandedTrayHeaderView(
      {.title = "Vorna Account",
       .description = LocalizedStringKey("Take advantage of Cloud Sync by connecting a Vorna Account to the app."),
       .closeButtonAction = [] {},
       .background = ChildView{"gradient", [] {
                                 return std::make_unique<AnimatedGradient>(
                                     AnimatedGradient::Props{.colors = {DC::customAccent()}, .duration = 4});
                               }}}));
  window.show({400, 600});
  EXPECT_EQ(header->height(), 160);
  // The scale 1.0 comes last on purpose: it shows that the card shrinks back after growing, and it
  // leaves the shared factor at its usual value for other tests.
  for (const double scale : {1.4, 1.7, 1.0}) {
    SCOPED_TRACE(scale);
    factor.set(scale);
    harness().settle();
    EXPECT_GE(header->height(), 160);
    // The half point of slack here and below absorbs rounding in the text layout.
    EXPECT_LE(header->descriptionFrame().bottom(), header->height() - ExpandedTrayHeaderView::padding + 0.5)
        << "the description ends inside the card's padding";
    {
      const QFontMetricsF metrics(customFont(ZelCore::TextStyle::subheadline, ZelCore::FontWeight::medium));
      const QString text = *header->descriptionText();
      // Measures the height the wrapped text needs at the width the description really has. The
      // height of 10000 is just ample room, so that the width alone decides where lines break.
      const double needed = metrics.boundingRect(QRectF(0, 0, header->descriptionFrame().width(), 10000), Qt::TextWordWrap, text).height();
      EXPECT_GE(header->descriptionFrame().height() + 0.5, needed) << "every line of it shows";
    }
    EXPECT_GE(header->titleFrame().top(), header->closeButton().geometry().bottom());
    EXPECT_EQ(header->backgroundView()->height(), header->height());
  }
  EXPECT_EQ(header->height(), 160) << "back at the usual size";
}

TEST(AnimatedGradient, HueSwingsBetweenMinusAndPlusTen) {
  struct Case {
    double elapsed, duration, hue;
  };
  // The hue moves linearly from -10 to 10 over one duration and back over the next. At 3 of 4
  // seconds it is -10 + 20 * 3/4 = 5; at 7 seconds it is three quarters of the way back, 10 - 15 =
  // -5.
  const Case cases[] = {{0, 1, -10}, {0.5, 1, 0}, {1, 1, 10}, {1.5, 1, 0}, {2, 1, -10}, {3, 4, 5}, {7, 4, -5}};
  for (const auto& c : cases) EXPECT_NEAR(AnimatedGradient::hueRotation(c.elapsed, c.duration), c.hue, 1e-9) << c.elapsed;
  const QColor red = QColor::fromHslF(0, 1, 0.5);
  EXPECT_NEAR(AnimatedGradient::rotatedHue(red, 10).hslHueF() * 360, 10, 0.5);
  // Hue is a circle, so red at 0 degrees turned by -10 has to wrap round to 350 and not become
  // negative.
  EXPECT_NEAR(AnimatedGradient::rotatedHue(red, -10).hslHueF() * 360, 350, 0.5);
  EXPECT_EQ(AnimatedGradient::rotatedHue(QColor(128, 128, 128), 10), QColor(128, 128, 128));  // no hue to turn
  // One colour still swings: the view paints it turned by the current rotation.
  Window window;
  auto* single = sized(window.add(new AnimatedGradient({.colors = {DC::customAccent()}, .duration = 1}), {}), 40, 20);
  window.show();
  EXPECT_NEAR(single->currentHueRotation(), -10, 1e-6);
  // Half of the one-second duration brings the hue from -10 to 0. It moves 20 degrees a second, so
  // the tolerance of 0.5 allows for 25 milliseconds of timing error.
  harness().advance(std::chrono::milliseconds(500));
  EXPECT_NEAR(single->currentHueRotation(), 0, 0.5);
}

TEST(GradientGlow, StopsLayersAndRenewalsOnTheClock) {
  // The rules have to hold for whatever set is generated, so fifty sets are checked: five stops
  // each, locations from 0 up to but not including 1, in rising order with equal neighbours
  // allowed.
  for (int i = 0; i < 50; ++i) {
    const auto stops = GradientGlowStrokeView::makeStops();
    ASSERT_EQ(stops.size(), 5U);
    for (std::size_t k = 0; k < stops.size(); ++k) {
      EXPECT_GE(stops[k].location, 0.0);
      EXPECT_LT(stops[k].location, 1.0);
      if (k > 0) {
        EXPECT_LE(stops[k - 1].location, stops[k].location);
      }
    }
  }
  // Renewals wait on the clock dependency. With a test clock the two-second interval passes only
  // when the test advances it, so the number of generated gradients can be predicted.
  auto clock = std::make_shared<Platform::TestClock>();
  int generated = 0;
  const auto generator = [&] {
    ++generated;
    return GradientGlowStrokeView::makeStops();
  };
  Window window;
  auto* card = sized(window.add(new QWidget(), {}), 120, 60);
  GradientGlowStrokeView* glow = nullptr;
  // The override is in force only while the inner callback runs. Attaching and showing both happen
  // inside it, so that the glow picks up the test clock; the test keeps its own pointer to advance
  // the same clock later.
  Platform::withDependencies([&](Platform::DependencyValues& d) { d.set<Platform::ContinuousClockKey>(clock); }, [&] {
    glow = GradientGlowStrokeView::attach(*card, {.shape = GradientGlowStrokeView::roundedRect(12), .lineWidths = {2, 4, 6},
                                                  .blurs = {0, 4}, .updateInterval = 2, .animationDurations = {1, 2, 3},
                                                  .gradientGenerator = generator});
    window.show();
  });
  // Three widths and three durations but only two blurs are given, so the number of layers follows
  // the shortest list.
  EXPECT_EQ(glow->layerCount(), 2U);
  // The glow lies over the whole card, so it has to let mouse events through to the card beneath.
  EXPECT_TRUE(glow->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(glow->geometry(), card->rect());
  EXPECT_EQ(generated, 1);  // at once on showing
  clock->advance(std::chrono::seconds(2));
  // Flushed twice so that work queued during the first round also runs before the count is read.
  harness().flush();
  harness().flush();
  EXPECT_EQ(generated, 2);
  clock->advance(std::chrono::seconds(2));
  harness().flush();
  harness().flush();
  EXPECT_EQ(generated, 3);
  harness().settle();
  // After settling, the second layer has finished its animation and shows the current stops.
  EXPECT_EQ(glow->presentedStops(1), glow->stops());

  // Reduced motion: one gradient, never renewed.
  UI::Animator::shared().setReducedMotion(true);
  int reduced = 0;
  auto* other = sized(window.add(new QWidget(), {}), 60, 30);
  Platform::withDependencies([&](Platform::DependencyValues& d) { d.set<Platform::ContinuousClockKey>(clock); }, [&] {
    GradientGlowStrokeView::attach(*other, {.lineWidths = {2}, .blurs = {2}, .updateInterval = 1, .animationDurations = {1},
                                            .gradientGenerator = [&] {
                                              ++reduced;
                                              return GradientGlowStrokeView::makeStops();
                                            }});
    harness().settle();
  });
  // Five intervals of one second pass here, yet the count must stay at the one gradient made on
  // showing.
  clock->advance(std::chrono::seconds(5));
  harness().flush();
  // The animator is shared by the whole process, so animation has to be switched on again for the
  // tests that follow.
  UI::Animator::shared().setReducedMotion(false);
  EXPECT_EQ(reduced, 1);
}

TEST(RiveView, FindsByNameOrListingElseShowsThePlaceholder) {
  // Two entries have the same file name, one at the top and one in a folder, which lets the test
  // tell a direct hit from one found through the listing.
  const VornaAnimations::Resource resources[] = {
      {"Animations/listed-only.json", "{}"}, {"vorna-animation.json", "{}"}, {"notes.txt", ""}, {"Other/vorna-animation.json", "{\"x\":1}"}};
  struct Case {
    std::string name;
    std::optional<std::string_view> path;
  };
  // "notes" finds nothing because its only match is not a .json file. Letter case counts, so
  // "Vorna-Animation" does not match, and an empty name matches nothing.
  const Case cases[] = {{"vorna-animation", "vorna-animation.json"},  // direct wins over the listing
                        {"listed-only", "Animations/listed-only.json"},
                        {"notes", std::nullopt},
                        {"Vorna-Animation", std::nullopt},
                        {"", std::nullopt}};
  for (const auto& c : cases) {
    const auto found = RiveView::find(c.name, resources);
    ASSERT_EQ(found.has_value(), c.path.has_value()) << c.name;
    if (found) {
      EXPECT_EQ(found->path, *c.path);
    }
  }
  Window window;
  auto* missing = sized(window.add(new RiveView({.fileName = "no-such-animation"}), {}), 40, 40);
  auto* shipped = sized(window.add(new RiveView({.fileName = "vorna-animation"}), {}), 24, 24);
  window.show();
  EXPECT_TRUE(missing->showsPlaceholder());
  // An assertion rather than an expectation, because the lines below use the player and must not
  // run when only the placeholder is there.
  ASSERT_FALSE(shipped->showsPlaceholder());
  EXPECT_EQ(shipped->player()->geometry(), shipped->rect());
  EXPECT_EQ(shipped->player()->totalFrames(), 60U);
  EXPECT_DOUBLE_EQ(shipped->player()->frameRate(), 30);
  // Renders one frame and counts the pixels that are not fully transparent. More than 50 of the 48
  // * 48 = 2304 proves that something is drawn without tying the test to an exact image.
  const QImage frame = shipped->player()->render(12, {48, 48});
  int painted = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) painted += qAlpha(frame.pixel(x, y)) > 0 ? 1 : 0;
  }
  EXPECT_GT(painted, 50);
}

TEST(PickerRowSelection, TheMarkScalesInOverAQuarterSecond) {
  Window window;
  auto* row = window.add(new PickerButton({.title = "Work", .multiSelect = true}));
  window.show();
  EXPECT_DOUBLE_EQ(row->markPresence(), 1.0);  // nothing animates at creation
  // Selecting the row swaps the symbol at once and scales the new one in, so right after the flush
  // the mark is already the filled one but still small.
  row->setProps({.title = "Work", .isSelected = true, .multiSelect = true});
  harness().flush();
  EXPECT_EQ(row->mark(), "checkmark.circle.fill");
  EXPECT_LT(row->markPresence(), 0.5);
  // This is half of the 250 milliseconds. The wide bounds from 0.2 to 0.8 leave room for the
  // easing curve and for frame timing.
  harness().advance(std::chrono::milliseconds(125));
  EXPECT_GT(row->markPresence(), 0.2);
  EXPECT_LT(row->markPresence(), 0.8);
  // Together with the first advance this makes 275 milliseconds, just past the end, so the mark
  // must be at its full size.
  harness().advance(std::chrono::milliseconds(150));
  EXPECT_DOUBLE_EQ(row->markPresence(), 1.0);
  row->setProps({.title = "Work", .isSelected = true, .multiSelect = true});  // unchanged: no animation
  harness().flush();
  EXPECT_DOUBLE_EQ(row->markPresence(), 1.0);
}

TEST(WarningBannerChange, AReplacingWarningChangesInPlaceOnTheSpring) {
  // The overlay shows whatever warning this shared key holds. Clearing it first keeps a warning
  // left by another test from appearing, and the last lines clear it again.
  Platform::Shared<std::optional<Warning>> key(DesignKeys::warning);
  key.set(std::nullopt);
  QWidget content;
  // Declared after the content widget, so it is destroyed first, while the widget it refers to
  // still exists.
  CustomWarning overlay(content);
  harness().show(content, {500, 400});
  key.set(Warning::withResolvedTitle("Saved", std::nullopt, WarningType::success));
  harness().settle();
  ASSERT_NE(overlay.banner(), nullptr);
  EXPECT_EQ(overlay.banner()->presentedIconColor(), Theme::resolve(DC::green(), overlay.banner()));
  key.set(Warning::withResolvedTitle("Sync failed", std::nullopt, WarningType::error));
  // Stops the change partway: the banner already carries the new name, while its icon colour is
  // still moving from green to red.
  harness().flush();
  harness().advance(std::chrono::milliseconds(100));
  EXPECT_EQ(overlay.banner()->accessibleName(), "Sync failed");
  EXPECT_GT(overlay.banner()->changeProgress(), 0.0);
  EXPECT_LT(overlay.banner()->changeProgress(), 1.0);  // still changing
  EXPECT_NE(overlay.banner()->presentedIconColor(), Theme::resolve(DC::red(), overlay.banner()));
  harness().settle();
  EXPECT_DOUBLE_EQ(overlay.banner()->changeProgress(), 1.0);
  EXPECT_EQ(overlay.banner()->presentedIconColor(), Theme::resolve(DC::red(), overlay.banner()));
  key.set(Warning::withResolvedTitle("Sync failed", std::nullopt, WarningType::error));  // equal: nothing starts
  harness().flush();
  EXPECT_DOUBLE_EQ(overlay.banner()->changeProgress(), 1.0);
  key.set(std::nullopt);
  harness().settle();
}

}  // namespace
