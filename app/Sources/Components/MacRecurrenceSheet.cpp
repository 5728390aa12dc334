/*
 * Edits a task's recurrence rule through a shared DraftState that the sheet and its pop-up
 * choosers both write. Controls never change each other directly: a press goes through write (or
 * the chooser's own writer), which copies the draft, changes the copy and sets it back, and the
 * binding then runs render to bring rows, titles, summary and buttons into line. build creates the
 * whole widget tree once, with the rule rows hidden, and must run before the binding because
 * render dereferences what it made. A read-only sheet skips the binding and shows a fixed summary
 * instead. present puts the sheet in an overlay and wires Escape, the default action and the first
 * focus.
 */
#include "app/Sources/Components/MacRecurrenceSheet.hpp"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <iterator>

#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/RecurrenceChooserView.hpp"
#include "app/Sources/Components/SegmentButton.hpp"
#include "app/Sources/Components/ZelNumberStepper.hpp"
#include "app/Sources/Components/ZelSegmentedPicker.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::Recurrence;
using ZelCore::TextStyle;
using ZelCore::Weekday;
using Position = Recurrence::OrdinalPosition;

namespace {
constexpr double sheetRowSpacing = 6;
constexpr double cardSpacing = 4;
constexpr double cardBorder = 0.5;
constexpr double weekdayPanelPadding = 4;
constexpr double daysPanelWidth = 120;
constexpr double positionPanelWidth = 160;
constexpr double weekdayPanelWidth = 200;
// Caps the lists that can outgrow the screen: up to 32 days, or the 12 months.
constexpr double scrollingPanelHeight = 360;
constexpr double shortPanelHeight = 420;  // never reached: these lists are as tall as their rows
// The first size that is no longer listed: four days are named one by one, five become a count.
constexpr int listedDaysLimit = 5;
constexpr auto sectionSpring = Platform::Animation::spring(0.5, 1.0, 0);

// These keys must match the ones build gives its rows, since render and shownRows dereference the
// item found under each. rowsFor has to use the same spelling too, or its row stays hidden. The
// order here is also the order shownRows reports.
const char* const allRows[] = {"weeklyDays", "monthlyMode", "monthlyDays", "monthlyNthWeekday",
                               "yearlyMonth", "yearlyMode", "yearlyDay", "yearlyNthWeekday"};

// Falls back to the key itself when there is no localised text, so a missing translation shows the
// key rather than a blank.
QString textOf(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }

// Made afresh on each call instead of being kept, because textScaleChanged calls it again to
// replace the fonts already in use.
QFont labelFont() { return customFont(TextStyle::body, FontWeight::medium); }

LocalizedStringKey weekdayTitle(Weekday weekday) { return LocalizedStringKey(std::string(ZelCore::rawValue(weekday))); }

// Days are 1 to 31, with -1 standing for the last day of whatever month applies. So 15 gives "15"
// and -1 gives "Last day".
LocalizedStringKey dayTitle(std::int64_t day) {
  if (day == -1) return "Last day";
  return LocalizedStringKey("%lld", {day});
}

std::string dayKey(std::int64_t day) { return std::to_string(day); }

// A row for any of the choosers. multiSelect is true for the weekly and monthly day lists, where
// several rows can be ticked together, and false where one pick replaces another. The row changes
// nothing itself: selected is fixed when the list is built, and action is what writes the draft.
PickerButton::Props chooserRow(LocalizedStringKey title, bool selected, bool multiSelect, std::function<void()> action) {
  return {.buttonStyle = ZelButtonStyle::primary,
          .iconColor = DC::gray(),
          .title = std::move(title),
          .titleColor = DC::neutral(),
          .isSelected = selected,
          .multiSelect = multiSelect,
          .isInsideOverlay = true,
          .autoSizing = true,
          .action = std::move(action)};
}

// The key is a constant, so a list can hold one header at most if its item keys are to stay
// unique.
PickerListView::Item header(const LocalizedStringKey& key, bool padded = true) {
  return {.key = "header",
          .header = PickerListView::Header{.title = textOf(key),
                                           .style = TextStyle::subheadline,
                                           .padding = padded ? UI::Insets{0, ZelCore::SpacingManager::defaultSpacing, 0, ZelCore::SpacingManager::defaultSpacing} : UI::Insets{}}};
}

// maxHeight is a ceiling and not a fixed height; padding goes on all four edges alike.
PickerListView::Props panel(std::vector<PickerListView::Item> items, double width, double maxHeight, double padding) {
  return {.items = std::move(items), .width = width, .maxHeight = maxHeight, .contentPadding = UI::Insets::of(UI::Edges::all, padding)};
}

// The rule rows' selector buttons: pressing one only opens its chooser.
ZelIconButton::Props selectorButton(LocalizedStringKey title) {
  // The action is deliberately empty: opening the list is left to the ZelSelectorButton around it,
  // through its selectorContent.
  return {.alignment = ControlAlignment::leading,
          .buttonLayout = IconButtonLayout::iconText,
          .buttonStyle = IconButtonStyle::active,
          .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
          .title = std::move(title),
          .isHoverEnabled = true,
          .action = [] {}};
}

template <class T>
void toggle(std::set<T>& values, const T& value) {
  // erase returns how many elements it removed. With {1, 15}, toggling 15 removes it and stops
  // there; toggling 20 removes nothing, so 20 is inserted.
  if (!values.erase(value)) values.insert(value);
}

}  // namespace

