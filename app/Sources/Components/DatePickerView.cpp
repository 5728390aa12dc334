/*
 * Keeps the month shown (monthStart_) apart from the chosen day (selected_) and draws both through
 * render(). Chevrons, star, keys, cell taps and new props change one or both of these and then
 * call render(), which rebuilds days_, refills the header and updates the grid by day id. The
 * header and cells send user actions back through callbacks that render() gives them. The
 * constructor must build the box before the first render(), because that fills in the header, grid
 * and box pointers.
 */
#include "app/Sources/Components/DatePickerView.hpp"

#include <QKeyEvent>

#include <algorithm>

#include "app/Sources/Components/DatePickerHeader.hpp"
#include "app/Sources/Components/DaySelectionView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/KeyedGrid.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using C = Platform::CalendarComponent;
using Platform::Date;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double daysSpacing = 4;      // between the weekday row and the grid
constexpr double clearSpacing = 4;     // above "Clear"
constexpr int weekLength = 7;
QFont weekdayFont() { return customFont(TextStyle::caption2, FontWeight::medium); }
}  // namespace

// Drops the day and time and composes day 1 again, so 18 March 2026 at 15:00 becomes 1 March 2026.
// The result is the start of that day, which lets callers compare months with == and <=.
std::optional<Date> DatePickerView::firstDayOfMonth(const Platform::Calendar& calendar, Date date) {
  const auto c = calendar.dateComponents({C::year, C::month}, date);
  Platform::DateComponents first;
  first.year = c.year;
  first.month = c.month;
  first.day = 1;
  const auto composed = calendar.dateFrom(first);
  if (!composed) return std::nullopt;
  return calendar.startOfDay(*composed);
}

// `firstDay` must be the first of a month, since its weekday sets the number of leading cells. An
// empty result means the calendar could not work out the month or one of its days.
std::vector<DaySelection> DatePickerView::days(const Platform::Calendar& calendar, Date firstDay) {
  const int weekday = calendar.component(C::weekday, firstDay);
  // The grid starts with the Sunday-first week before the first day (all of it for a Sunday).
  const int leading = weekday == 1 ? weekLength : weekday - 1;
  const auto length = calendar.range(C::day, C::month, firstDay);
  if (!length) return {};
  // April 2026 starts on a Wednesday: 3 leading days and 30 make 33, so 35 cells. March 2026
  // starts on a Sunday: 7 and 31 make 38, so 42 cells.
  const int count = leading + length->count() > 5 * weekLength ? 6 * weekLength : 5 * weekLength;
  const auto parts = calendar.dateComponents({C::year, C::month}, firstDay);
  Platform::DateFormatter abbreviation("MMM", calendar.locale(), calendar.timeZone());
  std::vector<DaySelection> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Each cell from its own civil date, so a midnight skipped by a clock change moves that day's
    // start alone and never the days after it.
    Platform::DateComponents civil;
    civil.year = parts.year;
    civil.month = parts.month;
    // Relies on the calendar rolling days outside the month over. For March 2026 the first cell is
    // day -6, which is 22 February, and the last is day 35, which is 4 April.
    civil.day = 1 - leading + i;
    const auto composed = calendar.dateFrom(civil);
    // One day that cannot be composed gives up the whole grid, so the rows are full weeks or there
    // are none.
    if (!composed) return {};
    const Date day = calendar.startOfDay(*composed);
    std::optional<std::string> month;
    // The first of the following month gets its label too when it falls in the grid, which marks
    // where the months meet.
    if (calendar.component(C::day, day) == 1) month = Platform::Text::uppercased(abbreviation.string(day), calendar.locale());
    out.emplace_back(day, std::move(month));
  }
  return out;
}

// The locale goes in before the template, which is resolved against it. The time zone matters as
// well: midnight on the first can still be the previous month in another zone.
std::string DatePickerView::monthTitle(const Platform::Calendar& calendar, Date firstDay) {
  Platform::DateFormatter formatter;
  formatter.setLocale(calendar.locale());
  formatter.setTimeZone(calendar.timeZone());
  formatter.setLocalizedDateFormatFromTemplate("yMMMM");
  return formatter.string(firstDay);
}

