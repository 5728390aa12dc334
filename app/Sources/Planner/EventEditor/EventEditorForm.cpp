/*
 * Lays out the editor's rows once in the constructor with mostly empty props, then fills them on
 * each render from one display value. Data goes down through setProps, and user input comes back
 * as actions through send, which hands them to the callback in the props. The calendar and
 * recurrence panels come from factories that read the store when they run, so they can see edits
 * newer than the last render. Sections that depend on the event type stay in the box and are shown
 * or hidden by key, so the keys set in the constructor must match those looked up later.
 */
#include "app/Sources/Planner/EventEditor/EventEditorForm.hpp"

#include <QPainter>

#include "app/Sources/Components/CalendarPicker.hpp"
#include "app/Sources/Components/ResponseStatusSelector.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesRowContent.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesRowView.hpp"
#include "app/Sources/Planner/EventEditor/EventDeleteRowView.hpp"
#include "app/Sources/Planner/EventEditor/EventDeletionConfirmationContext.hpp"
#include "app/Sources/Planner/EventEditor/GoogleMeetSectionView.hpp"
#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"
#include "app/Sources/Components/EditorTextEditor.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/Planner/EventEditor/EventAutoDeclineSection.hpp"
#include "app/Sources/Planner/EventEditor/EventDetailsRow.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"
#include "app/Sources/Planner/EventEditor/MacEventRecurrenceMenuView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/UI/Box.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
namespace Values = EventEditorViewValues;
using Feature = EventEditorFeature;
using Frequency = ZelCore::Recurrence::Frequency;

namespace {
constexpr double formFieldSpacing = 4;
constexpr double formDividerOpacity = 0.5;
constexpr auto formSpring = DesignAnimation::hoverSpring;
// Used for the plain delete action; the recurring delete is sent without an animation.
constexpr auto deleteSpring = DesignAnimation::scopeSpring;
constexpr double statusSelectorWidth = 160;

// Shared base for the icon-and-text rows. The flag picks only the button style: callers pass
// whether the row has a value, as recurrence and location do, or true where the row is always
// drawn active. Text, icon colour and action are left for the caller to fill in.
ZelIconButton::Props formRowLook(const char* icon, bool systemIcon, LocalizedStringKey title, bool active) {
  ZelIconButton::Props p;
  p.alignment = ControlAlignment::leading;
  p.buttonStyle = active ? IconButtonStyle::active : IconButtonStyle::idle;
  p.buttonLayout = IconButtonLayout::iconText;
  p.icon = icon;
  p.systemIcon = systemIcon;
  p.title = std::move(title);
  p.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  return p;
}
}  // namespace

// The member pointers are null until the control calls below fill them, so a row left out of this
// layout would stay null in render and in its accessor. The argument has been moved from by now,
// which is why the body reads props_.
EventEditorForm::EventEditorForm(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // A key is needed only for a divider that is hidden together with its section. The plain ones
  // are never looked up.
  const auto divider = [this](const char* key = nullptr) {
    // The colour is resolved inside the paint callback, on each paint, rather than fixed once at
    // construction.
    auto node = shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::border().opacity(formDividerOpacity))); })
                    .frame(std::nullopt, 1)
                    .maxSize(UI::infinity, 1);
    if (key != nullptr) return std::move(node).key(key);
    return node;
  };
  // Shared by the three sections that come and go. Their dividers get no transition, since render
  // switches them without animation.
  const auto sectionTransition = UI::Transition::move(UI::Edge::top).combined(UI::Transition::opacity());
  // The starting visibility is that of an ordinary event: auto-decline and its divider are hidden,
  // the meeting and attendee rows are not. Render then sets all six keyed items explicitly.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
             vstack({.spacing = formFieldSpacing, .alignment = UI::Alignment::center},
                    control(title_, EditorTextField::Props{.field = FieldType::title, .focusState = props_.focus})
                        .maxSize(UI::infinity),
                    control(notes_, EditorTextEditor::Props{.field = FieldType::notes, .focusState = props_.focus})
                        .maxSize(UI::infinity))
                 .maxSize(UI::infinity),
             divider(), control(calendar_, ZelSelectorButton::Props{}), divider(),
             control(details_, EventDetailsRow::Props{}).maxSize(UI::infinity), divider(),
             control(recurrence_, ZelSelectorButton::Props{}), divider(),
             control(autoDecline_, EventAutoDeclineSection::Props{})
                 .maxSize(UI::infinity)
                 .key("autoDecline")
                 .hidden()
                 .transition(sectionTransition),
             divider("autoDeclineDivider").hidden(),
             control(meet_, GoogleMeetSectionView::Props{}).maxSize(UI::infinity).key("meet").transition(sectionTransition),
             divider("meetDivider"),
             control(attendeesRow_, AttendeesRowView::Props{})
                 .maxSize(UI::infinity)
                 .key("attendeesRow")
                 .transition(sectionTransition),
             divider("attendeesDivider"), control(location_, ZelIconButton::Props{}), divider(),
             control(delete_, EventDeleteRowView::Props{}).maxSize(UI::infinity))
          .maxSize(UI::infinity));
}