// MARK: - Data

const std::vector<MacRecurrenceSheet::FrequencyItem>& MacRecurrenceSheet::frequencyItems() {
  // Built on first use and kept for the life of the program, so the returned reference stays
  // valid. The order matters: build fills the segmented picker from this list, and present uses a
  // position in it as the segment index.
  static const std::vector<FrequencyItem> items{{Frequency::daily, "Daily", "daily"},
                                                {Frequency::weekly, "Weekly", "weekly"},
                                                {Frequency::monthly, "Monthly", "monthly"},
                                                {Frequency::yearly, "Yearly", "yearly"}};
  return items;
}

// Holds the largest interval the stepper normally offers, its accessibility label and the two unit
// words. The maximum is not enforced by setInterval; render turns it into the stepper's range and
// may widen it.
MacRecurrenceSheet::IntervalSetting MacRecurrenceSheet::intervalSetting(Frequency frequency) {
  switch (frequency) {
    case Frequency::daily: return {365, "Interval days", "day", "days"};
    case Frequency::weekly: return {52, "Interval weeks", "week", "weeks"};
    case Frequency::monthly: return {24, "Interval months", "month", "months"};
    case Frequency::yearly: return {20, "Interval years", "year", "years"};
  }
  // Reached only by a value outside the four enumerators, which is then treated as daily.
  return {365, "Interval days", "day", "days"};
}

// Each frequency has an interval of its own, so going from weekly to monthly and back finds the
// weekly number unchanged.
std::int64_t MacRecurrenceSheet::interval(const Draft& draft, Frequency frequency) {
  switch (frequency) {
    case Frequency::daily: return draft.dailyInterval;
    case Frequency::weekly: return draft.weeklyInterval;
    case Frequency::monthly: return draft.monthlyInterval;
    case Frequency::yearly: return draft.yearlyInterval;
  }
  return draft.dailyInterval;
}

void MacRecurrenceSheet::setInterval(Draft& draft, Frequency frequency, std::int64_t value) {
  // The floor of 1 is kept here, whatever the caller sends: 0 and -3 are both stored as 1. There
  // is no ceiling at this point, as that belongs to the stepper's range.
  const std::int64_t stored = std::max<std::int64_t>(value, 1);
  switch (frequency) {
    case Frequency::daily: draft.dailyInterval = stored; break;
    case Frequency::weekly: draft.weeklyInterval = stored; break;
    case Frequency::monthly: draft.monthlyInterval = stored; break;
    case Frequency::yearly: draft.yearlyInterval = stored; break;
  }
}

// Chooses the word by the interval of the selected frequency: 1 with weekly gives "week", 3 gives
// "weeks".
LocalizedStringKey MacRecurrenceSheet::intervalUnit(const Draft& draft) {
  const auto setting = intervalSetting(draft.selectedFrequency);
  return interval(draft, draft.selectedFrequency) == 1 ? setting.singular : setting.plural;
}

// Month numbers run from 1 to 12, the same numbering as yearlyMonth and daysInMonth.
const std::vector<MacRecurrenceSheet::MonthOption>& MacRecurrenceSheet::monthOptions() {
  static const std::vector<MonthOption> options{{"January", 1}, {"February", 2}, {"March", 3},     {"April", 4},
                                                {"May", 5},     {"June", 6},     {"July", 7},      {"August", 8},
                                                {"September", 9}, {"October", 10}, {"November", 11}, {"December", 12}};
  return options;
}

// The days by their short localised names in week order, Sunday first: each part is translated
// on its own, so the title reads right in any language.
std::string MacRecurrenceSheet::weeklyDaysSummary(const Draft& draft) {
  if (draft.weeklyDays.empty()) return textOf("None selected").toStdString();
  std::string out;
  // Walks allWeekdays rather than the set, so the output follows week order however the set sorts
  // its values.
  for (const Weekday weekday : ZelCore::allWeekdays) {
    if (!draft.weeklyDays.contains(weekday)) continue;
    if (!out.empty()) out += ", ";
    out += ZelCore::shortLocalizedName(weekday);
  }
  return out;
}

// Gives "None selected" for an empty set, the days themselves for one to four, and a count from
// five on. {-1, 3, 10} becomes "Last, 3, 10", while {1, 2, 3, 4, 5} becomes "5 days".
LocalizedStringKey MacRecurrenceSheet::monthlyDaysSummary(const Draft& draft) {
  if (draft.monthlyDays.empty()) return "None selected";
  if (draft.monthlyDays.size() >= listedDaysLimit) {
    return LocalizedStringKey("%lld days", {static_cast<std::int64_t>(draft.monthlyDays.size())});
  }
  std::string out;
  for (const std::int64_t day : draft.monthlyDays) {  // ascending: -1, the last day, first
    if (!out.empty()) out += ", ";
    out += day == -1 ? Platform::localized("Last") : std::to_string(day);
  }
  return LocalizedStringKey(out);
}

// A month outside 1 to 12 matches no option and shows as "None".
LocalizedStringKey MacRecurrenceSheet::selectedMonthTitle(const Draft& draft) {
  for (const auto& option : monthOptions()) {
    if (option.month == draft.yearlyMonth) return option.title;
  }
  return "None";
}

