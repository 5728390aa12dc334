/*
 * Turns the task editor's state into a small comparable value and redraws three buttons from it,
 * while clicks and picks travel back as actions of the same store. The constructor lays out the
 * row with placeholder looks and binds the store; from then on project feeds render, which sets
 * the texts, visibility, click actions and picker factories. The row keeps no copy of the task.
 * Its one flag of its own, customRequested_, carries a choice made in the repeat menu over to the
 * moment the menu's panel is dismissed.
 */
#include "app/Sources/TaskEditor/TaskEditorScheduleButtons.hpp"

#include "app/Sources/Components/DatePickerView.hpp"
#include "app/Sources/Components/TimePickerView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/TaskEditor/MacTaskRecurrenceMenuView.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using ZelCore::Recurrence;

namespace {
// Inside the file's own namespace, where the batched build meets the feature file's same alias.
using F = TaskEditorFeature;
constexpr auto buttonSpring = Platform::Animation::spring(0.15, 0.85, 0.25);

// Asks the dependency system for the clock, so "now" follows whichever date source is in force
// there.
Platform::Date currentTime() { return Platform::Dependency<Platform::DateKey>{}()(); }

ZelIconButton::Props look(LocalizedStringKey title, std::string icon, std::optional<std::string> text, bool set) {
  ZelIconButton::Props p;
  p.alignment = ControlAlignment::bottom;
  p.buttonLayout = set ? IconButtonLayout::iconText : IconButtonLayout::iconOnly;
  p.buttonStyle = set ? IconButtonStyle::active : IconButtonStyle::idle;
  p.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  p.icon = std::move(icon);
  p.title = std::move(title);
  if (text) p.text = LocalizedStringKey(*text);
  return p;
}
}  // namespace

TaskEditorScheduleButtons::TaskEditorScheduleButtons(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Comes before the binding below, which is given this reference, and without a transaction
  // because nothing is on screen to animate yet.
  store_.replace(props_.store, UI::Transaction::none());
  // The keys "reminder" and "deadline" are looked up again in render and in the shows... methods,
  // so they must match there. The repeat button has no key because its visibility never changes.
  // The looks given here carry no action; render supplies those.
  box_ = UI::Box::make(this, hstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::center},
                                    control(reminder_, ZelSelectorButton::Props{.button = look("Reminder", "bell.badge", {}, false)})
                                        .key("reminder")
                                        .hidden(),
                                    control(deadline_, ZelSelectorButton::Props{.button = look("Deadline", "flag.checkered", {}, false)})
                                        .key("deadline"),
                                    control(repeat_, ZelSelectorButton::Props{.button = look("Repeat", "repeat", {}, false)})));
  host_.bind(store_, [this](const F::State& s) { return project(s); },
             [this](const Shown& value, const UI::Transaction& tx) { render(value, tx); });
}

TaskEditorScheduleButtons::~TaskEditorScheduleButtons() = default;

// The closures made in render reach props_ through `this` when they run, so new clearFocus and
// onCustomRecurrence callbacks take effect without rebuilding the buttons.
void TaskEditorScheduleButtons::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

// A task whose repeat flag is unset counts as not repeating. The effective start is worked out
// against the clock at this moment, so it is as old as the last projection.
TaskEditorScheduleButtons::Shown TaskEditorScheduleButtons::project(const F::State& state) const {
  const auto& task = state.task;
  return {.reminder = task.reminder,
          .deadline = task.deadline,
          .repeating = task.isRepeating.value_or(false),
          .recurrence = task.recurrence,
          .effectiveStart = task.effectiveStartDate(currentTime())};
}