EventEditorForm::~EventEditorForm() = default;

// Without a callback the action is dropped. Leaving out the animation passes nullopt on, so the
// receiver can tell an unanimated action from an animated one.
void EventEditorForm::send(Feature::Action action, std::optional<Platform::Animation> animation) const {
  if (props_.send) props_.send(std::move(action), animation);
}

void EventEditorForm::clearFocus() const {
  if (props_.clearFocus) props_.clearFocus();
}

// Replaces the props of each row, callbacks included. The local event is a reference into the
// display, which may be gone when a callback runs later, so stored callbacks must not capture
// either by reference. They read state() when they run, or copy a small value as hasRecurrence and
// selfStatus are copied. The callbacks also capture this, so they must not run after the form is
// destroyed.
void EventEditorForm::render(const EventEditorDisplay& d, const UI::Transaction& tx) {
  const auto& event = d.event;

  title_->setProps({.field = FieldType::title,
                    .focusState = props_.focus,
                    .lineLimit = 3,
                    .placeholder = "Event Title",
                    .sourceText = event.title,
                    .textColor = DC::neutral(),
                    .onChange = [this](const std::string& t) { send(Feature::UpdateEventTitle{t}); },
                    .onSubmit =
                        [this](const std::string& t) {
                          // Two separate actions, so that losing focus animates while the text
                          // update does not. Focus is released first, then the submitted text is
                          // stored.
                          send(Feature::SetFocusedField{std::nullopt}, formSpring);
                          send(Feature::UpdateEventTitle{t});
                        }},
                   tx);
  notes_->setProps({.field = FieldType::notes,
                    .focusState = props_.focus,
                    .lineLimit = 5,
                    .placeholder = "Notes",
                    .sourceText = event.notes,
                    .textColor = DC::gray(),
                    .onChange = [this](const std::string& t) { send(Feature::UpdateEventNotes{t}); },
                    .onSubmit =
                        [this](const std::string& t) {
                          // Same order and split as for the title: animated focus change first,
                          // then the plain text update.
                          send(Feature::SetFocusedField{std::nullopt}, formSpring);
                          send(Feature::UpdateEventNotes{t});
                        }},
                   tx);

  auto calendarLook = formRowLook("calendar.fill", false, "Calendar", true);
  // With no calendar the icon becomes white and the row's text becomes "Error". A calendar whose
  // colour is "FF0000" gives a red icon and its own title.
  calendarLook.iconColor =
      ZelCore::ThemedColor::same(ZelCore::Color::fromHex(d.calendar ? d.calendar->color : std::string("FFFFFF")));
  // The calendar's own title, never looked up as a text key.
  calendarLook.text = d.calendar ? LocalizedStringKey("%@", {Platform::FormatArg(d.calendar->title)}) : LocalizedStringKey("Error");
  // Focus is cleared before the tap is reported, so the request to leave a text field comes ahead
  // of whatever the tap changes.
  calendarLook.action = [this] {
    clearFocus();
    send(Feature::CalendarFieldTapped{}, formSpring);
  };
  calendar_->setProps(
      {.button = std::move(calendarLook),
       .selectorContent =
           [this] {
             // Read here and not captured from render, so the picker starts from the event as it
             // stands when the panel is built.
             const auto& now = state();
             const auto edited = now.editedEvent();
             return std::make_unique<CalendarPicker>(CalendarPicker::Props{
                 .calendarSource = now.isEditingDraft() ? std::nullopt : std::optional(edited.source),
                 .selectedCalendarID = edited.calendarID,
                 .onCalendarSelection = [this](const std::string& id) { send(Feature::CalendarSelected{id}, formSpring); }});
           }},
      tx);

  // A refused end time only raises a warning. No action is sent for it, so the form leaves the
  // event's times as they were. Accepted times are sent as a start and end pair in one action,
  // without animation.
  details_->setProps(
      {.event = event,
       .focusedField = d.focusedField,
       .datePickerSelectedDate = d.datePickerSelectedDate,
       .isCalendarWritable = d.isEventCalendarWritable,
       .clearFocus = [this] { clearFocus(); },
       .onDateButtonTapped =
           [this](FieldType field) {
             // Any field other than startDate is handled as the end date, so the row should pass
             // only those two.
             if (field == FieldType::startDate) {
               send(Feature::StartDateButtonTapped{}, formSpring);
             } else {
               send(Feature::EndDateButtonTapped{}, formSpring);
             }
           },
       .onDateSelected = [this](Platform::Date date, FieldType field) { send(Feature::DateSelected{date, field}, formSpring); },
       .onTimesChanged = [this](Platform::Date start, Platform::Date end) { send(Feature::UpdateEventTimes{start, end}); },
       .onEndTimeRefused = [] { WarningHelper::showWarning(Values::endTimeWarning, std::nullopt, WarningType::error); },
       .onAllDayChanged =
           [this](bool allDay) {
             // The request to close selectors goes out before the flag changes, so the all-day
             // update is handled after it.
             send(Feature::CloseSelectors{}, formSpring);
             send(Feature::UpdateEventAllDay{allDay}, formSpring);
           }},
      tx);

  // The presence of a summary decides both the row's active look and the flag given to the menu.
  // The factory below keeps a copy, which is renewed on the next render.
  const bool hasRecurrence = d.recurrenceSummary.has_value();
  auto recurrenceLook = formRowLook("repeat", true, "event_editor.recurrence.button", hasRecurrence);
  // The summary is its own key: a catalogue entry with exactly that text replaces it.
  if (d.recurrenceSummary) recurrenceLook.text = LocalizedStringKey(*d.recurrenceSummary);
  // Unlike the calendar row, opening this menu sends no action; it only gives up text focus.
  recurrenceLook.action = [this] { clearFocus(); };
  recurrence_->setProps(
      {.button = std::move(recurrenceLook),
       .selectorContent =
           [this, hasRecurrence] {
             // The quick rules are anchored to the start date at the moment the menu is built,
             // which may differ from the one last rendered.
             const auto edited = state().editedEvent();
             return std::make_unique<MacEventRecurrenceMenuView>(MacEventRecurrenceMenuView::Props{
                 .quickFrequencies = {Frequency::daily, Frequency::weekly, Frequency::monthly, Frequency::yearly},
                 .anchorDate = edited.startDate,
                 .hasRecurrence = hasRecurrence,
                 .onQuickSelected =
                     [this](ZelCore::Recurrence rule) {
                       // The chosen rule is converted to recurrence lines before it is sent.
                       // Clearing uses the same action with nullopt, so one action covers both
                       // setting and removing the rule.
                       send(Feature::UpdateEventRecurrence{Values::quickRecurrenceLines(rule)}, formSpring);
                     },
                 .onCustomSelected = [this] {
                   if (props_.onCustomRecurrenceChosen) props_.onCustomRecurrenceChosen();
                 },
                 .onClearSelected = [this] { send(Feature::UpdateEventRecurrence{std::nullopt}, formSpring); }});
           },
       .onDismiss = [this] {
         if (props_.onRecurrenceMenuClosed) props_.onRecurrenceMenuClosed();
       }},
      tx);

  // Filled even while the section is hidden, so its content is already current when an event
  // becomes a status event.
  autoDecline_->setProps(
      {.mode = event.autoDeclineMode,
       .onToggle = [this](bool on) { send(Feature::SetAutoDeclineEnabled{on}, DesignAnimation::defaultSpring); },
       .onModeSelected = [this](ZelCore::EventAutoDeclineMode mode) { send(Feature::UpdateSelectedEventTypeAutoDeclineMode{mode}); }},
      tx);
  box_->item("autoDecline")->setShown(d.isStatusEvent, tx);
  // The section follows the caller's transaction, but its divider switches at once. The same
  // pairing is used for the meeting and attendee sections.
  box_->item("autoDeclineDivider")->setShown(d.isStatusEvent, UI::Transaction::none());

  // Display info is made only when there is a URL, because the optional is dereferenced to build
  // it. Removing and submitting a link share one action: nullopt removes it, text replaces it.
  meet_->setProps(
      {.canAddGoogleMeet = d.canAddGoogleMeet,
       .isSaving = d.isSaving,
       .isAddingGoogleMeet = d.isAddingGoogleMeet,
       .link = {.url = d.meetingURL,
                .info = d.meetingURL ? MeetingLinkDisplayInfo::make(*d.meetingURL, d.isMeetLinkPending) : std::nullopt,
                .isMeetLinkPending = d.isMeetLinkPending,
                .focusState = props_.focus,
                .onRemove = [this] { send(Feature::SaveVideoCallLink{std::nullopt}); },
                .onSubmit = [this](const std::string& text) { send(Feature::SaveVideoCallLink{text}); },
                .onAppear = [this] { send(Feature::CheckEventWithin15minutes{}); }},
       .onAddGoogleMeetConfirmed = [this] { send(Feature::AddGoogleMeetConfirmed{}); }},
      tx);
  const auto selfStatus = Values::selfResponseStatus(event);
  // The reply button's factory captures the status, so the key has to change with it. A status
  // whose enum value is 2 gives "status-2"; rendering again with the same answer gives the same
  // key.
  attendeesRow_->setProps(
      {.otherAttendeeCount = d.otherAttendeeCount,
       .showsReplyControl = AttendeesRowContent::showsReplyControl(event.attendees, d.otherAttendeeCount),
       .replyControl = ChildView{.key = "status-" + std::to_string(static_cast<int>(selfStatus)),
                                 .make =
                                     [this, selfStatus] {
                                       return std::make_unique<ZelSelectorButton>(responseStatusButton(
                                           selfStatus, [this] { clearFocus(); },
                                           [this](ZelCore::ResponseStatus status) {
                                             clearFocus();
                                             send(Feature::UpdateResponseStatus{status});
                                           }));
                                     }},
       .onOpenAttendees =
           [this] {
             // The stage change goes first and animates. The avatar load follows as its own action
             // without animation.
             send(Feature::SetEditorStage{EventEditorState::attendeeList}, formSpring);
             send(Feature::LoadAttendeeAvatars{});
           }},
      tx);
  box_->item("meet")->setShown(!d.isStatusEvent, tx);
  box_->item("meetDivider")->setShown(!d.isStatusEvent, UI::Transaction::none());
  // The attendee row needs both conditions. For a status event it stays hidden even if
  // showsAttendeesRow is true, as does the meeting section, leaving auto-decline as the one type
  // section shown.
  box_->item("attendeesRow")->setShown(!d.isStatusEvent && d.showsAttendeesRow, tx);
  box_->item("attendeesDivider")->setShown(!d.isStatusEvent && d.showsAttendeesRow, UI::Transaction::none());

  // The active look follows hasLocation, while the replacement text below depends on the string
  // being non-empty.
  auto locationLook = formRowLook("map", true, "Location", d.hasLocation);
  locationLook.description = LocalizedStringKey("Select location for event");
  // The typed place as it stands, never looked up as a key.
  if (!d.locationString.empty()) locationLook.text = LocalizedStringKey("%@", {Platform::FormatArg(d.locationString)});
  locationLook.action = [this] { send(Feature::SetEditorStage{EventEditorState::locationPicker}, formSpring); };
  location_->setProps(std::move(locationLook), tx);

  // Whether the event repeats is judged here by its series id, not by the recurrence summary used
  // for the repeat row.
  delete_->setProps({.deletionContext = EventDeletionConfirmationContext::make(event),
                     .eventTitle = event.title,
                     .isRepeating = event.recurringEventId.has_value(),
                     .eventSource = event.source,
                     .onDelete = [this] { send(Feature::DeleteButtonTapped{}, deleteSpring); },
                     .onDeleteRecurring = [this](RecurringDeletionOption option) { send(Feature::DeleteRecurringButtonTapped{option}); }},
                    tx);
}