LocalizedStringKey MacRecurrenceSheet::yearlyDayTitle(const Draft& draft) { return dayTitle(draft.yearlyDay); }

LocalizedStringKey MacRecurrenceSheet::positionTitle(Position position) {
  switch (position) {
    case Position::first: return "First";
    case Position::second: return "Second";
    case Position::third: return "Third";
    case Position::fourth: return "Fourth";
    case Position::last: return "Last";
  }
  return "First";
}

// Offers 1 to 30 and the last day. 31 is listed only while the draft already contains it, so a
// stored rule can be seen and unticked; once it is unticked, the next list built leaves it out. A
// draft with {5, 31} gets 32 options, one with {5} gets 31.
std::vector<std::int64_t> MacRecurrenceSheet::monthlyDayOptions(const Draft& draft) {
  std::vector<std::int64_t> days;
  for (std::int64_t day = 1; day <= 30; ++day) days.push_back(day);
  if (draft.monthlyDays.contains(31)) days.push_back(31);
  days.push_back(-1);
  return days;
}

// Only days the chosen month can have: a yearly rule on 30 February would fall in March.
std::vector<std::int64_t> MacRecurrenceSheet::yearlyDayOptions(const Draft& draft) {
  // Two limits meet here: the month's length, and 30 unless the draft already holds 31. February
  // gives min(29, 30) = 29, April gives 30, and January gives 30, or 31 when the stored day is 31.
  // April with a stored 31 still gives min(30, 31) = 30.
  const std::int64_t last = std::min<std::int64_t>(daysInMonth(draft.yearlyMonth), draft.yearlyDay == 31 ? 31 : 30);
  std::vector<std::int64_t> days;
  for (std::int64_t day = 1; day <= last; ++day) days.push_back(day);
  days.push_back(-1);
  return days;
}

