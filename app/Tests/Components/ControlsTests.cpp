/*
 * Tests the controls one kind at a time, from checkboxes and buttons to alerts, warnings, tag
 * chips and scroll fades. Decisions that depend on props alone are read from controls made on the
 * spot, often from a table of cases; input is tested on controls placed in a window, with a flush
 * or settle before the result is read. Font settings and shared keys live longer than a test, so
 * tests that depend on them set the value they need first, and some put it back afterwards.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmapCache>
#include <QTest>

#include <chrono>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/Components/OverlayContentView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ScrollGradientOverlay.hpp"
#include "app/Sources/Components/TagsView.hpp"
#include "app/Sources/Components/TaskCheckboxButtonView.hpp"
#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/FontManager.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/StackLayout.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::harness;
namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;

// Owns the controls added to it, so tests keep plain pointers. The widget stays declared before
// the layout, which is built on its address.
struct ControlWindow {
  QWidget widget;
  UI::StackLayout* layout = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 8}, &widget);
  template <class W>
  W* add(W* w) {
    w->setParent(&widget);
    layout->add(w);
    return w;
  }
  void show(QSize size = {400, 300}) { harness().show(widget, size); }
};

// Delivers the key to the widget directly and then lets the resulting work run, so callers can
// check straight away.
void pressKey(QWidget& w, Qt::Key k) {
  QTest::keyClick(&w, k);
  harness().flush();
}

// The accessible name says what a click would do, not what the box shows, so an open box reads
// "Mark as completed". The current state is in the description.
TEST(TaskCheckbox, ClickRunsTheActionOnceAndNamesFollowDone) {
  ControlWindow window;
  int clicks = 0;
  auto* box = window.add(new TaskCheckboxButtonView({.action = [&] { ++clicks; }, .color = DC::gray(), .done = false}));
  window.show();
  EXPECT_EQ(box->accessibleName(), "Mark as completed");
  EXPECT_EQ(box->sizeHint(), QSize(14, 16));
  UI::Testing::click(*box);
  EXPECT_EQ(clicks, 1);
  // The tick comes through new props, the way an owner answers the click.
  box->setProps({.action = [&] { ++clicks; }, .color = DC::gray(), .done = true});
  EXPECT_EQ(box->accessibleName(), "Mark as incomplete");
  EXPECT_EQ(box->accessibleDescription(), "Completed");
}

TEST(TaskCheckbox, ARepaintAfterAChangeShowsWhatABoxMadeAfreshShows) {
  // Each box is painted before its change, so a copy kept from that paint would show.
  struct Case {
    const char* name;
    TaskCheckboxButtonView::Props start, end;
    bool otherAppearance = false;  // the window turns to the other appearance with the change
  };
  // The last two cases keep their props, so only the change of appearance can alter the picture.
  const Case cases[] = {
      {"ticked", {.color = DC::gray(), .done = false}, {.color = DC::gray(), .done = true}},
      {"unticked", {.color = DC::gray(), .done = true}, {.color = DC::gray(), .done = false}},
      {"other colour", {.color = DC::gray()}, {.color = DC::red()}},
      {"other appearance, ticked", {.color = DC::gray(), .done = true}, {.color = DC::gray(), .done = true}, true},
      {"other appearance, empty", {.color = DC::background()}, {.color = DC::background()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlWindow window;
    auto* box = window.add(new TaskCheckboxButtonView(c.start));
    window.show();
    // This first paint gives the box the chance to keep a copy that the change must then make
    // useless.
    const QImage before = box->grab().toImage();
    box->setProps(c.end);
    if (c.otherAppearance) {
      const auto now = Theme::appearanceOf(&window.widget);
      using ZelCore::Appearance;
      // Turns to the opposite of the current appearance, because the window's starting one is not
      // pinned here.
      Theme::setAppearance(window.widget, now == Appearance::dark ? Appearance::light : Appearance::dark);
    }
    const QImage after = box->grab().toImage();
    // Emptied so that the fresh box has to draw itself and cannot take over a picture stored by
    // the first.
    QPixmapCache::clear();
    auto* fresh = window.add(new TaskCheckboxButtonView(c.end));
    // Images of different sizes are never equal, so the fresh box gets the size the first one was
    // given.
    fresh->resize(box->size());
    EXPECT_EQ(after, fresh->grab().toImage());
    // Keeps the comparison meaningful: without it, a change that paints nothing new would pass.
    EXPECT_NE(after, before);
  }
}

TEST(BrandButtons, StylesAndClicks) {
  ControlWindow window;
  int clicks = 0;
  auto* primary = window.add(new ZelButton({.text = "Continue", .style = ZelButtonStyle::primary, .action = [&] { ++clicks; }}));
  auto* destructive = window.add(new ZelButton({.text = "Cancel", .style = ZelButtonStyle::destructive}));
  auto* secondary = window.add(new ZelButton({.text = "Cancel", .style = ZelButtonStyle::secondary}));
  // Adds 10 where the primary adds 1, so the total of 11 proves one click on each.
  auto* close = window.add(new CloseButton({.style = CloseButton::Style::opaque, .action = [&] { clicks += 10; }}));
  window.show();
  EXPECT_EQ(primary->foreground(), QColor(Qt::white));
  EXPECT_EQ(destructive->foreground(), secondary->foreground());
  EXPECT_EQ(primary->accessibleName(), "Continue");
  // Holds because the window is 400 wide and the button takes the width it is offered.
  EXPECT_GT(primary->width(), 300);  // spans the offered width
  EXPECT_EQ(close->sizeHint(), QSize(30, 30));
  UI::Testing::click(*primary);
  UI::Testing::click(*close);
  EXPECT_EQ(clicks, 11);
}

TEST(IconButton, TextFollowsLayoutAlignmentAndHover) {
  struct Case {
    ControlAlignment alignment;
    IconButtonLayout layout;
    bool hovering;
    bool shows;
  };
  // Centred alignment hides the title even in the icon and text layout, leading alignment shows
  // it. An expandable button starts without its text.
  const Case cases[] = {
      {ControlAlignment::center, IconButtonLayout::iconText, false, false},
      {ControlAlignment::leading, IconButtonLayout::iconText, false, true},
      {ControlAlignment::leading, IconButtonLayout::expandable, false, false},
      {ControlAlignment::leading, IconButtonLayout::iconOnly, true, false},
  };
  for (const auto& c : cases) {
    ZelIconButton b({.alignment = c.alignment, .buttonLayout = c.layout, .icon = "plus", .title = "Add"});
    EXPECT_EQ(b.showsText(), c.shows);
  }
  // With trailing alignment the title is placed before the icon.
  ZelIconButton trailing({.alignment = ControlAlignment::trailing, .icon = "plus", .title = "Add"});
  EXPECT_TRUE(trailing.textLeadsIcon());
  // Without an icon the title still has to supply the accessible name.
  ZelIconButton noText({.buttonLayout = IconButtonLayout::iconText, .title = "Title only"});
  EXPECT_EQ(noText.accessibleName(), "Title only");
}

// A button keeps its measured size until something it depends on changes: after each change its
// size is that of a button made afresh with the same props and text settings.
TEST(IconButton, ItsSizeFollowsEveryChangeOfPropsTextSizeAndFontDesign) {
  const Platform::SharedTesting::TemporaryHome home;
  struct Step {
    const char* name;
    ZelIconButton::Props props;
    double fontFactor;
    FontDesign design;
  };
  // Takes the props by copy, so the plain icon-only set stays untouched for the first and last
  // steps.
  const auto withText = [](ZelIconButton::Props p) {
    p.buttonLayout = IconButtonLayout::iconText;
    return p;
  };
  const ZelIconButton::Props add{.icon = "plus", .title = "Add"};
  // Each set below copies the one before and changes one thing, so a wrong size points to the
  // single property that was missed.
  ZelIconButton::Props longer = withText(add);
  longer.title = "Add a much longer title";
  ZelIconButton::Props ownText = longer;
  ownText.text = LocalizedStringKey("%@", {Platform::FormatArg(std::string("Typed"))});
  ZelIconButton::Props padded = ownText;
  padded.horizontalPadding = 20;
  ZelIconButton::Props drawn = padded;
  // The paint function can stay empty because only the 30 by 40 size enters the measurement.
  drawn.customView = ZelIconButton::CustomView{.width = 30, .height = 40, .paint = {}};
  // The steps for larger text and another design repeat the props before them, so only the font
  // settings can cause the new size.
  const Step steps[] = {
      {"icon only", add, 1.0, FontDesign::rounded},
      {"with its title", withText(add), 1.0, FontDesign::rounded},
      {"a longer title", longer, 1.0, FontDesign::rounded},
      {"its own text", ownText, 1.0, FontDesign::rounded},
      {"more padding", padded, 1.0, FontDesign::rounded},
      {"a drawn icon", drawn, 1.0, FontDesign::rounded},
      {"larger text", drawn, 1.4, FontDesign::rounded},
      {"another design", drawn, 1.4, FontDesign::monospaced},
      {"icon only again", add, 1.4, FontDesign::monospaced},
  };
  ZelIconButton button(add);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The settings change before the props are set, and the fresh button is made under the same
    // settings.
    FontManager::setFontFactor(step.fontFactor);
    FontManager::setFontDesign(step.design);
    button.setProps(step.props);
    const ZelIconButton fresh(step.props);
    EXPECT_EQ(button.sizeHint(), fresh.sizeHint());
  }
  FontManager::setFontFactor(1.0);
}

// The call-to-action button keeps its measured size while its text and font stay: after each
// change its size is the one measured afresh for its text in the current text settings.
TEST(ZelButtonSize, ItFollowsItsTextTheTextSizeAndTheFontDesign) {
  const Platform::SharedTesting::TemporaryHome home;
  // The repeated first step checks that the kept size is right when nothing changed. The steps
  // after it alter the text, the scale, the design and the text again, and the last one changes
  // all three together.
  const struct {
    const char* text;
    double fontFactor;
    FontDesign design;
  } steps[] = {
      {"Accept", 1.0, FontDesign::rounded},        {"Accept", 1.0, FontDesign::rounded},
      {"Reject", 1.0, FontDesign::rounded},        {"Reject", 1.4, FontDesign::rounded},
      {"Reject", 1.4, FontDesign::serif},          {"A much longer call to action", 1.4, FontDesign::serif},
      {"Accept", 1.0, FontDesign::rounded},
  };
  ZelButton button({.text = "Accept"});
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    FontManager::setFontFactor(step.fontFactor);
    FontManager::setFontDesign(step.design);
    button.setProps({.text = step.text});
    // Measured with a font looked up at this moment, so the expected size already includes the
    // step's scale and design.
    EXPECT_EQ(button.sizeHint(), ZelButton::measure(customFont(ZelCore::TextStyle::body, ZelCore::FontWeight::medium),
                                                    QString::fromUtf8(step.text)));
  }
  // The settings reach past this test, so they return to the values of the first step.
  FontManager::setFontFactor(1.0);
  FontManager::setFontDesign(FontDesign::rounded);
}

TEST(IconButton, FillsOfSelectionAndDestructiveHover) {
  ZelIconButton selected({.icon = "plus", .title = "Add", .isSelected = true});
  EXPECT_EQ(selected.backgroundFill(), Theme::resolve(DC::borderHalf(), &selected));
  ZelIconButton plain({.icon = "plus", .title = "Add"});
  // An alpha of 0 means that nothing is painted behind an unselected, unhovered button.
  EXPECT_EQ(plain.backgroundFill().alpha(), 0);
  ControlWindow window;
  auto* destructive = window.add(new ZelIconButton({.buttonStyle = IconButtonStyle::destructive, .icon = "trash", .title = "Delete"}));
  window.show();
  // Hovering a destructive button turns the icon white on a red fill of three quarters opacity,
  // while the title keeps its gray.
  UI::Testing::hover(*destructive);
  harness().flush();
  EXPECT_TRUE(destructive->isHovering());
  EXPECT_EQ(destructive->iconTint(), QColor(Qt::white));
  EXPECT_EQ(destructive->labelColor(), Theme::resolve(DC::gray(), destructive));
  EXPECT_EQ(destructive->backgroundFill(), Theme::resolve(DC::red().opacity(0.75), destructive));
}

// Time moves only when the test advances the clock: at 999 milliseconds the tooltip is still
// closed, one more opens it. No real waiting is involved.
TEST(IconButton, TooltipOpensAfterOneSecondAndClosesOnClick) {
  const Platform::SharedTesting::TemporaryHome home;
  auto clock = std::make_shared<Platform::TestClock>();
  ControlWindow window;
  int actions = 0;
  auto* button = window.add(new ZelIconButton({.icon = "plus", .title = "Add", .action = [&] { ++actions; }}));
  // Its title is already on show, so hovering it must not open a tooltip.
  auto* textButton = window.add(new ZelIconButton({.buttonLayout = IconButtonLayout::iconText, .icon = "plus", .title = "Text"}));
  window.show();
  // The clock is replaced only while this closure runs. The hover has to begin inside it so that
  // the wait it starts uses the test clock; the advances that follow can happen outside.
  Platform::withDependencies([&](Platform::DependencyValues& d) { d.set<Platform::ContinuousClockKey>(clock); }, [&] {
    UI::Testing::hover(*button);
    UI::Testing::hover(*textButton);
  });
  harness().flush();
  clock->advance(std::chrono::milliseconds(999));
  harness().flush();
  EXPECT_FALSE(button->tooltipOpen());
  clock->advance(std::chrono::milliseconds(1));
  harness().flush();
  harness().flush();
  EXPECT_TRUE(button->tooltipOpen());
  EXPECT_FALSE(textButton->tooltipOpen());
  // One click does both: it closes the tooltip and runs the action.
  UI::Testing::click(*button);
  EXPECT_FALSE(button->tooltipOpen());
  EXPECT_EQ(actions, 1);

  // While a selector panel is open no tooltip opens.
  Platform::Shared<bool>(DesignKeys::isSelectorPanelOpen).set(true);
  // The pointer has to leave first, or the next hover would not count as a new entry.
  UI::Testing::unhover(*button);
  Platform::withDependencies([&](Platform::DependencyValues& d) { d.set<Platform::ContinuousClockKey>(clock); },
                             [&] { UI::Testing::hover(*button); });
  // Twice the usual delay, so a tooltip that was merely late would show as well.
  clock->advance(std::chrono::seconds(2));
  harness().flush();
  EXPECT_FALSE(button->tooltipOpen());
}

// After Return the button gives up the focus, so further keys no longer go to it.
TEST(IconButton, ReturnRunsTheActionAndLeavesFocus) {
  ControlWindow window;
  int actions = 0;
  auto* button = window.add(new ZelIconButton({.icon = "plus", .title = "Add", .action = [&] { ++actions; }}));
  window.show();
  button->setFocus();
  pressKey(*button, Qt::Key_Return);
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(button->hasFocus());
}

TEST(TooltipContent, ShortcutNamesItsKeysAndTheWidthIsTheColumn) {
  EXPECT_EQ(OverlayContentView::shortcutLabel(QKeySequence(Qt::CTRL | Qt::Key_K)), "Ctrl+K");
  // A sequence parsed from text must be labelled the same way as one built from key codes.
  EXPECT_EQ(OverlayContentView::shortcutLabel(QKeySequence(QStringLiteral("Ctrl+N"))), "Ctrl+N");
  // Keys bound without Ctrl are labelled without it.
  EXPECT_EQ(OverlayContentView::shortcutLabel(QKeySequence(Qt::Key_Right)), "Right");
  EXPECT_EQ(OverlayContentView::shortcutLabel(QKeySequence(Qt::Key_Escape)), "Esc");
  // Even a short title gets the full width: a column of 160 and 24 around it.
  OverlayContentView plain({.title = "Add"});
  EXPECT_EQ(plain.sizeHint().width(), 160 + 24);
}

// Covers a panel's whole life twice over: opened by the button, closed by a choice, opened again,
// closed by a click outside it. The dismiss callback is expected once for each close.
TEST(SelectorButton, OpensAPanelThatClosesOnChoiceEscapeOrOutsideClick) {
  const Platform::SharedTesting::TemporaryHome home;
  ControlWindow window;
  int actions = 0, dismissals = 0, chosen = 0;
  auto* selector = window.add(new ZelSelectorButton(
      {.button = {.icon = "calendar", .title = "Date", .action = [&] { ++actions; }},
       .selectorContent =
           [&] {
             // Built by a factory and returned to the selector. The rows have the column as their
             // parent, so they go when it goes.
             auto column = std::make_unique<QWidget>();
             auto* layout = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 0}, column.get());
             layout->add(new PickerButton({.title = "Today", .isInsideOverlay = true, .action = [&] { ++chosen; }}, column.get()));
             // Shares the counter with the row above; the two differ only in whether a choice ends
             // the panel.
             layout->add(new PickerButton({.title = "Many", .multiSelect = true, .isInsideOverlay = true, .action = [&] { ++chosen; }},
                                          column.get()));
             return column;
           },
       .onDismiss = [&] { ++dismissals; }}));
  window.show({500, 400});
  UI::Testing::click(selector->button());
  harness().flush();
  ASSERT_TRUE(selector->isSelected());
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(Platform::Shared<bool>(DesignKeys::isSelectorPanelOpen).value());

  UI::Testing::click(UI::Testing::Harness::find(*selector->panelContent(), "Many"));
  harness().flush();
  EXPECT_TRUE(selector->isSelected());  // a multiple-choice row keeps the panel open
  UI::Testing::click(UI::Testing::Harness::find(*selector->panelContent(), "Today"));
  harness().flush();
  harness().flush();
  EXPECT_FALSE(selector->isSelected());
  // One choice from each row. The first of them must not have caused a dismissal.
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(dismissals, 1);
  EXPECT_FALSE(Platform::Shared<bool>(DesignKeys::isSelectorPanelOpen).value());

  UI::Testing::click(selector->button());
  harness().flush();
  ASSERT_TRUE(selector->isSelected());
  // The same button opened the panel, but while it is open this click lies outside it. The action
  // count therefore stays at 2, one for each opening, and does not reach 3.
  UI::Testing::click(selector->button());  // a click outside the panel closes it and is consumed
  harness().flush();
  EXPECT_FALSE(selector->isSelected());
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(dismissals, 2);
}

TEST(PickerRow, MarksColoursAndReturn) {
  struct Case {
    bool selected, multi;
    std::optional<std::string> mark;
  };
  // An unselected row shows an empty circle only where several can be chosen; in a single choice
  // it has no mark at all.
  const Case cases[] = {{true, false, "checkmark.circle.fill"}, {false, false, std::nullopt},
                        {true, true, "checkmark.circle.fill"}, {false, true, "circle"}};
  for (const auto& c : cases) {
    PickerButton row({.title = "Row", .isSelected = c.selected, .multiSelect = c.multi});
    EXPECT_EQ(row.mark(), c.mark);
  }
  // A green title colour is passed on purpose: the destructive style has to win and stay red.
  PickerButton destructive({.buttonStyle = ZelButtonStyle::destructive, .title = "Delete", .titleColor = DC::green()});
  EXPECT_EQ(destructive.titleColor(), Theme::resolve(DC::red(), &destructive));
  PickerButton secondary({.buttonStyle = ZelButtonStyle::secondary, .title = "S", .isInsideOverlay = true});
  EXPECT_EQ(secondary.titleColor(), Theme::resolve(DC::gray(), &secondary));
  ControlWindow window;
  int actions = 0;
  auto* row = window.add(new PickerButton({.title = "Row", .isInsideOverlay = true, .action = [&] { ++actions; }}));
  window.show();
  // The key is sent with the focus on the row, as it would be after tabbing to it.
  row->setFocus();
  pressKey(*row, Qt::Key_Return);
  EXPECT_EQ(actions, 1);
}

// A person row's e-mail has no space to wrap at: in a row narrower than the address it wraps
// anywhere and the row grows to hold it, at either text scale, rather than being cut at the edge.
TEST(PickerRow, ALongEmailWrapsInsteadOfBeingCut) {
  struct Case {
    const char* description;
    bool wraps;
  };
  const Case cases[] = {{"margarethe.hamilton-whitfield@engineering.example-company.com", true},
                        {"ada@example.com", false}};
  for (const double scale : {1.0, 1.4}) {
    // Set before the row is made, so the row is measured at this scale.
    FontManager::setFontFactor(scale);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.description << " at " << scale);
      const PickerButton row({.title = "Margarethe", .description = LocalizedStringKey(c.description),
                              .isInsideOverlay = true});
      // At 4000 pixels either address fits on one line, so a greater height at 260 means that it
      // wrapped there. The short address must have the same height at both widths.
      EXPECT_EQ(row.heightForWidth(260) > row.heightForWidth(4000), c.wraps);
    }
  }
  // Later tests measure at the normal scale.
  FontManager::setFontFactor(1.0);
}

TEST(Switch, ClicksReportAndOwnerChangesDoNot) {
  ControlWindow window;
  std::vector<bool> reported;
  auto* on = window.add(new AnimatedSwitch({.isOn = false, .onSwitch = [&](bool v) { reported.push_back(v); }}));
  // Reports into the same list as the other switch, so a click getting through would leave an
  // entry.
  auto* disabled = window.add(new AnimatedSwitch({.isOn = false, .isDisabled = true, .onSwitch = [&](bool v) { reported.push_back(v); }}));
  window.show();
  UI::Testing::click(*disabled);
  EXPECT_TRUE(reported.empty());
  UI::Testing::click(*on);
  harness().settle();
  EXPECT_EQ(reported, std::vector<bool>{true});
  // The knob rests 3.5 to one side of the centre when on and equally far to the other side when
  // off; settling lets it arrive there.
  EXPECT_DOUBLE_EQ(on->knobOffset(), 3.5);
  // The owner confirms what the click already did. Neither this nor the change to off may call
  // back, so the list still has its single entry at the end.
  on->setProps({.isOn = true, .onSwitch = [&](bool v) { reported.push_back(v); }});  // already shown
  on->setProps({.isOn = false, .onSwitch = [&](bool v) { reported.push_back(v); }});
  harness().settle();
  EXPECT_FALSE(on->isOn());
  EXPECT_DOUBLE_EQ(on->knobOffset(), -3.5);
  EXPECT_EQ(reported.size(), 1U);
}

TEST(Loader, PhaseAndLineWidth) {
  // One turn takes 1.6. The sweep grows from 0.045 to 0.42 by 0.8 and shrinks again, so at 0.4 it
  // is halfway, 0.2325. A time of -0.4 falls at the same place as 1.2: three quarters round, from
  // -90 to 180, with the sweep halfway back.
  const std::pair<double, LoaderAnimationPhase> phases[] = {
      {0, {-90, 0.045}}, {0.4, {0, 0.2325}}, {0.8, {90, 0.42}}, {-0.4, {180, 0.2325}}};
  for (const auto& [t, phase] : phases) {
    EXPECT_NEAR(LoaderAnimationPhase::at(t).rotationDegrees, phase.rotationDegrees, 1e-9) << t;
    EXPECT_NEAR(LoaderAnimationPhase::at(t).sweep, phase.sweep, 1e-9) << t;
  }
  // A full cycle ends where it began, so the angle wraps to -90 and does not reach 270.
  EXPECT_NEAR(LoaderAnimationPhase::at(1.6).rotationDegrees, -90, 1e-9);
  // A tenth of the size for 48 and 28. The smaller loaders get a thicker line than that, 2.5 at 20
  // and 18, and 1.6 at 10.
  const std::pair<double, double> widths[] = {{48, 4.8}, {28, 2.8}, {20, 2.5}, {18, 2.5}, {10, 1.6}};
  for (const auto& [size, width] : widths) EXPECT_NEAR(LoaderAnimationPhase::lineWidth(size), width, 1e-12) << size;
}

// All three callbacks write to one log, so their order is checked along with their number. The
// action does not dismiss by itself; a cancel runs its own handler first and the dismissal second.
TEST(Alert, CancelDismissesAfterOnCancelAndTheActionOnlyRunsItsHandler) {
  ControlWindow window;
  std::vector<std::string> log;
  auto* alert = window.add(new AlertView({.dismiss = [&] { log.push_back("dismiss"); },
                                          .title = "Delete project?",
                                          .description = LocalizedStringKey("It cannot be undone."),
                                          .action = {"Delete", AlertActionStyle::destructive, [&] { log.push_back("delete"); }},
                                          .onCancel = [&] { log.push_back("cancel"); }}));
  window.show({480, 300});
  UI::Testing::click(UI::Testing::Harness::find(*alert, "Delete"));
  EXPECT_EQ(log, std::vector<std::string>{"delete"});
  UI::Testing::click(UI::Testing::Harness::find(*alert, "Cancel"));
  EXPECT_EQ(log, (std::vector<std::string>{"delete", "cancel", "dismiss"}));
  // With the focus on the alert, Return stands for the action and Escape for cancel, each adding
  // the same entries as the click did.
  alert->setFocus();
  pressKey(*alert, Qt::Key_Return);
  pressKey(*alert, Qt::Key_Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"delete", "cancel", "dismiss", "delete", "cancel", "dismiss"}));
  auto& deleteButton = dynamic_cast<AlertButton&>(UI::Testing::Harness::find(*alert, "Delete"));
  EXPECT_EQ(deleteButton.labelColor(), QColor(Qt::white));
}

TEST(ModalChrome, TrailingControlAndButtonRow) {
  struct Case {
    bool processing;
    bool title;
    bool action;
    ModalHeaderView::Trailing trailing;
  };
  // Processing outranks a titled action, and that outranks the close button. A title without an
  // action is not enough for the text button.
  const Case cases[] = {{true, true, true, ModalHeaderView::Trailing::loader},
                        {false, true, true, ModalHeaderView::Trailing::textButton},
                        {false, true, false, ModalHeaderView::Trailing::closeButton},
                        {false, false, false, ModalHeaderView::Trailing::closeButton}};
  for (const auto& c : cases) {
    ModalHeaderView header({.title = "Title",
                            .isProcessing = c.processing,
                            .trailingButtonTitle = c.title ? std::optional<LocalizedStringKey>("Save") : std::nullopt,
                            .trailingButtonAction = c.action ? std::function<void()>([] {}) : nullptr});
    EXPECT_EQ(header.trailing(), c.trailing);
  }
  // With no titles given, both accessors are null, so callers have to check before using them.
  ModalButtonsView empty({});
  EXPECT_EQ(empty.primaryButton(), nullptr);
  EXPECT_EQ(empty.secondaryButton(), nullptr);
  ControlWindow window;
  int primary = 0, secondary = 0;
  auto* row = window.add(new ModalButtonsView({.primaryButtonTitle = LocalizedStringKey("Save"),
                                               .secondaryButtonTitle = LocalizedStringKey("Back"),
                                               .primaryButtonAction = [&] { ++primary; },
                                               .secondaryButtonAction = [&] { ++secondary; },
                                               .isDisabled = true}));
  window.show();
  // Disabling blocks the primary's click and its Return key alike, while the secondary stays
  // usable.
  UI::Testing::click(*row->primaryButton());
  pressKey(window.widget, Qt::Key_Return);
  EXPECT_EQ(primary, 0);
  pressKey(window.widget, Qt::Key_Escape);  // answers Escape whatever its title
  EXPECT_EQ(secondary, 1);
}

TEST(WarningBanner, FollowsTheKeyAndTheBackdropClearsIt) {
  const std::tuple<WarningType, std::string_view, ZelCore::ThemedColor> styles[] = {
      {WarningType::info, "info.circle.fill", DC::customAccent()},
      {WarningType::warning, "exclamationmark.triangle.fill", DC::yellow()},
      {WarningType::error, "xmark.circle.fill", DC::red()},
      {WarningType::success, "checkmark.circle.fill", DC::green()},
      {WarningType::streak, "flame.fill", DC::yellow()}};
  for (const auto& [type, symbol, colour] : styles) {
    EXPECT_EQ(WarningView::symbolName(type), symbol);
    EXPECT_EQ(WarningView::iconColor(type), colour);
  }
  Platform::Shared<std::optional<Warning>> key(DesignKeys::warning);
  // The key may still hold a warning from elsewhere, and the overlay is first expected to be
  // hidden.
  key.set(std::nullopt);
  QWidget content;
  // Declared after the content so that it is destroyed first, while the widget it was built on
  // still exists.
  CustomWarning overlay(content);
  harness().show(content, {500, 400});
  EXPECT_FALSE(overlay.isVisible());
  key.set(Warning::withResolvedTitle("Error updating project", std::string_view("details"), WarningType::error));
  harness().settle();
  ASSERT_TRUE(overlay.isVisible());
  EXPECT_EQ(overlay.banner()->accessibleName(), "Error updating project");
  EXPECT_EQ(overlay.banner()->y(), 24);
  UI::Testing::click(*overlay.banner());  // the banner itself does nothing
  harness().settle();
  EXPECT_TRUE(key.value().has_value());
  // The point lies above the banner, which starts at 24, so the click reaches the backdrop. It
  // clears the shared key, and the overlay hides because the key is empty.
  UI::Testing::click(*overlay.backdrop(), QPoint(10, 10));
  harness().settle();
  EXPECT_FALSE(key.value().has_value());
  EXPECT_FALSE(overlay.isVisible());
}

// A link that could not be opened shows under the title, to be read and copied from there; a
// warning without a description has the one line.
TEST(WarningBanner, TheDescriptionIsTheBannersSecondLine) {
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/components").toLocal8Bit());
  }
  Platform::Shared<std::optional<Warning>> key(DesignKeys::warning);
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    // Cleared before the overlay is made, so each appearance starts without a banner.
    key.set(std::nullopt);
    QWidget content;
    Theme::setAppearance(content, appearance);
    CustomWarning overlay(content);
    harness().show(content, {600, 240});
    key.set(Warning::withResolvedTitle("The link could not be opened", std::string_view("https://meet.example/abc-defg-hij"),
                                       WarningType::error));
    harness().settle();
    ASSERT_NE(overlay.banner(), nullptr);
    EXPECT_EQ(overlay.banner()->shownDescription(), "https://meet.example/abc-defg-hij");
    // Kept to compare with the next warning, which has no description and must give a lower
    // banner.
    const int twoLines = overlay.banner()->height();
    harness().snapshot(content, std::string("warning-link-") + (appearance == ZelCore::Appearance::light ? "light" : "dark"));
    key.set(Warning::withResolvedTitle("Project duplicated", std::nullopt, WarningType::success));
    harness().settle();
    EXPECT_EQ(overlay.banner()->shownDescription(), "");
    EXPECT_LT(overlay.banner()->height(), twoLines);
    // Leaves no warning behind for the next round or a later test.
    key.set(std::nullopt);
    harness().settle();
  }
}

TEST(TagChips, IdsResolveInTheirOrderAndTheAddButtonFollowsThem) {
  Platform::Shared<Platform::IdentifiedArray<ZelCore::UserTag>> all(DesignKeys::allTags);
  // The second colour is not a hex value, yet its tag still has to resolve by id and show its
  // name.
  all.set(Platform::IdentifiedArray<ZelCore::UserTag>(std::vector<ZelCore::UserTag>{
      {"a", "Work", "3E95FF", Platform::Date(0)}, {"b", "Home", "nonsense", Platform::Date(0)}}));
  int taps = 0;
  // No id resolves, so the add button stands alone and carries its full label. Once there are
  // chips beside it, only the plus remains.
  TagsView none({.tagIDs = {"gone"}, .onAddTagTap = [&] { ++taps; }});
  EXPECT_TRUE(none.tags().empty());
  EXPECT_EQ(none.addButton()->accessibleName(), "Add Tags");
  // The unknown id in the middle is skipped without leaving a gap, and the others keep the order
  // in which they were asked for.
  TagsView two({.tagIDs = {"b", "gone", "a"}, .onAddTagTap = [&] { ++taps; }});
  ASSERT_EQ(two.tags().size(), 2U);
  EXPECT_EQ(two.tags()[0].name, "Home");
  EXPECT_EQ(two.addButton()->accessibleName(), "plus");
  // Without an action the chips are for reading only, and the accessor for the add button gives
  // null.
  TagsView readOnly({.tagIDs = {"a"}});
  EXPECT_EQ(readOnly.addButton(), nullptr);
}

// The fade has to match what lies behind the scrolled content. Only a vertical list inside a
// picker gets the overlay colour; a horizontal one keeps the plain background even there.
TEST(ScrollFade, ColourByAxisAndPicker) {
  ScrollGradientOverlay picker({.axis = UI::Axis::vertical, .isInsidePicker = true});
  EXPECT_EQ(picker.fadeColor(), DC::overlayBackground());
  ScrollGradientOverlay plain({.axis = UI::Axis::vertical, .isInsidePicker = false});
  EXPECT_EQ(plain.fadeColor(), DC::background());
  ScrollGradientOverlay horizontal({.axis = UI::Axis::horizontal, .isInsidePicker = true});
  EXPECT_EQ(horizontal.fadeColor(), DC::background());
}

}  // namespace
