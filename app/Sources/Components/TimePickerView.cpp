/*
 * Builds the list of times for a start or an end, marks the selected one and hands the chosen one
 * to the owner. Each change of props rebuilds the options and their rows, then decides whether the
 * "Clear" button shows and how much height it takes from the list. A row's key is derived from its
 * time, and that key is what links the selected time and the opening scroll position to a row.
 * Choosing or clearing calls the owner first and then dismisses the selector.
 */
#include "app/Sources/Components/TimePickerView.hpp"

#include <QMetaObject>
#include <QPointer>

#include <cmath>

#include <fmt/format.h>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/PickerListView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using C = Platform::CalendarComponent;
using Platform::Date;

namespace {
constexpr int quarter = 15;
}  // namespace

std::vector<Date> TimePickerView::startTimeOptions(const Platform::Calendar& calendar, Date startDate) {
  // Working from the start of the day makes the list the same whatever time of day the start date
  // carries.
  const Date day = calendar.startOfDay(startDate);
  std::vector<Date> out;
  out.reserve(96);
  for (int hour = 0; hour < 24; ++hour) {
    for (int minute = 0; minute < 60; minute += quarter) {
      const auto time = calendar.dateBySettingHour(hour, minute, 0, day);
      // The quarter hours a clock change skips all resolve to the first time after the gap:
      // listed once, so the list stays strictly ascending.
      if (!time || (!out.empty() && *time <= out.back())) continue;
      out.push_back(*time);
    }
  }
  return out;
}

std::vector<Date> TimePickerView::endTimeOptions(const Platform::Calendar& calendar, Date start) {
  // The limit itself is excluded, so a start at 10:00 lists 10:15 up to 09:45 the next day. If the
  // limit cannot be computed it falls back to the start, and the list is empty.
  const Date limit = calendar.dateByAdding(C::hour, 24, start).value_or(start);
  std::vector<Date> out;
  std::optional<Date> entry = calendar.dateByAdding(C::minute, quarter, start).value_or(start);
  while (entry && *entry < limit) {
    out.push_back(*entry);
    const auto next = calendar.dateByAdding(C::minute, quarter, *entry);
    // A step that yields nothing, or does not move on, ends the list rather than repeating.
    if (!next || *next <= *entry) break;
    entry = next;
  }
  return out;
}

// Whole minutes are counted and the rest dropped: 5400 seconds is 1 hour with 1800 left, giving
// 1h30m, while 3630 seconds gives 1h. Under a minute, or with an end before the start, the
// remainder is below 60 and the result is 0m.
std::optional<LocalizedStringKey> TimePickerView::durationLabel(std::optional<Date> start, Date end) {
  if (!start) return std::nullopt;
  const auto seconds = static_cast<long long>(std::trunc(end.timeIntervalSince(*start)));
  const long long hours = seconds / 3600;
  const long long rest = seconds % 3600;
  const long long minutes = rest / 60;
  if (seconds < 3600) {
    if (rest < 60) return LocalizedStringKey("0m");
    return LocalizedStringKey("%lldm", {Platform::FormatArg(minutes)});
  }
  if (rest < 60) return LocalizedStringKey("%lldh", {Platform::FormatArg(hours)});
  return LocalizedStringKey("%lldh%lldm", {Platform::FormatArg(hours), Platform::FormatArg(minutes)});
}

std::optional<Date> TimePickerView::closestOption(const std::vector<Date>& options, Date reference) {
  std::optional<Date> best;
  double distance = 0;
  for (const Date& d : options) {
    const double gap = std::abs(d.timeIntervalSince(reference));
    // Only a strictly smaller gap replaces the best, so in an ascending list a reference of
    // 10:07:30 picks 10:00 over 10:15.
    if (!best || gap < distance) {
      best = d;
      distance = gap;
    }
  }
  return best;
}

Date TimePickerView::scrollTarget(const std::vector<Date>& options, std::optional<Date> selected, Date now) {
  if (selected) {
    // The selection must equal an entry exactly; a selected 10:07 matches no quarter hour and
    // falls through to the entry nearest to now.
    for (const Date& d : options) {
      if (d == *selected) return d;
    }
  }
  if (const auto closest = closestOption(options, now)) return *closest;
  return options.empty() ? now : options.front();
}