// The longest the month can be in any year, hence 29 for February, so that a rule on 29 February
// can be chosen. A number outside 1 to 12 falls to the default of 31.
std::int64_t MacRecurrenceSheet::daysInMonth(std::int64_t month) {
  switch (month) {
    case 2: return 29;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

// The rows that belong to the selected frequency, in display order. Monthly and yearly show their
// mode row and then one detail row: a yearly draft in nthWeekday mode gives yearlyMonth,
// yearlyMode, yearlyNthWeekday. Daily needs nothing beyond the interval and gives an empty list.
std::vector<std::string> MacRecurrenceSheet::rowsFor(const Draft& draft) {
  switch (draft.selectedFrequency) {
    case Frequency::daily: return {};
    case Frequency::weekly: return {"weeklyDays"};
    case Frequency::monthly:
      return {"monthlyMode", draft.monthlyMode == TaskRecurrenceMonthlyMode::nthWeekday ? "monthlyNthWeekday" : "monthlyDays"};
    case Frequency::yearly:
      return {"yearlyMonth", "yearlyMode",
              draft.yearlyMode == TaskRecurrenceYearlyMode::nthWeekday ? "yearlyNthWeekday" : "yearlyDay"};
  }
  return {};
}

// MARK: - Choosers

PickerListView::Props MacRecurrenceSheet::weeklyDaysChooser(const Draft& draft, const Write& write) {
  std::vector<PickerListView::Item> items{header("Days of the week")};
  for (const Weekday weekday : ZelCore::allWeekdays) {
    // The action toggles the draft that write hands it, not the one this list was built from.
    // Ticking two days in a row therefore keeps both, even if the second press comes from a row
    // made before the first.
    items.push_back({.key = std::string(ZelCore::rawValue(weekday)),
                     .row = chooserRow(weekdayTitle(weekday), draft.weeklyDays.contains(weekday), true,
                                       [write, weekday] { write([weekday](Draft& d) { toggle(d.weeklyDays, weekday); }); })});
  }
  return panel(std::move(items), daysPanelWidth, shortPanelHeight, ZelCore::SpacingManager::defaultSpacing);
}

PickerListView::Props MacRecurrenceSheet::monthlyDaysChooser(const Draft& draft, const Write& write) {
  std::vector<PickerListView::Item> items{header("Days of the month")};
  // The options depend on the draft as well as the ticks do, which is why this list has to be
  // built again after a change.
  for (const std::int64_t day : monthlyDayOptions(draft)) {
    items.push_back({.key = dayKey(day),
                     .row = chooserRow(dayTitle(day), draft.monthlyDays.contains(day), true,
                                       [write, day] { write([day](Draft& d) { toggle(d.monthlyDays, day); }); })});
  }
  return panel(std::move(items), daysPanelWidth, scrollingPanelHeight, ZelCore::SpacingManager::defaultSpacing);
}

// Picking a month may also change the day, and both go into one write so that no observer sees a
// day the month lacks. With the day at 31, picking April (30 days) turns it into -1; with 30,
// picking February (29) does the same. The value -1 is never greater than a month's length, so it
// passes through unchanged.
PickerListView::Props MacRecurrenceSheet::yearlyMonthChooser(const Draft& draft, const Write& write) {
  std::vector<PickerListView::Item> items{header("Month")};
  for (const auto& option : monthOptions()) {
    const std::int64_t month = option.month;
    items.push_back({.key = std::to_string(month),
                     .row = chooserRow(option.title, draft.yearlyMonth == month, false, [write, month] {
                       write([month](Draft& d) {
                         d.yearlyMonth = std::clamp<std::int64_t>(month, 1, 12);
                         // A day the month never has becomes its last day rather than a day of the next month.
                         if (d.yearlyDay > daysInMonth(d.yearlyMonth)) d.yearlyDay = -1;
                       });
                     })});
  }
  return panel(std::move(items), daysPanelWidth, scrollingPanelHeight, ZelCore::SpacingManager::defaultSpacing);
}

PickerListView::Props MacRecurrenceSheet::yearlyDayChooser(const Draft& draft, const Write& write) {
  std::vector<PickerListView::Item> items{header("Day of the month")};
  for (const std::int64_t day : yearlyDayOptions(draft)) {
    items.push_back({.key = dayKey(day),
                     .row = chooserRow(dayTitle(day), draft.yearlyDay == day, false, [write, day] {
                       write([day](Draft& d) {
                         d.yearlyDay = day;
                         // Marks the day as picked by the user. The month chooser does not set
                         // this when it changes the day to -1.
                         d.yearlyHasPickedDayOfMonth = true;
                       });
                     })});
  }
  return panel(std::move(items), daysPanelWidth, scrollingPanelHeight, ZelCore::SpacingManager::defaultSpacing);
}

// Takes the current value and a callback in place of a draft and a Write, so the monthly and
// yearly rules can share it; chooser decides which field the callback fills.
PickerListView::Props MacRecurrenceSheet::ordinalPositionChooser(Position current, std::function<void(Position)> choose) {
  std::vector<PickerListView::Item> items{header("Position", false)};
  for (const Position position : ZelCore::allOrdinalPositions) {
    items.push_back({.key = std::to_string(ZelCore::rawValue(position)),
                     .row = chooserRow(positionTitle(position), position == current, false, [choose, position] { choose(position); })});
  }
  return panel(std::move(items), positionPanelWidth, shortPanelHeight, ZelCore::SpacingManager::defaultSpacing);
}

// Shared by the monthly and yearly rules in the same way as ordinalPositionChooser. One weekday is
// picked at a time, unlike weeklyDaysChooser, which toggles members of a set.
PickerListView::Props MacRecurrenceSheet::nthWeekdayChooser(Weekday current, std::function<void(Weekday)> choose) {
  std::vector<PickerListView::Item> items{header("Weekday")};
  for (const Weekday weekday : ZelCore::allWeekdays) {
    items.push_back({.key = std::string(ZelCore::rawValue(weekday)),
                     .row = chooserRow(weekdayTitle(weekday), weekday == current, false, [choose, weekday] { choose(weekday); })});
  }
  return panel(std::move(items), weekdayPanelWidth, shortPanelHeight, weekdayPanelPadding);
}

// MARK: - View

MacRecurrenceSheet::MacRecurrenceSheet(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), draft_(std::make_shared<DraftState>(props_.draft)), opened_(props_.draft) {
  // By now the props argument has been moved from, so draft_ and opened_ are initialised from
  // props_.draft; props_ must be declared ahead of both for that to work. The build call comes
  // first because render uses the widgets it creates.
  build();
  // A read-only sheet has been filled completely by build. Binding it would let render replace the
  // fixed summary with one worked out from the draft.
  if (isReadOnly()) return;
  // Both calls select the whole draft, so a change to any field counts as a change. The
  // transaction the binding passes to render is handed on to the rows and controls.
  host_.animateChanges(*draft_, [](const Draft& d) { return d; }, sectionSpring);
  host_.bind(*draft_, [](const Draft& d) { return d; }, [this](const Draft& d, const UI::Transaction& tx) { render(d, tx); });
}

MacRecurrenceSheet::~MacRecurrenceSheet() = default;

// Builds the tree once; later changes alter its items and never rebuild it. Rule rows start
// hidden, the stepper has a range of 1 to 1 and the summary is empty, all of which render puts
// right for an editable sheet.
void MacRecurrenceSheet::build() {
  using namespace UI::Build;
  // Keeps each label's leaf in labels_, since the tints below and textScaleChanged need to reach
  // them again.
  const auto label = [this](const LocalizedStringKey& key) {
    UI::TextLeaf* leaf = nullptr;
    Node node = text(textOf(key), {.font = labelFont()}).into(leaf);
    labels_.push_back(leaf);
    return node;
  };
  // The slots must exist before the node helpers run, because those index straight into the
  // vectors by enumerator. Eight matches the cases of Chooser and four those of Mode; a new
  // enumerator needs a larger size here as well as its own case in the switches.
  selectors_.assign(8, nullptr);
  modes_.assign(4, nullptr);
  // selectorContent calls chooser when the content is asked for, so the list reflects the draft at
  // that moment and not at build time.
  const auto selectorNode = [this](Chooser which) {
    return control(selectors_[static_cast<std::size_t>(which)],
                   ZelSelectorButton::Props{.button = selectorButton(selectorTitle(which, draft())),
                                            .selectorContent = [this, which] { return chooser(which); }});
  };
  const auto modeNode = [this](Mode which, LocalizedStringKey title) {
    return control(modes_[static_cast<std::size_t>(which)],
                   PickerButton::Props{.buttonStyle = ZelButtonStyle::primary,
                                       .iconColor = DC::gray(),
                                       .title = std::move(title),
                                       .titleColor = DC::neutral(),
                                       .autoSizing = true,
                                       .action = [this, which] {
                                         // Sets the mode alone. The days, ordinal and weekday of
                                         // the other mode stay in the draft, so switching back
                                         // finds them as they were.
                                         write([which](Draft& d) {
                                           switch (which) {
                                             case Mode::monthlyDaysOfMonth: d.monthlyMode = TaskRecurrenceMonthlyMode::daysOfMonth; break;
                                             case Mode::monthlyNthWeekday: d.monthlyMode = TaskRecurrenceMonthlyMode::nthWeekday; break;
                                             case Mode::yearlyDayOfMonth: d.yearlyMode = TaskRecurrenceYearlyMode::dayOfMonth; break;
                                             case Mode::yearlyNthWeekday: d.yearlyMode = TaskRecurrenceYearlyMode::nthWeekday; break;
                                           }
                                         });
                                       }});
  };
  // Each rule row starts hidden and carries its key, by which render finds it to show or hide it.
  const auto row = [](std::string key, std::vector<Node> children) {
    return stack(UI::StackLayout::Kind::horizontal, {.spacing = sheetRowSpacing, .alignment = UI::Alignment::center}, std::move(children))
        .key(std::move(key))
        .hidden();
  };
  const auto nodes = [](auto&&... n) { return UI::Build::detail::nodes(std::forward<decltype(n)>(n)...); };

  std::vector<Node> editor;
  std::vector<ZelSegmentedPicker<Frequency>::Item> items;
  for (const auto& item : frequencyItems()) items.push_back({item.value, item.title, item.icon});
  // The getter holds the shared state itself, so it needs no sheet to read the selection. The
  // setter goes through write and changes just the frequency; the settings of the other
  // frequencies are left alone.
  editor.push_back(control(frequency_, ZelSegmentedPicker<Frequency>::Props{
                                           .selection = {[state = draft_] { return state->state().selectedFrequency; },
                                                         [this](Frequency f) { write([f](Draft& d) { d.selectedFrequency = f; }); }},
                                           .items = std::move(items)})
                       .key("frequency"));
  const auto setting = intervalSetting(draft().selectedFrequency);
  // The 1 to 1 range is a starting value that render replaces with the real one. Getter and setter
  // both look up the selected frequency when they run, so the same stepper serves all four
  // intervals.
  editor.push_back(hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center}, label("Every"),
                          control(stepper_, ZelNumberStepper::Props{.accessibilityLabel = setting.accessibilityLabel,
                                                                    .value = {[state = draft_] {
                                                                                const Draft& d = state->state();
                                                                                return interval(d, d.selectedFrequency);
                                                                              },
                                                                              [this](std::int64_t v) {
                                                                                write([v](Draft& d) { setInterval(d, d.selectedFrequency, v); });
                                                                              }},
                                                                    .range = {1, 1},
                                                                    .step = 1}),
                          text(textOf(intervalUnit(draft())), {.font = labelFont()}).into(unit_))
                       .key("interval"));
  // From here the rows are added in the order of allRows. The colon in "Repeat on:" makes the
  // yearly label a different localisation key from the monthly "Repeat on".
  editor.push_back(row("weeklyDays", nodes(label("On"), selectorNode(Chooser::weeklyDays))));
  editor.push_back(row("monthlyMode", nodes(label("Repeat on"), modeNode(Mode::monthlyDaysOfMonth, "Days of month"),
                                            modeNode(Mode::monthlyNthWeekday, "Nth weekday"))));
  editor.push_back(row("monthlyDays", nodes(label("Days:"), selectorNode(Chooser::monthlyDays))));
  editor.push_back(row("monthlyNthWeekday", nodes(label("dayOfWeekRecurrenceLabel"), selectorNode(Chooser::monthlyPosition),
                                                  selectorNode(Chooser::monthlyWeekday))));
  editor.push_back(row("yearlyMonth", nodes(label("Month:"), selectorNode(Chooser::yearlyMonth))));
  editor.push_back(row("yearlyMode", nodes(label("Repeat on:"), modeNode(Mode::yearlyDayOfMonth, "Day of month"),
                                           modeNode(Mode::yearlyNthWeekday, "Nth weekday"))));
  editor.push_back(row("yearlyDay", nodes(label("Day:"), selectorNode(Chooser::yearlyDay))));
  editor.push_back(row("yearlyNthWeekday", nodes(label("dayOfWeekRecurrenceLabel"), selectorNode(Chooser::yearlyPosition),
                                                 selectorNode(Chooser::yearlyWeekday))));

  // Left empty for a read-only sheet, so the buttons get no Save title there.
  std::optional<LocalizedStringKey> primary;
  if (!isReadOnly()) primary = LocalizedStringKey("Save");
  // The keys "editor" and "description" name parts of the tree. The description starts hidden and
  // is looked up by its key later, so renaming it means changing build, render and descriptionText
  // together. The painters ask for their colours on each paint instead of storing them, so a
  // repaint picks up the current appearance.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::large, .alignment = UI::Alignment::center},
             hstack({.alignment = UI::Alignment::center},
                    text(textOf("Repeat Options"), {.font = customFont(TextStyle::headline)}).into(header_), spacer())
                 .align(UI::Alignment::fill),
             shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::border())); })
                 .frame(std::nullopt, 1)
                 .maxSize(UI::infinity, 1)
                 .padding(UI::Edges::horizontal, ZelCore::SpacingManager::large)
                 .align(UI::Alignment::fill),
             stack(UI::StackLayout::Kind::vertical, {.spacing = ZelCore::SpacingManager::large, .alignment = UI::Alignment::leading}, std::move(editor))
                 .align(UI::Alignment::fill)
                 .key("editor")
                 .hidden(isReadOnly()),
             vstack({.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::leading},
                    vstack({.spacing = cardSpacing, .alignment = UI::Alignment::leading},
                           text(QString(), {.font = labelFont(), .lineLimit = 0}).into(summary_),
                           text(QString(), {.font = labelFont(), .lineLimit = 0}).into(description_).key("description").hidden())
                        .padding(ZelCore::SpacingManager::medium)
                        .maxSize(UI::infinity)
                        .align(UI::Alignment::fill)
                        .background([this](QPainter& p, const QRectF& r) {
                          // The fill has zero opacity, which leaves the card as a thin rounded
                          // outline over the sheet's own background.
                          RoundedBackground{.backgroundColor = DC::background().opacity(0),
                                            .borderColor = DC::border(),
                                            .borderWidth = cardBorder,
                                            .cornerRadius = ZelCore::Radius::card,
                                            .showBorder = true}
                              .paint(p, r, Theme::appearanceOf(this));
                        }),
                    control(buttons_, ModalButtonsView::Props{.primaryButtonTitle = primary,
                                                              .secondaryButtonTitle = LocalizedStringKey("Cancel"),
                                                              .buttonColor = DC::customAccent(),
                                                              .primaryButtonAction = [this] { if (isSaveEnabled()) save(); },
                                                              .secondaryButtonAction = [this] { cancel(); },
                                                              .isDisabled = isReadOnly()})
                        .align(UI::Alignment::fill))
                 .align(UI::Alignment::fill))
          .padding(ZelCore::SpacingManager::large)
          .minSize(idealWidth, minimumHeight)
          .background([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::background())); }));
  // Comes after the tree because the leaf pointers are filled in while its nodes are being made.
  for (auto* leaf : labels_) tint(*leaf, DC::gray());
  tint(*unit_, DC::gray());
  tint(*summary_, DC::gray());
  tint(*description_, DC::gray());
  tint(*header_, DC::neutral());
  // This branch does for a read-only sheet what render does for an editable one, but a single time
  // and without animation. It dereferences readOnlySummary, so that value must be present whenever
  // isReadOnly is true.
  if (isReadOnly()) {
    summary_->setText(QString::fromStdString(*props_.readOnlySummary));
    description_->setText(textOf("This repeat rule can't be changed here."));
    box_->item("description")->setShown(true, UI::Transaction::none());
  }
}

