#pragma once

// The event editor's form, top to bottom: the title and notes, the calendar, the dates and
// times, the repeat rule, the type's own section (the meeting link and the guests, or declining
// of conflicting invitations for focus time and out of office), the location and the delete row.
// It reads the editor's state on every change and sends the editor's actions; it keeps nothing
// of its own but the widgets. The repeat menu's custom entry and its panel's closing are handed
// to the editor view, which presents the custom sheet.

#include <functional>
#include <optional>

#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorDisplay.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/FocusBinding.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class AttendeesRowView;
class EditorTextEditor;
class EditorTextField;
class EventAutoDeclineSection;
class EventDeleteRowView;
class EventDetailsRow;
class GoogleMeetSectionView;
class ZelIconButton;

class EventEditorForm final : public ControlWidget {
  Q_OBJECT
 public:
  using Send = std::function<void(EventEditorFeature::Action, std::optional<Platform::Animation>)>;
  struct Props {
    Platform::Store<EventEditorFeature> store;
    Platform::UI::FocusBinding<FieldType>* focus = nullptr;  // the editor view's
    Send send;
    std::function<void()> clearFocus;
    std::function<void()> onCustomRecurrenceChosen;
    std::function<void()> onRecurrenceMenuClosed;
  };
  explicit EventEditorForm(Props props, QWidget* parent = nullptr);
  ~EventEditorForm() override;
  void render(const EventEditorDisplay& display, const Platform::UI::Transaction& tx);

  EditorTextField& titleField() const { return *title_; }
  EditorTextEditor& notesField() const { return *notes_; }
  ZelSelectorButton& calendarRow() const { return *calendar_; }
  EventDetailsRow& detailsRow() const { return *details_; }
  ZelSelectorButton& recurrenceRow() const { return *recurrence_; }
  EventAutoDeclineSection& autoDeclineSection() const { return *autoDecline_; }
  ZelIconButton& locationRow() const { return *location_; }
  GoogleMeetSectionView& meetingSection() const { return *meet_; }
  AttendeesRowView& attendeesRow() const { return *attendeesRow_; }
  EventDeleteRowView& deleteRow() const { return *delete_; }
  bool showsAutoDeclineSection() const;
  bool showsMeetingSection() const;
  bool showsAttendeesRow() const;
  // The "Your status" button for the user's own answer.
  static ZelSelectorButton::Props responseStatusButton(ZelCore::ResponseStatus status, std::function<void()> clearFocus,
                                                       std::function<void(ZelCore::ResponseStatus)> onStatusChange);

 private:
  const EventEditorFeature::State& state() const { return props_.store.state(); }
  void send(EventEditorFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt) const;
  void clearFocus() const;

  Props props_;
  EditorTextField* title_ = nullptr;
  EditorTextEditor* notes_ = nullptr;
  ZelSelectorButton* calendar_ = nullptr;
  EventDetailsRow* details_ = nullptr;
  ZelSelectorButton* recurrence_ = nullptr;
  EventAutoDeclineSection* autoDecline_ = nullptr;
  ZelIconButton* location_ = nullptr;
  GoogleMeetSectionView* meet_ = nullptr;
  AttendeesRowView* attendeesRow_ = nullptr;
  EventDeleteRowView* delete_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
