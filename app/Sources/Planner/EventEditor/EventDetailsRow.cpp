/*
 * Builds the event form's date and time row and turns what the user picks into calls on the
 * owner's callbacks. The constructor lays the widgets out once; after that apply() writes the
 * current props into them, both at the end of construction and on each setProps. The props are the
 * only state the row keeps: a pick does not change them, so the row shows a new value once the
 * owner passes it back through setProps. Picks run through the Values functions first, which
 * decide what times are reported and whether an end time is refused.
 */
#include "app/Sources/Planner/EventEditor/EventDetailsRow.hpp"

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/DatePickerView.hpp"
#include "app/Sources/Components/TimePickerView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
namespace Values = EventEditorViewValues;

namespace {
constexpr double detailsColumnSpacing = 4;
constexpr double arrowTrailingPadding = 4;
constexpr double arrowSize = 13;

// Only the size of this font is used: its ratio to the plain body size scales arrowSize. When both
// sizes are equal the arrow stays at 13 * 1 = 13.
QFont arrowFont() { return customFont(ZelCore::TextStyle::body, ZelCore::FontWeight::medium); }
}  // namespace

// The member pointers are null until the layout is built, because control() and into() fill them
// while the box is being described. Tinting the arrow and calling apply() must therefore come
// after Box::make. The first apply uses Transaction::none(), while later ones use the transaction
// passed to setProps.
EventDetailsRow::EventDetailsRow(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Takes the button pointers by reference so that the members themselves are filled. The key
  // given to the time button is how apply() and showsTimes() find it again, so "startTime" and
  // "endTime" must be spelled the same in all these places.
  const auto column = [](ZelSelectorButton*& day, ZelSelectorButton*& time, const char* timeKey) {
    return vstack({.spacing = detailsColumnSpacing, .alignment = UI::Alignment::leading},
                  control(day, ZelSelectorButton::Props{}), control(time, ZelSelectorButton::Props{}).key(timeKey));
  };
  box_ = UI::Box::make(
      this,
      hstack({.spacing = detailsColumnSpacing, .alignment = UI::Alignment::leading},
             hstack({.spacing = detailsColumnSpacing, .alignment = UI::Alignment::leading},
                    column(startDate_, startTime_, "startTime"),
                    symbol("arrow.right", {.size = arrowSize * arrowFont().pointSizeF() / customFont(ZelCore::TextStyle::body).pointSizeF()})
                        .into(arrow_)
                        .padding(UI::Edges::top, ZelCore::SpacingManager::small)
                        .padding(UI::Edges::trailing, arrowTrailingPadding),
                    column(endDate_, endTime_, "endTime")),
             spacer(0),
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center}, control(allDay_, AnimatedSwitch::Props{}),
                    text(QString(), {.font = customFont(ZelCore::TextStyle::body)}).into(allDayLabel_))
                 .padding(ZelCore::SpacingManager::defaultSpacing))
          .maxSize(UI::infinity));
  tint(*arrow_, DC::lightGray());
  apply(UI::Transaction::none());
}

EventDetailsRow::~EventDetailsRow() = default;

// Replaces the props as a whole, callbacks included. A caller that leaves a callback out silences
// that report, since each one is checked for being set before it is called.
void EventDetailsRow::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// The look the four selector buttons share. The action is left unset here; apply() adds it for
// each button.
ZelIconButton::Props EventDetailsRow::look(const char* icon, const char* title, const std::string& value) const {
  ZelIconButton::Props p;
  p.alignment = ControlAlignment::leading;
  p.buttonStyle = IconButtonStyle::active;
  p.buttonLayout = IconButtonLayout::iconText;
  p.icon = icon;
  p.systemIcon = true;
  p.title = title;
  // The label alone, never looked up as a key of its own.
  p.text = LocalizedStringKey("%@", {Platform::FormatArg(value)});
  p.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  return p;
}

// Focus is cleared on each press, even when this field already is the focused one; only the tap
// report is held back in that case.
void EventDetailsRow::dateButtonPressed(FieldType field) {
  if (props_.clearFocus) props_.clearFocus();
  if (props_.focusedField == field) return;
  if (props_.onDateButtonTapped) props_.onDateButtonTapped(field);
}

// An empty range means there is nothing to report. Otherwise both ends are sent although only the
// start was picked, because the end may have moved too.
void EventDetailsRow::startTimePicked(Platform::Date time) {
  if (const auto range = Values::startTimePicked(props_.event, time); range && props_.onTimesChanged) {
    props_.onTimesChanged(range->start, range->end);
  }
}

void EventDetailsRow::endTimePicked(Platform::Date time) {
  // Three results are possible: an update reports both times, a refusal reports only itself, and
  // any other kind does nothing. The range is read for the update kind alone, so that kind must
  // always carry one.
  const auto outcome = Values::endTimePicked(props_.event, time);
  if (outcome.kind == Values::EndTimeOutcome::Kind::update && props_.onTimesChanged) {
    props_.onTimesChanged(outcome.range->start, outcome.range->end);
  } else if (outcome.kind == Values::EndTimeOutcome::Kind::refused && props_.onEndTimeRefused) {
    props_.onEndTimeRefused();
  }
}