// Brings every changing part of the sheet in line with the draft. It writes to widgets and never
// to the draft, so it cannot set off another round by itself. Hidden controls are updated along
// with visible ones, so a row already has the right content when it appears.
void MacRecurrenceSheet::render(const Draft& d, const UI::Transaction& tx) {
  // The picker's selection is a binding, so it is told to read its getter again instead of being
  // passed a value.
  frequency_->refresh();
  const Frequency frequency = d.selectedFrequency;
  // The widening goes by opened_, not by the current draft. A rule opened at 80 weeks gets max(52,
  // 80) = 80 and keeps that limit after the user steps down to 10, so 80 can be reached again. One
  // opened at 3 weeks gets the usual 52.
  const auto setting = intervalSetting(frequency);
  // A stored interval beyond the usual maximum stays as it is: the range widens to hold it.
  const std::int64_t upper = std::max(setting.maximum, interval(opened_, frequency));
  // The new range goes in before refresh reads the value. After a switch from weekly to a daily
  // interval of 200, the number is read under the daily limit of 365 and not the weekly 52.
  stepper_->setProps({.accessibilityLabel = setting.accessibilityLabel,
                      .value = {[state = draft_] {
                                  const Draft& s = state->state();
                                  return interval(s, s.selectedFrequency);
                                },
                                [this](std::int64_t v) { write([v](Draft& s) { setInterval(s, s.selectedFrequency, v); }); }},
                      .range = {1, upper},
                      .step = 1},
                     tx);
  stepper_->refresh();
  unit_->setText(textOf(intervalUnit(d)));

  // The search compares a std::string with each C string, so it matches by content and not by
  // pointer. Going through allRows also hides the rows of the frequency that was just left.
  const auto shown = rowsFor(d);
  for (const char* key : allRows) {
    box_->item(key)->setShown(std::find(shown.begin(), shown.end(), key) != shown.end(), tx);
  }
  for (std::size_t i = 0; i < selectors_.size(); ++i) {
    const auto which = static_cast<Chooser>(i);
    selectors_[i]->setProps({.button = selectorButton(selectorTitle(which, d)), .selectorContent = [this, which] { return chooser(which); }}, tx);
  }
  const bool monthlyNth = d.monthlyMode == TaskRecurrenceMonthlyMode::nthWeekday;
  const bool yearlyNth = d.yearlyMode == TaskRecurrenceYearlyMode::nthWeekday;
  // Indexed by Mode, so the order must be that of the enumerators: monthly days, monthly weekday,
  // yearly day, yearly weekday. Each pair has exactly one true entry.
  const bool selected[] = {!monthlyNth, monthlyNth, !yearlyNth, yearlyNth};
  for (std::size_t i = 0; i < modes_.size(); ++i) {
    // Starts from the button's present props so that its title and action survive; the selection
    // is the one thing changed.
    auto props = modes_[i]->props();
    props.isSelected = selected[i];
    modes_[i]->setProps(std::move(props), tx);
  }

  // The summary comes from the same recurrence() that save passes to onSave, so the text describes
  // the rule that would be saved.
  const Recurrence rule = d.recurrence();
  summary_->setText(QString::fromStdString(rule.summary()));
  // Some rules have no full description. The text is then cleared and its item hidden.
  const auto description = rule.fullDescription();
  description_->setText(QString::fromStdString(description.value_or("")));
  box_->item("description")->setShown(description.has_value(), tx);

  // setProps takes a full set of props, so titles and actions are given again although isDisabled
  // is the part that follows the draft.
  buttons_->setProps({.primaryButtonTitle = LocalizedStringKey("Save"),
                      .secondaryButtonTitle = LocalizedStringKey("Cancel"),
                      .buttonColor = DC::customAccent(),
                      .primaryButtonAction = [this] { if (isSaveEnabled()) save(); },
                      .secondaryButtonAction = [this] { cancel(); },
                      .isDisabled = d.isIncomplete()},
                     tx);
}

