/*
 * Tests what happens to controls that already exist: they are given new props, keys, a new width,
 * an appearance or a text scale, and are then read again. Counters captured by the callbacks tell
 * which version of an action ran, and weak pointers tell whether a part was kept or deleted.
 * Changes are followed by a flush or a settle wherever the result depends on layout or on parts
 * being swapped.
 */
#include <gmock/gmock.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/ErrorMessageView.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/Components/OverlayContentView.hpp"
#include "app/Sources/Components/RiveView.hpp"
#include "platform/VectorAnimation/LottieView.hpp"
#include "app/Sources/Components/TagsView.hpp"
#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/FontManager.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/StackLayout.hpp"

// Updating a control through setProps changes what it shows and keeps what it made: its parts and
// the caller's children survive, and only the parts whose props changed move.

namespace {

using namespace Vorna;
using Vorna::Testing::harness;
namespace UI = Platform::UI;

// A vertical stack to show controls in. The widget must stay declared before the layout, whose
// initializer takes its address.
struct Window {
  QWidget widget;
  UI::StackLayout* layout = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 8}, &widget);
  template <class W>
  W* add(W* w) {
    // From here the window owns the control, so tests pass new or released pointers and never
    // delete them.
    w->setParent(&widget);
    // Fill makes the control follow the window's width, which the error message test relies on
    // when it narrows the window.
    layout->add(w, {.alignment = UI::Alignment::fill});
    return w;
  }
  void show(QSize size = {480, 300}) { harness().show(widget, size); }
};

// Searches all levels below the root. A widget counts as visible only when its ancestors are too,
// so the result is empty until the window has been shown.
template <class W>
std::vector<W*> visible(QWidget& root) {
  std::vector<W*> out;
  for (auto* w : root.findChildren<W*>()) {
    if (w->isVisible()) out.push_back(w);
  }
  return out;
}

// The key goes straight to the given widget, whether or not it has the focus; the flush lets its
// effects finish.
void key(QWidget& w, Qt::Key k) {
  QTest::keyClick(&w, k);
  harness().flush();
}