std::vector<std::string> DatePickerView::weekdayLabels(const Platform::Calendar& calendar) {
  return calendar.shortStandaloneWeekdaySymbols();
}

// `selected_` reads from props_, not from the parameter, which has been moved from by then. This
// works because props_ is declared before it.
DatePickerView::DatePickerView(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      clock_(Platform::Dependency<Platform::DateKey>{}()),
      selected_(props_.selectedDate) {
  using namespace UI::Build;
  monthStart_ = firstDayOfMonth(calendar_, selected_).value_or(calendar_.startOfDay(selected_));
  const double s = side();
  // Seven label widths add up to the width given to the grid below, so each weekday stands over
  // its column.
  const double cell = (s - ZelCore::SpacingManager::defaultSpacing) / weekLength;
  std::vector<Node> labels;
  for (const auto& label : weekdayLabels(calendar_)) {
    UI::TextLeaf* leaf = nullptr;
    labels.push_back(text(QString::fromStdString(label), {.font = weekdayFont(), .alignment = Qt::AlignCenter})
                         .into(leaf)
                         .frame(cell));
    weekdays_.push_back(leaf);
  }
  // The header starts with empty props because render() fills them in below. The calendar area has
  // a minimum height rather than a fixed one, which leaves room for a sixth week.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = clearSpacing, .alignment = UI::Alignment::center},
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                    control(header_, DatePickerHeader::Props{})
                        .maxSize(UI::infinity)
                        .padding(UI::Insets{4, 6, 4, 0}),
                    vstack({.spacing = daysSpacing, .alignment = UI::Alignment::center},
                           stack(UI::StackLayout::Kind::horizontal, {.spacing = 0}, std::move(labels)),
                           control(grid_, UI::KeyedGrid::Options{.columns = weekLength,
                                                                 .rowSpacing = 0,
                                                                 .columnSpacing = 0,
                                                                 .fillColumns = true})
                               .frame(s - ZelCore::SpacingManager::defaultSpacing)))
                 .frame(s)
                 .minSize(s, s),
             control(clear_, PickerButton::Props{.buttonStyle = ZelButtonStyle::secondary,
                                                 .iconColor = DC::gray(),
                                                 .title = LocalizedStringKey("Clear"),
                                                 .titleColor = DC::neutral(),
                                                 .isInsideOverlay = true,
                                                 .autoSizing = true,
                                                 .action = [this] { clearDate(); }})
                 .frame(s)
                 .key("clear")));
  for (auto* leaf : weekdays_) tint(*leaf, DC::gray());
  // The result tells the grid whether the key was dealt with; false leaves the event to its usual
  // handling.
  grid_->keyHandler = [this](const std::string& key, QKeyEvent& event) { return handleKey(key, event); };
  render(UI::Transaction::none());
}

DatePickerView::~DatePickerView() = default;

// A factor of 1.5 gives 348, while a factor below 1 still gives 232.
double DatePickerView::side() const {
  // The panel grows with the text scale so that no label is clipped.
  return height * std::max(1.0, Platform::Shared(ZelCore::fontFactor).value());
}

// Asks the clock on each call, so a panel left open past midnight takes up the new day at its next
// render.
Date DatePickerView::now() const { return clock_(); }
Date DatePickerView::startOfToday() const { return calendar_.startOfDay(now()); }

void DatePickerView::setProps(Props props, const UI::Transaction& tx) {
  // Compared before props_ is overwritten. Props with an unchanged date leave the month the user
  // has paged to, and the day just picked, as they are.
  const bool newDate = props.selectedDate != props_.selectedDate;
  props_ = std::move(props);
  if (newDate) {
    selected_ = props_.selectedDate;
    monthStart_ = firstDayOfMonth(calendar_, selected_).value_or(monthStart_);
  }
  render(tx);
}

// On 18 March 2026 the chevron is off for March and earlier months and on from April. If the
// current month cannot be worked out, going back stays possible.
bool DatePickerView::backwardDisabled() const {
  if (props_.allowPastDates) return false;
  const auto current = firstDayOfMonth(calendar_, now());
  return current && monthStart_ <= *current;
}

