/*
 * Shows and edits when a task takes place: an all-day switch, a date button and a row with start
 * and end times. State flows one way: project picks the dates out of the editor's state, render
 * stores them in shown_ and gives every control new props. Input flows back through the tap and
 * selection handlers, which work out new times, mostly from shown_, and send actions to the store.
 * The handlers do not touch the controls themselves; the result appears when the changed state is
 * rendered.
 */
#include "app/Sources/TaskEditor/TaskEditorDateSection.hpp"

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/DatePickerView.hpp"
#include "app/Sources/Components/TimePickerView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using F = TaskEditorFeature;
using ZelCore::TextStyle;

namespace {
constexpr auto sectionSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
constexpr double rowVerticalPadding = 6;
constexpr double timeRowSpacing = 4;
constexpr int allDayStartHour = 12;
constexpr double oneHour = 3600;

// Asks the dependency for the clock at each call, so a clock put in its place is respected here
// too.
Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

// The look shared by the three selector buttons. Time buttons pass active as true throughout,
// while the date button is active only when the task has a start date of its own.
ZelIconButton::Props selectorLook(LocalizedStringKey title, std::string icon, std::optional<std::string> text, bool active) {
  ZelIconButton::Props p;
  p.alignment = ControlAlignment::leading;
  p.buttonLayout = IconButtonLayout::iconText;
  p.buttonStyle = active ? IconButtonStyle::active : IconButtonStyle::idle;
  p.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  p.icon = std::move(icon);
  p.title = std::move(title);
  if (text) p.text = LocalizedStringKey(*text);
  return p;
}
}  // namespace

TaskEditorDateSection::TaskEditorDateSection(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  store_.replace(props_.store, UI::Transaction::none());
  UI::TextLeaf* allDayText = nullptr;
  // The buttons get only placeholder looks here; their texts, actions and panels come from render.
  // Building the box also fills allDayText, so the label can be tinted only afterwards.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = 0, .alignment = UI::Alignment::leading},
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                    text(QString::fromStdString(LocalizedStringKey("All Day").localizedText().value_or("All Day")),
                         {.font = customFont(TextStyle::body)})
                        .into(allDayText),
                    spacer(), control(allDay_, AnimatedSwitch::Props{.onSwitch = [this](bool on) { allDaySwitched(on); }}))
                 .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                 .padding(UI::Edges::vertical, rowVerticalPadding)
                 .maxSize(UI::infinity)
                 .key("allDay")
                 .hidden(),
             control(date_, ZelSelectorButton::Props{.button = selectorLook("Date", "calendar", std::nullopt, false)}),
             hstack({.spacing = timeRowSpacing, .alignment = UI::Alignment::center},
                    control(start_, ZelSelectorButton::Props{.button = selectorLook("Start Time", "clock", "", true)}),
                    symbol("arrow.right", {.size = ZelCore::FontSizeManager::scaledSize(TextStyle::body)})
                        .padding(UI::Edges::trailing, 4)
                        .key("arrow"),
                    control(end_, ZelSelectorButton::Props{.button = selectorLook("End Time", "clock.arrow.circlepath", "", true)}))
                 .key("timeRow")
                 .hidden()));
  tint(*allDayText, DC::neutral());
  host_.bind(store_, [this](const F::State& s) { return project(s); },
             [this](const Shown& value, const UI::Transaction& tx) { render(value, tx); });
}

TaskEditorDateSection::~TaskEditorDateSection() = default;

void TaskEditorDateSection::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

// Keeps both the stored start and the effective one. The stored start decides which rows show and
// is the base for time changes; the effective start, seen from now, serves the date label and the
// day selected in the picker.
TaskEditorDateSection::Shown TaskEditorDateSection::project(const F::State& state) const {
  const auto& task = state.task;
  return {.start = task.startDate,
          .end = task.endDate,
          .includesTime = task.startDateIncludesTime,
          .effectiveStart = task.effectiveStartDate(now())};
}