// The steps run on one header, each starting from what the last one left, so they cover the
// transitions as well as the end states.
TEST(ComponentProps, ModalHeaderSwapsItsTrailingControlAndKeepsTheCallersAccessoryByKey) {
  // Counts runs of the accessory's factory, which is what tells a kept accessory from one made
  // again.
  int made = 0;
  // Each call returns a new factory under the given key. Equal keys must be enough for the header
  // to keep its widget, although the function objects differ.
  const auto accessory = [&made](std::string key) {
    return ChildView{std::move(key), [&made] {
                       ++made;
                       auto label = std::make_unique<QLabel>("accessory");
                       label->setAccessibleName("accessory");
                       return label;
                     }};
  };
  int closes = 0, saves = 0;
  const auto props = [&](std::string title, std::optional<ChildView> child) {
    return ModalHeaderView::Props{.title = LocalizedStringKey(std::move(title)),
                                  .leadingTitleAccessory = std::move(child),
                                  .closeButtonAction = [&] { ++closes; }};
  };
  Window window;
  auto* header = window.add(new ModalHeaderView(props("Edit project", accessory("a"))));
  window.show();
  // Weak, so it turns null by itself if the header deletes the accessory.
  QPointer<QWidget> first = header->leadingTitleAccessory();
  ASSERT_NE(first, nullptr);
  // Hidden buttons are counted as well, so the number can hold while the trailing control changes.
  const auto buttons = header->findChildren<PaintedButton*>().size();

  struct Step {
    std::string name;
    ModalHeaderView::Props props;
    ModalHeaderView::Trailing trailing;
    int made;            // accessories made so far
    bool sameAccessory;  // still the first one
    QString title;
  };
  std::vector<Step> steps;
  steps.push_back({"a new title keeps the accessory", props("Rename project", accessory("a")),
                   ModalHeaderView::Trailing::closeButton, 1, true, "Rename project"});
  {
    // The close action is still given here, so this also shows that processing takes precedence
    // over it.
    auto p = props("Rename project", accessory("a"));
    p.isProcessing = true;
    steps.push_back({"processing shows the loader", std::move(p), ModalHeaderView::Trailing::loader, 1, true, "Rename project"});
  }
  {
    auto p = props("Rename project", accessory("a"));
    p.trailingButtonTitle = LocalizedStringKey("Save");
    p.trailingButtonAction = [&] { ++saves; };
    steps.push_back({"a titled action shows the text button", std::move(p), ModalHeaderView::Trailing::textButton, 1, true,
                     "Rename project"});
  }
  // These props carry no title or action for a text button, so the close button comes back along
  // with the new accessory.
  steps.push_back({"another key makes the accessory again", props("Rename project", accessory("b")),
                   ModalHeaderView::Trailing::closeButton, 2, false, "Rename project"});
  for (auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Moved out of the step, which is why the loop takes it by non-const reference; the expected
    // values are separate fields and stay readable.
    header->setProps(std::move(step.props));
    harness().settle();
    EXPECT_EQ(header->trailing(), step.trailing);
    EXPECT_EQ(made, step.made);
    EXPECT_EQ(header->accessoriesMade(), step.made);
    // After the change from key "a" to "b" the old pointer is null or names the old widget, and
    // neither equals the new accessory.
    EXPECT_EQ(header->leadingTitleAccessory() == first.data(), step.sameAccessory);
    EXPECT_TRUE(UI::Testing::Harness::find(*header, step.title).isVisible());
    EXPECT_EQ(visible<LoaderView>(*header).size(), step.trailing == ModalHeaderView::Trailing::loader ? 1U : 0U);
    EXPECT_EQ(visible<CloseButton>(*header).size(), step.trailing == ModalHeaderView::Trailing::closeButton ? 1U : 0U);
    EXPECT_EQ(header->findChildren<PaintedButton*>().size(), buttons);  // nothing was built again
  }
  // The save action left with the props that brought it, so this click may only move the closes
  // counter.
  UI::Testing::click(*visible<CloseButton>(*header).front());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(saves, 0);

  // A large symbol takes the title's row, and the accessory goes with the title.
  auto p = props("Rename project", accessory("b"));
  p.icon = "folder.fill";
  header->setProps(std::move(p));
  harness().settle();
  EXPECT_EQ(header->leadingTitleAccessory(), nullptr);
  EXPECT_TRUE(UI::Testing::Harness::find(*header, "Rename project").isVisible());
}