// Static, so it has no access to the form's store or callbacks and takes all it needs as
// arguments. The returned props hold copies of the status and both callbacks, so they can outlive
// this call, but not the objects those callbacks capture.
ZelSelectorButton::Props EventEditorForm::responseStatusButton(ZelCore::ResponseStatus status, std::function<void()> clearFocus,
                                                               std::function<void(ZelCore::ResponseStatus)> onStatusChange) {
  const auto look = Values::responseStatusLook(status);
  using Tint = Values::ResponseStatusLook::Tint;
  ZelIconButton::Props p = formRowLook(look.icon, true, "Your status", true);
  // There is no default case, so a newly added tint keeps the icon colour from formRowLook until
  // it gets a case here.
  switch (look.tint) {
    case Tint::green: p.iconColor = DC::green(); break;
    case Tint::yellow: p.iconColor = DC::yellow(); break;
    case Tint::red: p.iconColor = DC::red(); break;
    case Tint::accent: p.iconColor = DC::customAccent(); break;
  }
  p.text = LocalizedStringKey(look.text);
  // The button does nothing but open its panel.
  p.action = [clearFocus] {
    if (clearFocus) clearFocus();
  };
  return {.button = std::move(p), .selectorContent = [status, onStatusChange] {
            auto selector = std::make_unique<ResponseStatusSelector>(
                ResponseStatusSelector::Props{.selectedStatus = status, .onStatusChange = onStatusChange});
            // setFixedWidth takes an int, and the constant 160 converts without loss.
            selector->setFixedWidth(static_cast<int>(statusSelectorWidth));
            return selector;
          }};
}

// These three queries ask the box items instead of keeping a copy of the display, so they report
// what the latest setShown call left in place.
bool EventEditorForm::showsAutoDeclineSection() const { return box_->item("autoDecline")->shown(); }
bool EventEditorForm::showsMeetingSection() const { return box_->item("meet")->shown(); }
bool EventEditorForm::showsAttendeesRow() const { return box_->item("attendeesRow")->shown(); }

}  // namespace Vorna