// Takes any moment of the day and returns null for a day outside the grid shown. The cast holds
// because render() fills the grid with DaySelectionView cells only.
DaySelectionView* DatePickerView::cell(Date day) const {
  for (const auto& d : days_) {
    if (calendar_.isDateInSameDayAs(d.date, day)) return static_cast<DaySelectionView*>(grid_->cell(d.id));
  }
  return nullptr;
}

void DatePickerView::showPreviousMonth() {
  // Checked here as well as in the header, because this method is public and can be called without
  // the chevron.
  if (backwardDisabled()) return;
  if (const auto m = calendar_.dateByAdding(C::month, -1, monthStart_)) show(*m, UI::Transaction::current());
}

void DatePickerView::showNextMonth() {
  if (const auto m = calendar_.dateByAdding(C::month, 1, monthStart_)) show(*m, UI::Transaction::current());
}

// Only the month shown changes: the owner's date stays selected.
void DatePickerView::goToToday() {
  if (const auto m = firstDayOfMonth(calendar_, now())) show(*m, UI::Transaction::current());
}

// Accepts any day of the month, as selectDate() passes the chosen day itself, and brings it back
// to the first.
void DatePickerView::show(Date monthStart, const UI::Transaction& tx) {
  monthStart_ = firstDayOfMonth(calendar_, monthStart).value_or(monthStart);
  render(tx);
}

// The new day is set before the owner hears of it, so props that come back during the callback
// meet the new state. Choosing a day of a neighbouring month also moves the grid to that month.
// The view must outlive the dismissal, since show() still runs on it afterwards.
void DatePickerView::selectDate(Date date) {
  selected_ = date;
  // Works on a copy because the owner may call setProps() from inside the callback, which would
  // replace the function while it runs.
  if (auto selected = props_.onDateSelected) selected(date);
  selectorDismissHandler(*this)();
  show(date, UI::Transaction::current());
}

// Leaves selected_ alone; a new date arrives only through setProps().
void DatePickerView::clearDate() {
  if (auto clear = props_.onClear) clear();
  selectorDismissHandler(*this)();
}

void DatePickerView::render(const UI::Transaction& tx) {
  // One reading of the clock serves the star, the disabled days and the cells, so they agree even
  // around midnight.
  const Date today = now();
  const Date todayStart = calendar_.startOfDay(today);
  const auto currentMonth = firstDayOfMonth(calendar_, today);
  header_->setProps({.monthTitle = monthTitle(calendar_, monthStart_),
                     .showStar = !currentMonth || *currentMonth != monthStart_,
                     .backwardDisabled = backwardDisabled(),
                     .forwardDisabled = false,
                     .isInsideOverlay = props_.isInsideOverlay,
                     .onBackwardTap = [this] { showPreviousMonth(); },
                     .onForwardTap = [this] { showNextMonth(); },
                     .onStarTap = [this] { goToToday(); }},
                    tx);
  // Must come before the keys and cell props below, which both index into the new list.
  days_ = days(calendar_, monthStart_);
  const Date rangeStart = Platform::Shared(SharedKeys::displayStartDate).value();
  const Date rangeEnd = Platform::Shared(SharedKeys::displayEndDate).value();
  // Captures locals by reference, so it may be used only during this call. The tap handler
  // outlives the call and therefore copies its date, as days_ is replaced on the next render.
  // Today's cell equals todayStart and so stays enabled.
  const auto propsFor = [&](std::size_t i) {
    const DaySelection& d = days_[i];
    return DaySelectionView::Props{.disabled = !props_.allowPastDates && d.date < todayStart,
                                   .isInsideOverlay = props_.isInsideOverlay,
                                   .daySelection = d,
                                   .selectedDate = selected_,
                                   .showDisplayHighlight = props_.showDisplayHighlight,
                                   .displayStartDate = rangeStart,
                                   .displayEndDate = rangeEnd,
                                   .now = today,
                                   .calendar = calendar_,
                                   .onTap = [this, date = d.date] { selectDate(date); }};
  };
  std::vector<std::string> keys;
  keys.reserve(days_.size());
  for (const auto& d : days_) keys.push_back(d.id);
  // New and existing cells both get their props from propsFor(), so a reused cell cannot differ
  // from a fresh one.
  grid_->apply(
      keys, [&](std::size_t i) { return std::make_unique<DaySelectionView>(propsFor(i)); },
      [&](std::size_t i, QWidget& c) { static_cast<DaySelectionView&>(c).setProps(propsFor(i), tx); });
  // The keyboard enters on the selected day, else today, else the first day.
  std::optional<std::string> entry;
  for (const auto& d : days_) {
    if (calendar_.isDateInSameDayAs(d.date, selected_)) entry = d.id;
  }
  if (!entry) {
    for (const auto& d : days_) {
      if (calendar_.isDateInSameDayAs(d.date, today)) entry = d.id;
    }
  }
  grid_->setFocusEntry(entry);
  box_->item("clear")->setShown(static_cast<bool>(props_.onClear), UI::Transaction::none());
  const int rows = weekRows();
  // Zero marks the first render, when there is no earlier height to change from. Going from April
  // to May 2026 turns five rows into six and triggers the refit; going back does so as well.
  if (shownRows_ != 0 && rows != shownRows_) {
    // A six-week month takes one row more: the panel refits, its top-left corner kept.
    updateGeometry();
    selectorContentChanged(*this);
  }
  shownRows_ = rows;
}