// The text on a selector button, one case for each chooser. build uses it for the first titles and
// render for all later ones, so both agree.
LocalizedStringKey MacRecurrenceSheet::selectorTitle(Chooser which, const Draft& d) const {
  switch (which) {
    case Chooser::weeklyDays: return LocalizedStringKey(weeklyDaysSummary(d));
    case Chooser::monthlyDays: return monthlyDaysSummary(d);
    case Chooser::monthlyPosition: return positionTitle(d.monthlyOrdinal);
    case Chooser::monthlyWeekday: return weekdayTitle(d.monthlyWeekday);
    case Chooser::yearlyMonth: return selectedMonthTitle(d);
    case Chooser::yearlyDay: return yearlyDayTitle(d);
    case Chooser::yearlyPosition: return positionTitle(d.yearlyOrdinal);
    case Chooser::yearlyWeekday: return weekdayTitle(d.yearlyWeekday);
  }
  return {};
}

// Makes a new chooser widget on each call and passes ownership to the caller. The switch picks a
// function from draft to list rather than a finished list, so rows and ticks can be worked out
// again from whichever draft it is given.
std::unique_ptr<QWidget> MacRecurrenceSheet::chooser(Chooser which) const {
  // The chooser writes the shared draft, never the sheet, so it is safe on its own.
  std::weak_ptr<DraftState> weak = draft_;
  // Does the same copy, change and set as write, but without the sheet. It holds the state weakly,
  // so a row action that outlives the state finds nothing to lock and does nothing.
  const Write writeDraft = [weak](const std::function<void(Draft&)>& change) {
    if (auto state = weak.lock()) {
      Draft d = state->state();
      change(d);
      state->set(std::move(d));
    }
  };
  std::function<PickerListView::Props(const Draft&)> list;
  switch (which) {
    case Chooser::weeklyDays: list = [writeDraft](const Draft& d) { return weeklyDaysChooser(d, writeDraft); }; break;
    case Chooser::monthlyDays: list = [writeDraft](const Draft& d) { return monthlyDaysChooser(d, writeDraft); }; break;
    case Chooser::yearlyMonth: list = [writeDraft](const Draft& d) { return yearlyMonthChooser(d, writeDraft); }; break;
    case Chooser::yearlyDay: list = [writeDraft](const Draft& d) { return yearlyDayChooser(d, writeDraft); }; break;
    case Chooser::monthlyPosition:
    case Chooser::yearlyPosition: {
      // One flag picks between the monthly and yearly field, both for reading and for writing. The
      // conditional below names one of two fields of the same type, so the assignment goes
      // straight into the draft.
      const bool monthly = which == Chooser::monthlyPosition;
      list = [writeDraft, monthly](const Draft& d) {
        return ordinalPositionChooser(monthly ? d.monthlyOrdinal : d.yearlyOrdinal, [writeDraft, monthly](Position p) {
          writeDraft([monthly, p](Draft& s) { (monthly ? s.monthlyOrdinal : s.yearlyOrdinal) = p; });
        });
      };
      break;
    }
    case Chooser::monthlyWeekday:
    case Chooser::yearlyWeekday: {
      // Works like the position case above, with the weekday fields.
      const bool monthly = which == Chooser::monthlyWeekday;
      list = [writeDraft, monthly](const Draft& d) {
        return nthWeekdayChooser(monthly ? d.monthlyWeekday : d.yearlyWeekday, [writeDraft, monthly](Weekday w) {
          writeDraft([monthly, w](Draft& s) { (monthly ? s.monthlyWeekday : s.yearlyWeekday) = w; });
        });
      };
      break;
    }
  }
  // The view gets the draft state as a shared pointer, so it keeps the state alive for as long as
  // it holds its props.
  return std::make_unique<RecurrenceChooserView>(RecurrenceChooserView::Props{.draft = draft_, .list = std::move(list)});
}