// The counters are never reset, so the expected numbers are running totals. Return and Escape are
// pressed once per step: the primary goes 1, 2, 2, 3 because the disabled step adds nothing, and
// the secondary goes 0, 1, 2, 3 because Escape still cancels while the primary is disabled.
TEST(ComponentProps, ModalButtonsShowTheButtonsTheyAreGivenAndTheKeysFollowThem) {
  int primary = 0, secondary = 0;
  const auto props = [&](bool withSecondary, bool disabled) {
    return ModalButtonsView::Props{.primaryButtonTitle = LocalizedStringKey("Save"),
                                   .secondaryButtonTitle = withSecondary ? std::optional<LocalizedStringKey>("Cancel") : std::nullopt,
                                   .primaryButtonAction = [&] { ++primary; },
                                   .secondaryButtonAction = [&] { ++secondary; },
                                   .isDisabled = disabled};
  };
  Window window;
  auto* row = window.add(new ModalButtonsView(props(false, false)));
  window.show();
  // Taken while only the primary shows. The number must hold once Cancel appears, so the second
  // button has to exist, hidden, from the start.
  const auto made = row->findChildren<AlertButton*>().size();
  struct Step {
    std::string name;
    bool withSecondary;
    bool disabled;
    int primaryAfterKeys;
    int secondaryAfterKeys;
  };
  const Step steps[] = {
      {"only the primary: Escape does nothing", false, false, 1, 0},
      {"both: Escape cancels", true, false, 2, 1},
      {"disabled: Return does nothing", true, true, 2, 2},
      {"enabled again", true, false, 3, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    row->setProps(props(step.withSecondary, step.disabled));
    harness().settle();
    // The accessor gives null for a button that is not offered, even though the hidden widget is
    // kept.
    EXPECT_EQ(row->secondaryButton() != nullptr, step.withSecondary);
    EXPECT_EQ(visible<AlertButton>(*row).size(), step.withSecondary ? 2U : 1U);
    EXPECT_EQ(row->primaryButton()->isEnabled(), !step.disabled);
    // Sent to the window and not to a button, since the row has to answer these keys without
    // having the focus.
    key(window.widget, Qt::Key_Return);
    key(window.widget, Qt::Key_Escape);
    EXPECT_EQ(primary, step.primaryAfterKeys);
    EXPECT_EQ(secondary, step.secondaryAfterKeys);
    EXPECT_EQ(row->findChildren<AlertButton*>().size(), made);
  }
  // The Cancel button carries the "esc" hint, any other secondary title none.
  EXPECT_EQ(row->secondaryButton()->accessibleName(), "Cancel");
}

TEST(ComponentProps, TagsMakeTheirChipsAgainOnlyWhenTheTagsChange) {
  // The shared list that ids are resolved against. An id missing from it, such as "gone", yields
  // no chip.
  Platform::Shared<Platform::IdentifiedArray<ZelCore::UserTag>>(DesignKeys::allTags)
      .set(Platform::IdentifiedArray<ZelCore::UserTag>(std::vector<ZelCore::UserTag>{
          {"a", "Work", "3E95FF", Platform::Date(0)}, {"b", "Home", "FE7100", Platform::Date(0)}}));
  int taps = 0;
  Window window;
  auto* tags = window.add(new TagsView({.tagIDs = {"a"}, .onAddTagTap = [&] { ++taps; }}));
  window.show();
  // Weak, so a chip that was thrown away could not pass for the one kept.
  QPointer<TagView> chip = tags->findChild<TagView*>();
  ASSERT_NE(chip, nullptr);
  // The ids differ but resolve to the same single tag, so the chip must survive. The action adds
  // 10 where the old one added 1, which shows which of them a click runs.
  tags->setProps({.tagIDs = {"a", "gone"}, .onAddTagTap = [&] { taps += 10; }});  // the same tags shown
  harness().settle();
  EXPECT_EQ(tags->findChild<TagView*>(), chip.data());
  UI::Testing::click(*tags->addButton());
  EXPECT_EQ(taps, 10);  // the new action
  EXPECT_EQ(tags->addButton()->accessibleName(), "plus");

  // Chips follow the order of the ids, not that of the shared list, so "Home" comes first.
  tags->setProps({.tagIDs = {"b", "a"}, .onAddTagTap = [&] { ++taps; }});
  harness().settle();
  ASSERT_EQ(tags->tags().size(), 2U);
  EXPECT_EQ(tags->tags()[0].name, "Home");
  EXPECT_EQ(tags->findChildren<TagView*>().size(), 2U);

  // Without an action there is no add button, and without ids there are no chips.
  tags->setProps({.tagIDs = {}});
  harness().settle();
  EXPECT_EQ(tags->addButton(), nullptr);
  EXPECT_TRUE(tags->findChildren<TagView*>().empty());
}

// Measured through size hints alone, so the tooltip needs no window.
TEST(ComponentProps, TooltipContentShowsOnlyThePartsItIsGiven) {
  OverlayContentView tip({.title = "Add"});
  const int plainHeight = tip.sizeHint().height();
  tip.setProps({.title = "Add", .description = LocalizedStringKey("Adds a task to the inbox."), .shortcut = QKeySequence(Qt::CTRL | Qt::Key_N)});
  harness().flush();
  EXPECT_GT(tip.sizeHint().height(), plainHeight);
  EXPECT_EQ(tip.accessibleDescription(), "Adds a task to the inbox.");
  // New props replace the old ones as a whole: the description and shortcut left out here are
  // gone, and the height returns to that of a bare title.
  tip.setProps({.title = "A title much wider than the tooltip's column of text"});
  harness().flush();
  EXPECT_EQ(tip.sizeHint().height(), plainHeight);
  EXPECT_GT(tip.sizeHint().width(), 160 + 24);  // a long title is never wrapped
}

// Two counters, so that a click running the replaced action would be noticed.
TEST(ComponentProps, ButtonsFollowTheirNewProps) {
  int first = 0, second = 0;
  Window window;
  auto* button = window.add(new ZelButton({.text = "Get Started", .trailingIcon = "arrow.forward", .action = [&] { ++first; }}));
  window.show();
  button->setProps({.text = "Done", .action = [&] { ++second; }});
  harness().flush();
  EXPECT_EQ(button->accessibleName(), "Done");
  UI::Testing::click(*button);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// Tab moves from the button to the switch in the order they were added. Return and Space both
// press the button, while only Space flips the switch.
TEST(ComponentProps, TabWalksTheButtonAndTheSwitchAndTheKeysPressThem) {
  int presses = 0;
  // Keeps each reported value, so an extra report would show as well as a wrong one.
  std::vector<bool> switched;
  Window window;
  auto* button = window.add(new ZelButton({.text = "Get Started", .action = [&] { ++presses; }}));
  auto* toggle = window.add(new AnimatedSwitch({.isOn = true, .onSwitch = [&](bool on) { switched.push_back(on); }}));
  window.show();
  button->setFocus();
  key(*button, Qt::Key_Return);
  key(*button, Qt::Key_Space);
  EXPECT_EQ(presses, 2);
  key(*button, Qt::Key_Tab);
  // An ASSERT, since the keys below are meant for a switch that has the focus.
  ASSERT_TRUE(toggle->hasFocus());
  key(*toggle, Qt::Key_Space);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(switched, std::vector<bool>{false});
  key(*toggle, Qt::Key_Return);  // a switch is flipped by Space, as a click does; Return is not its key
  EXPECT_EQ(switched, std::vector<bool>{false});
  EXPECT_EQ(presses, 2);
}

// The player is kept while the name stays the same, removed when no animation has the name, and
// made anew when a known name returns.
TEST(ComponentProps, AnAnimationViewPlaysTheNamedAnimationOrItsPlaceholder) {
  Window window;
  auto* view = window.add(new RiveView({.fileName = "vorna-animation"}));
  // A fixed size gives the geometry check at the end a known area for the player to fill.
  view->setFixedSize(24, 24);
  window.show();
  ASSERT_FALSE(view->showsPlaceholder());
  // Weak, so that the player's deletion can be seen once the placeholder has taken over.
  QPointer<UI::LottieView> player = view->player();
  view->setProps({.fileName = "vorna-animation"});  // the same name goes on playing
  EXPECT_EQ(view->player(), player.data());
  view->setProps({.fileName = "no-such-animation"});
  harness().settle();
  EXPECT_TRUE(view->showsPlaceholder());
  EXPECT_TRUE(player.isNull());
  view->setProps({.fileName = "vorna-animation"});
  harness().settle();
  ASSERT_FALSE(view->showsPlaceholder());
  EXPECT_TRUE(view->player()->isVisible());
  EXPECT_EQ(view->player()->geometry(), view->rect());
}

// The height of one line in a wide window is the measure for the later checks: at least twice that
// when narrow, exactly that for a short text.
TEST(ComponentProps, AnErrorMessageWrapsWithinTheWidthItIsGiven) {
  const std::string message = "The calendar could not be reached. Check the connection and try again.";
  int taps = 0;
  Window window;
  auto* error = window.add(new ErrorMessageView(
      {.color = ZelCore::DesignColor::red(), .message = message, .title = "Sync failed", .action = [&] { ++taps; }}));
  // Finds the message by its text, so after a change the new text has to be passed in.
  const auto messageHeight = [&](const std::string& shown) {
    return UI::Testing::accessibleElement(*error, QString::fromStdString(shown)).rect.height();
  };
  window.show({520, 300});
  const int wide = messageHeight(message);
  // At 200 pixels the long message no longer fits on one line.
  window.widget.resize(200, 300);
  harness().settle();
  EXPECT_GE(messageHeight(message), 2 * wide);  // the same text on more lines
  UI::Testing::click(*error);
  EXPECT_EQ(taps, 1);

  // The window is still narrow here, so the single line comes from the shorter text. The action is
  // left out, and the click below must not count.
  error->setProps({.color = ZelCore::DesignColor::red(), .message = "Try again.", .title = "Sync failed"});
  harness().settle();
  EXPECT_EQ(messageHeight("Try again."), wide);  // one line again
  UI::Testing::click(*error);
  EXPECT_EQ(taps, 1);  // no action any more
}

TEST(ComponentProps, DesignColoursAreThoseOfWhereTheControlIsShown) {
  // Made before it has a place, as a caller's child is, then shown in a pinned appearance.
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SCOPED_TRACE(appearance == ZelCore::Appearance::light ? "light" : "dark");
    auto header = std::make_unique<ModalHeaderView>(
        ModalHeaderView::Props{.title = "Edit project", .description = LocalizedStringKey("Change the title.")});
    auto banner = std::make_unique<WarningView>(
        WarningView::Props{.warning = Warning::withResolvedTitle("Saved", std::nullopt, WarningType::success)});
    Window window;
    Theme::setAppearance(window.widget, appearance);
    // The release hands the control to the window, which deletes it.
    auto* h = window.add(header.release());
    auto* b = window.add(banner.release());
    window.show();
    // The cast to a reference throws if the element found is not a label, which fails the test at
    // this point.
    const auto& title = dynamic_cast<QLabel&>(UI::Testing::Harness::find(*h, "Edit project"));
    EXPECT_EQ(title.palette().color(QPalette::WindowText), Theme::resolve(ZelCore::DesignColor::neutral(), appearance));
    const auto& description = dynamic_cast<QLabel&>(UI::Testing::Harness::find(*h, "Change the title."));
    EXPECT_EQ(description.palette().color(QPalette::WindowText), Theme::resolve(ZelCore::DesignColor::gray(), appearance));
    EXPECT_EQ(b->presentedIconColor(), Theme::resolve(ZelCore::DesignColor::green(), appearance));
  }
}

// The sizes are read before and after on the same objects, so a measurement kept from before the
// change has to be dropped. Only the tooltip's height is compared, since its short texts sit in a
// column of set width.
TEST(ComponentProps, ALargerTextScaleEnlargesThePaintedTexts) {
  const Platform::SharedTesting::TemporaryHome home;
  WarningView banner({.warning = Warning::withResolvedTitle("Saved", std::nullopt, WarningType::success)});
  OverlayContentView tip({.title = "Add", .description = LocalizedStringKey("Adds a task to the inbox.")});
  const QSize bannerBefore = banner.sizeHint();
  const QSize tipBefore = tip.sizeHint();
  FontManager::setFontFactor(1.5);
  harness().flush();
  EXPECT_GT(banner.sizeHint().width(), bannerBefore.width());
  EXPECT_GT(banner.sizeHint().height(), bannerBefore.height());
  EXPECT_GT(tip.sizeHint().height(), tipBefore.height());
}

}  // namespace