// `key` is the id of the day the move starts from. The keys handled here move the focus and
// perhaps the month, while selected_ stays until a day is chosen.
bool DatePickerView::handleKey(const std::string& key, QKeyEvent& event) {
  const auto found = std::find_if(days_.begin(), days_.end(), [&](const DaySelection& d) { return d.id == key; });
  if (found == days_.end()) return false;
  // Copied out because show() below replaces days_ and would leave `found` dangling.
  const Date from = found->date;
  // In a right-to-left layout the later days lie to the left, so the two arrows swap their signs.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int weekday = calendar_.component(C::weekday, from);
  std::optional<Date> target;
  switch (event.key()) {
    case Qt::Key_Left: target = calendar_.dateByAdding(C::day, rtl ? 1 : -1, from); break;
    case Qt::Key_Right: target = calendar_.dateByAdding(C::day, rtl ? -1 : 1, from); break;
    case Qt::Key_Up: target = calendar_.dateByAdding(C::day, -weekLength, from); break;
    case Qt::Key_Down: target = calendar_.dateByAdding(C::day, weekLength, from); break;
    case Qt::Key_PageUp: target = calendar_.dateByAdding(C::month, -1, from); break;
    case Qt::Key_PageDown: target = calendar_.dateByAdding(C::month, 1, from); break;
    // From a Wednesday, weekday 4, Home moves by -3 to Sunday and End by +3 to Saturday.
    case Qt::Key_Home: target = calendar_.dateByAdding(C::day, 1 - weekday, from); break;
    case Qt::Key_End: target = calendar_.dateByAdding(C::day, weekLength - weekday, from); break;
    default: return false;
  }
  // The key counts as handled even when there is nowhere to go, so it does not fall through to
  // other handling.
  if (!target) return true;
  const Date day = calendar_.startOfDay(*target);
  // Days before today cannot be chosen, so the focus does not go there either.
  if (!props_.allowPastDates && day < startOfToday()) return true;
  const auto month = firstDayOfMonth(calendar_, day);
  // Moves to the target's own month even if that day is already visible as a leading or trailing
  // cell. It has to happen before the search below, which then looks through the rebuilt days_.
  if (month && *month != monthStart_) show(*month, UI::Transaction::current());
  for (const auto& d : days_) {
    if (calendar_.isDateInSameDayAs(d.date, day)) {
      grid_->focusCell(d.id);
      break;
    }
  }
  return true;
}

QSize DatePickerView::sizeHint() const { return box_->sizeHint(); }

void DatePickerView::textScaleChanged() {
  for (auto* leaf : weekdays_) leaf->setFont(weekdayFont());
}

}  // namespace Vorna