// The change is made on a copy and set as a whole, so observers are given a complete draft even
// when several fields change. It can be const because the state lives behind draft_ and not in the
// sheet itself.
void MacRecurrenceSheet::write(const std::function<void(Draft&)>& change) const {
  Draft d = draft_->state();
  change(d);
  draft_->set(std::move(d));
}

// Replaces the draft but leaves opened_ alone, so the widened stepper range still goes by the
// draft the sheet was created with.
void MacRecurrenceSheet::setDraft(Draft d) { draft_->set(std::move(d)); }

// The test shared by the Save button and the sheet's default action. render disables the buttons
// on the same isIncomplete condition.
bool MacRecurrenceSheet::isSaveEnabled() const { return !isReadOnly() && !draft().isIncomplete(); }

// Checks for read-only but not for an incomplete draft, so callers ask isSaveEnabled first, as
// both the button and the default action do. The handler is copied to a local before the call,
// which keeps it alive if it destroys the sheet.
void MacRecurrenceSheet::save() const {
  if (isReadOnly()) return;
  if (auto onSave = props_.onSave) onSave(draft().recurrence());
}

// Just reports to the owner; the sheet does not close itself here. The handler is copied for the
// same reason as in save.
void MacRecurrenceSheet::cancel() const {
  if (auto onCancel = props_.onCancel) onCancel();
}

