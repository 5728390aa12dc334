#pragma once

// The attendee section of the event editor: above, in a fixed-height area, either the people
// search's results (suggestion rows, the error or reconnect box, the hint) or the attendees with
// their availability and the suggested meeting times; below, the search field for adding people.
// It keeps nothing but the search field's focus: the owner passes every value in (an
// AttendeesList) and receives every action through a callback.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"
#include "platform/UI/Slot.hpp"

class QLineEdit;

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class LoaderView;
class PressableRowView;
class ZelIconButton;

class AttendeesListView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    AttendeesList list;
    std::function<void(const std::string&)> onSearchTextChanged;
    std::function<void(const GooglePersonSuggestion&)> onSuggestionSelected;
    std::function<void(const ParticipantAvailabilitySuggestion&)> onAvailabilitySuggestionSelected;
    std::function<void(const ZelCore::Participant&)> onRemoveAttendee;
    std::function<void(const ZelCore::Participant&)> onToggleParticipantVisibility;
    std::function<bool(const ZelCore::Participant&)> canRemoveAttendee;
    std::function<bool(const ZelCore::Participant&)> isOrganizerAttendee;
    std::function<void()> onReconnectTapped;
    std::function<void()> onLoadAttendeeAvatars;
    std::function<void(bool)> onSearchFocusChanged;
  };

  static constexpr double areaHeight = 400;

  explicit AttendeesListView(Props props, QWidget* parent = nullptr);
  ~AttendeesListView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QLineEdit& searchField() const { return *search_; }
  bool showsSearchRow() const;
  bool showsProgress() const;
  bool showsClearButton() const;
  ZelIconButton& clearButton() const { return *clear_; }
  // What fills the area above the search field now.
  QWidget* area() const { return area_.currentWidget(); }
  // How many times the area was made: typing into the field alone must not make it again.
  int areaBuilds() const { return area_.made(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resolveFieldColours();
  void hideEvent(QHideEvent* event) override;

 private:
  // What one attendee's row shows: the row is made again only when this changes.
  struct RowLook {
    ZelCore::Participant attendee;
    bool isOrganizer = false;
    bool removable = false;
    std::optional<double> dotOpacity;
    std::string dotColorHex;
    std::optional<std::string> statusKey;
    AttendeesList::AvailabilityControl control = AttendeesList::AvailabilityControl::none;
    bool operator==(const RowLook&) const = default;
  };
  using SuggestedTimes = std::vector<ParticipantAvailabilitySuggestion>;
  // One button of the suggested times and the texts it shows.
  struct TimeButton {
    QPointer<PressableRowView> row;
    Platform::UI::TextLeaf* time = nullptr;
    Platform::UI::TextLeaf* reason = nullptr;
  };

  void apply(const Platform::UI::Transaction& tx);
  std::unique_ptr<QWidget> makeArea();
  std::unique_ptr<QWidget> makeResults() const;
  std::unique_ptr<QWidget> makeRows();
  std::unique_ptr<QWidget> makeEmpty() const;
  std::unique_ptr<QWidget> makeSuggestedTimes(bool horizontal);
  // Whether the suggested times shown can take `next` by changing their texts and actions alone:
  // as many, the same way round, none of them focused, hovered or pressed. (The strip never
  // scrolls: its buttons narrow and elide instead.)
  bool retitlesSuggestedTimes(const SuggestedTimes& next, bool horizontal) const;
  void retitleSuggestedTimes(const SuggestedTimes& next);
  // What choosing a suggested time does.
  std::function<void()> choosing(const ParticipantAvailabilitySuggestion& suggestion) const;
  RowLook rowLook(const ZelCore::Participant& attendee) const;
  std::unique_ptr<QWidget> makeRow(const RowLook& look) const;
  // What the area shows, as one value: a change makes the area afresh, unless it only changes
  // what the rows of attendees or the suggested times show (availability arriving, a reply).
  AttendeesList areaValue() const;
  // The rows area shows `next` by remaking only the rows and suggested times that changed: the
  // same kind of rows, as many, and the suggested times shown in both or neither.
  bool updatesRowsInPlace(const AttendeesList& next) const;
  void updateRows(const Platform::UI::Transaction& tx);

  Props props_;
  AttendeesList shown_;
  int areaGeneration_ = 0;
  // The rows area's places, one per attendee, and the holder of its suggested times (while they
  // show) with the times it shows.
  std::vector<std::unique_ptr<Platform::UI::Slot<RowLook>>> rowSlots_;
  QPointer<QWidget> suggestedTimes_;
  std::optional<SuggestedTimes> shownTimes_;
  std::vector<TimeButton> timeButtons_;
  bool timesHorizontal_ = false;
  bool loadedAvatars_ = false;
  QLineEdit* search_ = nullptr;
  LoaderView* progress_ = nullptr;
  ZelIconButton* clear_ = nullptr;
  Platform::UI::Slot<int> area_{*this};
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