// The key comes from the instant, not the shown text, so two rows that read alike in an hour
// repeated by a clock change stay distinct.
std::string TimePickerView::key(Date date) { return fmt::format("{}", date.timeIntervalSinceReferenceDate()); }

std::string TimePickerView::timeText(const Platform::Calendar& calendar, Date date) {
  return Platform::DateFormatter("HH:mm", calendar.locale(), calendar.timeZone()).string(date);
}

TimePickerView::TimePickerView(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      clock_(Platform::Dependency<Platform::DateKey>{}()),
      selected_(props_.selectedDate) {
  using namespace UI::Build;
  // The list and button start with placeholder props here. The box has to exist before apply runs,
  // since apply uses both controls and looks up the "clear" item by its key.
  box_ = UI::Box::make(
      this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                   control(list_, PickerListView::Props{}),
                   control(clear_, PickerButton::Props{.buttonStyle = ZelButtonStyle::secondary,
                                                       .iconColor = DC::gray(),
                                                       .title = LocalizedStringKey("Clear"),
                                                       .titleColor = DC::neutral(),
                                                       .isInsideOverlay = true,
                                                       .autoSizing = true,
                                                       .action = [this] { clearTime(); }})
                       .key("clear")));
  apply(UI::Transaction::none());
}

TimePickerView::~TimePickerView() = default;

void TimePickerView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  // The owner's selection replaces the shown one, even when it is empty.
  selected_ = props_.selectedDate;
  apply(tx);
}

void TimePickerView::apply(const UI::Transaction& tx) {
  options_ = props_.isForEndTime ? endTimeOptions(calendar_, props_.startDate)
                                 : startTimeOptions(calendar_, props_.startDate);
  // The button needs something to clear, a callback to do it and a start-time list.
  const bool showClear = props_.onClear && selected_ && !props_.isForEndTime;
  const double factor = std::max(1.0, Platform::Shared(ZelCore::fontFactor).value());
  // The button's hint is divided by the font factor, taken as at least 1, before it comes off the
  // height: a hint of 60 at factor 1.5 leaves 400 - 40 = 360 for the list.
  const double clearHeight = showClear ? clear_->sizeHint().height() / factor : 0;
  PickerListView::Props list{.width = width,
                             .fixedHeight = height - clearHeight,
                             .contentPadding = {ZelCore::SpacingManager::defaultSpacing, 0, ZelCore::SpacingManager::defaultSpacing, 0}};
  for (const Date& d : options_) {
    list.items.push_back(
        {.key = key(d),
         .row = {.buttonStyle = ZelButtonStyle::primary,
                 .iconColor = DC::gray(),
                 .title = LocalizedStringKey(timeText(calendar_, d)),
                 .titleColor = DC::neutral(),
                 .subtitle = props_.isForEndTime ? durationLabel(props_.startDate, d) : std::nullopt,
                 .isSelected = selected_ && *selected_ == d,
                 .isInsideOverlay = true,
                 .autoSizing = true,
                 .action = [this, d] { selectTime(d); }}});
    if (selected_ && *selected_ == d) list.focusEntry = key(d);
  }
  list_->setProps(std::move(list), tx);
  box_->item("clear")->setShown(showClear, UI::Transaction::none());
}

Date TimePickerView::shownScrollTarget() const { return scrollTarget(options_, selected_, clock_()); }

void TimePickerView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Only the first show centres the list; showing the view again leaves the scroll position alone.
  if (centred_) return;
  centred_ = true;
  // Once laid out, the list opens centred on its target, without animation.
  QPointer<TimePickerView> self(this);
  // The target is worked out when the queued call runs, so props set in the meantime count. The
  // guarded pointer covers a view destroyed before then.
  QMetaObject::invokeMethod(
      this, [self] { if (self) self->list_->centre(key(self->shownScrollTarget())); }, Qt::QueuedConnection);
}

void TimePickerView::selectTime(Date date) {
  // The callback is copied first, so it stays alive even if it leads the owner to replace the
  // props that hold it. The marked row does not change here; that follows the owner's next props.
  if (auto selected = props_.onTimeSelected) selected(date);
  selectorDismissHandler(*this)();
}

void TimePickerView::clearTime() {
  if (auto clear = props_.onClear) clear();
  selectorDismissHandler(*this)();
}

}  // namespace Vorna