void TaskEditorScheduleButtons::render(const Shown& value, const UI::Transaction& tx) {
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  // A repeating task shows Reminder and hides Deadline, even with no effective start. A task that
  // does not repeat and has no effective start shows Deadline but not Reminder; with a start it
  // shows both.
  box_->item("reminder")->setShown(value.effectiveStart.has_value() || value.repeating, tx);
  box_->item("deadline")->setShown(!value.repeating, tx);

  auto reminderLook = look("Reminder", "bell.badge",
                           value.reminder ? std::optional(ZelCore::timeString(*value.reminder, calendar)) : std::nullopt,
                           value.reminder.has_value());
  reminderLook.action = [this] { tapped(FieldType::reminder, F::ReminderButtonTapped{}); };
  // The factory holds copies of this render's values, so a picker built later opens on them. For a
  // repeating task with no effective start, the day falls back to the time of this render.
  reminder_->setProps({.button = std::move(reminderLook),
                       .selectorContent =
                           [this, selected = value.reminder, day = value.effectiveStart.value_or(currentTime())] {
                             return std::make_unique<TimePickerView>(TimePickerView::Props{
                                 .isForEndTime = false,
                                 .selectedDate = selected,
                                 .startDate = day,
                                 .onClear = [this] { send(F::ClearReminderButtonTapped{}, true); },
                                 .onTimeSelected = [this](Platform::Date picked) { send(F::TimeSelected{picked}, true); }});
                           }},
                      tx);

  // The label is relative to the clock at this render, so the same deadline can read differently
  // after a later one.
  auto deadlineLook =
      look("Deadline", "flag.checkered",
           value.deadline ? std::optional(ZelCore::relativeDayLabel(*value.deadline, currentTime(), calendar)) : std::nullopt,
           value.deadline.has_value());
  deadlineLook.action = [this] { tapped(FieldType::deadline, F::DeadlineButtonTapped{}); };
  // With no deadline the calendar opens on the current day. Clearing is sent with the spring,
  // picking a day without it.
  deadline_->setProps({.button = std::move(deadlineLook),
                       .selectorContent =
                           [this, selected = value.deadline.value_or(currentTime())] {
                             return std::make_unique<DatePickerView>(DatePickerView::Props{
                                 .allowPastDates = false,
                                 .isInsideOverlay = true,
                                 .selectedDate = selected,
                                 .showDisplayHighlight = false,
                                 .onClear = [this] { send(F::ClearDeadlineButtonTapped{}, true); },
                                 .onDateSelected =
                                     [this](Platform::Date day) { send(F::DateSelected{day, std::nullopt}, false); }});
                           }},
                      tx);

  // Three separate sources: the title comes from the rule's summary, the text from its full
  // description, and the active style from the repeat flag.
  auto repeatLook = look(value.recurrence ? LocalizedStringKey(value.recurrence->summary()) : LocalizedStringKey("Repeat"),
                         "repeat", value.recurrence ? value.recurrence->fullDescription() : std::nullopt, value.repeating);
  // Does not go through tapped: no field is toggled for this button, and the focused field is
  // reset when its menu closes.
  repeatLook.action = [this] {
    if (props_.clearFocus) props_.clearFocus();
  };
  // Choosing the custom entry only raises the flag; repeatMenuClosed acts on it after dismissal.
  // The menu is given the store itself, so one must be set when the content is built.
  repeat_->setProps({.button = std::move(repeatLook),
                     .selectorContent =
                         [this] {
                           return std::make_unique<MacTaskRecurrenceMenuView>(MacTaskRecurrenceMenuView::Props{
                               .quickFrequencies = {Recurrence::Frequency::daily, Recurrence::Frequency::weekly,
                                                    Recurrence::Frequency::monthly, Recurrence::Frequency::yearly},
                               .onCustomSelected = [this] { customRequested_ = true; },
                               .store = *store_});
                         },
                     .onDismiss = [this] { repeatMenuClosed(); }},
                    tx);
}

// The reminder and deadline buttons each toggle the editor's field; a click while the field is
// already the focused one (a picker closed with Escape leaves it so) must not toggle it off, or
// the next pick would be ignored.
void TaskEditorScheduleButtons::tapped(FieldType field, F::Action action) {
  // Clearing the keyboard focus comes first, so the comparison below reads the focused field as
  // clearFocus left it. It happens even when no action follows.
  if (props_.clearFocus) props_.clearFocus();
  if (!store_.hasStore()) return;
  if (store_->state().focusedField.value() == field) return;
  send(std::move(action), false);
}

// Runs for every dismissal of the repeat menu, with or without a choice. The flag is lowered
// before the callback, so one request opens the sheet once and a later plain dismissal does not
// open it again.
void TaskEditorScheduleButtons::repeatMenuClosed() {
  send(F::SetFocusedField{std::nullopt}, true);
  if (customRequested_) {
    customRequested_ = false;
    if (props_.onCustomRecurrence) props_.onCustomRecurrence();
  }
}

// Without a store the action is dropped, so callbacks may call this at any time.
void TaskEditorScheduleButtons::send(F::Action action, bool animated) const {
  if (!store_.hasStore()) return;
  if (animated) {
    store_->send(std::move(action), buttonSpring);
  } else {
    store_->send(std::move(action));
  }
}

// Reads the visibility last given to the row's item rather than working it out from the state, so
// it reports what render applied.
bool TaskEditorScheduleButtons::showsReminder() const { return box_->item("reminder")->shown(); }
bool TaskEditorScheduleButtons::showsDeadline() const { return box_->item("deadline")->shown(); }

}  // namespace Vorna