// The slots are filled by build, which the constructor runs, so the reference can be taken at any
// time after construction.
ZelSelectorButton& MacRecurrenceSheet::selector(Chooser chooser) const { return *selectors_[static_cast<std::size_t>(chooser)]; }

PickerButton& MacRecurrenceSheet::modeButton(Mode mode) const { return *modes_[static_cast<std::size_t>(mode)]; }

// Asks the items themselves rather than rowsFor, so it reports what the last render did. The
// result is in the order of allRows.
std::vector<std::string> MacRecurrenceSheet::shownRows() const {
  std::vector<std::string> out;
  for (const char* key : allRows) {
    if (box_->item(key)->shown()) out.emplace_back(key);
  }
  return out;
}

QString MacRecurrenceSheet::unitText() const { return unit_->text(); }
QString MacRecurrenceSheet::summaryText() const { return summary_->text(); }
// A hidden description gives nullopt, which keeps "no description" apart from an empty text.
std::optional<QString> MacRecurrenceSheet::descriptionText() const {
  if (!box_->item("description")->shown()) return std::nullopt;
  return description_->text();
}

// Fonts are stored in the leaves, so each one needs a new font when the scale changes. The header
// has its own style and is set separately.
void MacRecurrenceSheet::textScaleChanged() {
  for (auto* leaf : labels_) leaf->setFont(labelFont());
  unit_->setFont(labelFont());
  summary_->setFont(labelFont());
  description_->setFont(labelFont());
  header_->setFont(customFont(TextStyle::headline));
}

// Shows the sheet in the window that holds the given widget and returns the overlay's handle. The
// view is sized to its hint before it is handed over.
UI::SheetHandle MacRecurrenceSheet::present(QWidget& anyWidgetInWindow, Props props) {
  // Copied out before props is moved into the view, because onDismiss needs it too.
  auto onCancel = props.onCancel;
  auto view = std::make_unique<MacRecurrenceSheet>(std::move(props));
  // Taken before the unique_ptr gives the view away. A QPointer turns null when its widget is
  // destroyed, so the default action and the focus step below can tell whether the sheet still
  // exists.
  QPointer<MacRecurrenceSheet> sheet(view.get());
  view->resize(view->sizeHint());
  // Escape closes the sheet without going through its Cancel button, so onDismiss calls onCancel
  // for that reason alone. Calling it for other reasons could report a cancel twice, or report one
  // after a save.
  auto handle = UI::OverlayHost::of(anyWidgetInWindow)
                    .presentSheet(std::move(view),
                                  {.minimumSize = QSize(static_cast<int>(minimumWidth), static_cast<int>(minimumHeight)),
                                   .closesOnEscape = true,
                                   .defaultAction = [sheet] { if (sheet && sheet->isSaveEnabled()) sheet->save(); },
                                   .onDismiss = [onCancel](UI::DismissReason reason) {
                                     if (reason == UI::DismissReason::escape && onCancel) onCancel();
                                   }});
  // Puts the keyboard focus on the segment of the selected frequency. A read-only sheet is skipped
  // because its editor is hidden.
  if (sheet && !sheet->isReadOnly()) {
    const auto& list = frequencyItems();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& i) { return i.value == sheet->draft().selectedFrequency; });
    // Relies on the segments having the same order as frequencyItems, from which build made them:
    // a monthly draft is at position 2.
    if (auto* segment = sheet->frequencyPicker().segment(static_cast<int>(std::distance(list.begin(), it)))) {
      segment->setFocus(Qt::OtherFocusReason);
    }
  }
  return handle;
}

}  // namespace Vorna