void TaskEditorDateSection::render(const Shown& value, const UI::Transaction& tx) {
  // Kept for the handlers, which run later and need the dates that are on screen.
  shown_ = value;
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  box_->item("allDay")->setShown(value.start.has_value(), tx);
  // All day means that the start has no time, so the switch shows the opposite of includesTime.
  // The callback is passed again because the props are replaced as a whole.
  allDay_->setProps({.isOn = !value.includesTime, .onSwitch = [this](bool on) { allDaySwitched(on); }}, tx);

  std::optional<std::string> dayText;
  if (value.effectiveStart) dayText = ZelCore::relativeDayLabel(*value.effectiveStart, now(), calendar);
  date_->setProps(
      {.button = [&] {
         // Text and look follow different dates: a task with an effective start but no stored one
         // shows a day while the button stays idle.
         auto look = selectorLook("Date", "calendar", dayText, value.start.has_value());
         look.action = [this] { dateButtonTapped(); };
         return look;
       }(),
       .selectorContent =
           [this, selected = value.effectiveStart.value_or(now())] {
             // The picker is made on request, not on each render, and starts from the day captured
             // by the latest render, or from now when there is none. Clearing is sent with
             // animation, choosing a day without.
             return std::make_unique<DatePickerView>(DatePickerView::Props{
                 .allowPastDates = false,
                 .isInsideOverlay = true,
                 .selectedDate = selected,
                 .showDisplayHighlight = false,
                 .onClear = [this] { send(F::ClearStartDateButtonTapped{}, true); },
                 .onDateSelected = [this](Platform::Date day) { send(F::DateSelected{day, std::nullopt}, false); }});
           }},
      tx);

  const bool timeRow = value.start.has_value() && value.end.has_value();
  box_->item("timeRow")->setShown(timeRow, tx);
  // The code below dereferences both dates, so it must not run unless both are set. The hidden
  // time buttons simply keep their former props.
  if (!timeRow) return;
  const Platform::Date start = *value.start;
  const Platform::Date end = *value.end;
  const auto clearFocus = [this] {
    if (props_.clearFocus) props_.clearFocus();
  };
  // The start picker is given the start both as its selected time and as its start date; the end
  // picker further down gets the end as selected and this same start beside it.
  start_->setProps(
      {.button = [&] {
         auto look = selectorLook("Start Time", "clock", ZelCore::timeString(start, calendar), true);
         look.action = clearFocus;
         return look;
       }(),
       .selectorContent =
           [this, start] {
             return std::make_unique<TimePickerView>(TimePickerView::Props{
                 .isForEndTime = false,
                 .selectedDate = start,
                 .startDate = start,
                 .onTimeSelected = [this](Platform::Date picked) { startTimeSelected(picked); }});
           }},
      tx);
  end_->setProps(
      {.button = [&] {
         auto look = selectorLook("End Time", "clock.arrow.circlepath", ZelCore::timeString(end, calendar), true);
         look.action = clearFocus;
         return look;
       }(),
       .selectorContent =
           [this, start, end] {
             return std::make_unique<TimePickerView>(TimePickerView::Props{
                 .isForEndTime = true,
                 .selectedDate = end,
                 .startDate = start,
                 .onTimeSelected = [this](Platform::Date picked) { endTimeSelected(picked); }});
           }},
      tx);
}

// Switching on clears the time. Switching off gives the task one hour from noon on its start day,
// or today without one: a task on March 15 gets 12:00 to 13:00 that day.
void TaskEditorDateSection::allDaySwitched(bool on) {
  if (on) {
    send(F::ClearTimeButtonTapped{}, true);
    return;
  }
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const Platform::Date base = shown_.start.value_or(now());
  // Calendar arithmetic can fail to give a date, hence the fallbacks: the present moment for the
  // start, and 3600 seconds after the start for the end.
  const Platform::Date start = calendar.dateBySettingHour(allDayStartHour, 0, 0, base).value_or(now());
  const Platform::Date end = calendar.dateByAdding(Platform::Calendar::Component::hour, 1, start)
                                 .value_or(start.addingTimeInterval(oneHour));
  send(F::UpdateTaskTimes{start, end}, true);
}

// Moves the whole span and keeps its length: with 10:00 to 11:30 on screen, picking 14:00 sends
// 14:00 to 15:30. The end therefore stays after the start if it was so before. Without both dates,
// or with an unchanged start, nothing is sent.
void TaskEditorDateSection::startTimeSelected(Platform::Date newStart) {
  if (!shown_.start || !shown_.end) return;
  const double duration = shown_.end->timeIntervalSince(*shown_.start);
  if (newStart == *shown_.start) return;
  send(F::UpdateTaskTimes{newStart, newStart.addingTimeInterval(duration)}, false);
}

void TaskEditorDateSection::endTimeSelected(Platform::Date newEnd) {
  if (!shown_.start || !store_.hasStore()) return;
  // Compared with the store's current end rather than shown_, and before the order check, so
  // picking the same end again causes neither an action nor a warning.
  if (store_->state().task.endDate == newEnd) return;
  // The end must be strictly later: with a start at 10:00, an end at 10:00 is refused and 10:01 is
  // accepted. The start is never moved to make room.
  if (*shown_.start < newEnd) {
    send(F::UpdateTaskTimes{*shown_.start, newEnd}, false);
    return;
  }
  // Nothing is sent here, so the task keeps its former end.
  WarningHelper::showWarning("End time must be after start time", std::nullopt, WarningType::error);
}

// Focus is cleared first, even without a store, and only then is the focused field read. If that
// is already the start date, the action would add nothing and is left out.
void TaskEditorDateSection::dateButtonTapped() {
  if (props_.clearFocus) props_.clearFocus();
  if (!store_.hasStore()) return;
  if (store_->state().focusedField.value() == FieldType::startDate) return;
  send(F::StartDateButtonTapped{}, true);
}

// The one way from this section to the store; without a store, actions are dropped. The switch,
// the clear button and the date button ask for the spring, while days and times picked in the
// panels are sent plainly.
void TaskEditorDateSection::send(F::Action action, bool animated) const {
  if (!store_.hasStore()) return;
  if (animated) {
    store_->send(std::move(action), sectionSpring);
  } else {
    store_->send(std::move(action));
  }
}

}  // namespace Vorna

namespace Vorna {

// Both queries ask the box's items and not shown_, so they tell what render has applied to the
// layout.
bool TaskEditorDateSection::showsAllDayRow() const { return box_->item("allDay")->shown(); }
bool TaskEditorDateSection::showsTimeRow() const { return box_->item("timeRow")->shown(); }

}  // namespace Vorna