// Converts the picked day before reporting it, the reverse of shownEndDate in apply(). The owner
// gets a value ready to be stored and must not convert it again.
void EventDetailsRow::endDayPicked(Platform::Date day) {
  if (props_.onDateSelected) props_.onDateSelected(Values::storedEndDate(props_.event, day, props_.calendar), FieldType::endDate);
}

void EventDetailsRow::apply(const UI::Transaction& tx) {
  const auto& event = props_.event;
  // The time is read anew on each apply, so day labels that depend on today change only when new
  // props arrive, not when the clock passes midnight.
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  // The shown end serves the day label alone; the end time label below uses the stored end date.
  const Platform::Date shownEnd = Values::shownEndDate(event, props_.calendar);
  const auto [startDay, endDay] = Values::dayLabels(event.startDate, shownEnd, now, props_.calendar);
  const std::string startTime = ZelCore::timeString(event.startDate, props_.calendar);
  const std::string endTime = ZelCore::timeString(event.endDate, props_.calendar);

  // Returns a factory that holds only the row and the `end` flag, not the values. A picker built
  // later therefore starts from the props of that moment, not from those of this apply.
  const auto datePicker = [this](bool end) {
    return [this, end] {
      return std::make_unique<DatePickerView>(DatePickerView::Props{
          .allowPastDates = false,
          .isInsideOverlay = true,
          .selectedDate = props_.datePickerSelectedDate,
          .onDateSelected = [this, end](Platform::Date day) {
            if (end) {
              endDayPicked(day);
            } else if (props_.onDateSelected) {
              props_.onDateSelected(day, FieldType::startDate);
            }
          }});
    };
  };
  // Both pickers receive the event's start, whichever end they choose. Their answers go through
  // startTimePicked and endTimePicked, so the time rules hold for picks made in the panels as
  // well.
  const auto timePicker = [this](bool end) {
    return [this, end] {
      return std::make_unique<TimePickerView>(TimePickerView::Props{
          .isForEndTime = end,
          .selectedDate = end ? props_.event.endDate : props_.event.startDate,
          .startDate = props_.event.startDate,
          .onTimeSelected = [this, end](Platform::Date time) {
            if (end) {
              endTimePicked(time);
            } else {
              startTimePicked(time);
            }
          }});
    };
  };
  // Capturing by reference is fine because this helper runs only within apply(); the functions
  // stored in the buttons capture just the row and the flag.
  const auto set = [&](ZelSelectorButton& button, const char* icon, const char* title, const std::string& value,
                       std::function<void()> action, std::function<std::unique_ptr<QWidget>()> content) {
    auto p = look(icon, title, value);
    p.action = std::move(action);
    button.setProps({.button = std::move(p), .selectorContent = std::move(content)}, tx);
    // The accessible name joins title and value, such as "Start Time, 09:00" for the value 09:00.
    // Without a translation the key itself serves as the title.
    const QString titleText = QString::fromStdString(LocalizedStringKey(title).localizedText().value_or(title));
    button.button().setAccessibleName(titleText + QStringLiteral(", ") + QString::fromStdString(value));
  };
  set(*startDate_, "calendar", "Date", startDay, [this] { dateButtonPressed(FieldType::startDate); }, datePicker(false));
  set(*startTime_, "clock", "Start Time", startTime, [this] { if (props_.clearFocus) props_.clearFocus(); }, timePicker(false));
  set(*endDate_, "calendar", "End Date", endDay, [this] { dateButtonPressed(FieldType::endDate); }, datePicker(true));
  set(*endTime_, "clock.arrow.circlepath", "End Time", endTime, [this] { if (props_.clearFocus) props_.clearFocus(); },
      timePicker(true));
  // The time buttons are hidden, not removed, and are kept up to date while hidden. Their
  // accessors stay valid for an all-day event, and switching back needs no rebuild.
  box_->item("startTime")->setShown(!event.isAllDay, tx);
  box_->item("endTime")->setShown(!event.isAllDay, tx);

  // Within this row only the switch and its label follow isCalendarWritable; the four selector
  // buttons are set up the same either way.
  allDay_->setProps({.isOn = event.isAllDay,
                     .isDisabled = !props_.isCalendarWritable,
                     .onSwitch = [this](bool value) {
                       if (props_.clearFocus) props_.clearFocus();
                       if (props_.onAllDayChanged) props_.onAllDayChanged(value);
                     }},
                    tx);
  allDay_->setAccessibleName(QString::fromStdString(LocalizedStringKey("All Day").localizedText().value_or("All Day")));
  allDayLabel_->setText(QString::fromStdString(LocalizedStringKey("All Day").localizedText().value_or("All Day")));
  tint(*allDayLabel_, props_.isCalendarWritable ? DC::neutral() : DC::lightGray(), tx);
}

// Asks the box rather than the props. One item answers for both, since apply() shows and hides the
// two time buttons together.
bool EventDetailsRow::showsTimes() const { return box_->item("startTime")->shown(); }

QColor EventDetailsRow::allDayLabelColor() const { return allDayLabel_->color(); }

// The label got its font when the row was built, so the font has to be made again for a new text
// scale.
void EventDetailsRow::textScaleChanged() { allDayLabel_->setFont(customFont(ZelCore::TextStyle::body)); }

}  // namespace Vorna
