#pragma once

// The planner toolbar's people search, "Meet with...": a field 180 wide that writes every edit to
// the planner store (which searches the user's Google contacts) and a suggestion list that hangs
// 8 below it, left edges aligned, following the field when the toolbar lays out anew. The list
// shows while the field (or one of the list's rows) has the focus and there is something to
// show: a non-blank text, a search or a reconnect running, or a search error. It shows the
// error, the reconnect offer, the people found, or a prompt ("Connect a Google account to search
// people" while no account is connected and no search runs). The list never takes the focus
// from the field: a click on a row picks it and the field types on; Tab reaches the rows, where
// Return or Space picks one. A press outside closes the list and still does what it was for; a
// press in the field keeps it; Escape closes it and keeps the text, and the next edit reopens it.
// The view keeps no search state of its own.

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/ViewHost.hpp"

class QLineEdit;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class LoaderView;
class PickerButton;

class PlannerMeetingToolbarField final : public ControlWidget {
  Q_OBJECT
 public:
  using Store = Platform::Store<PlannerFeature>;
  static constexpr double fieldWidth = 180;
  static constexpr double minimumFieldWidth = 110;  // what a narrow toolbar leaves it, the prompt still whole
  static constexpr double listWidth = 240;
  static constexpr double listMaxHeight = 280;

  enum class Trailing { none, spinner, clearButton };
  enum class ListContent { genericError, reconnect, suggestions, prompt, noAccount };

  // Whether the list should show, for a field that has the focus (or not) and the planner state.
  static bool shouldShowList(bool focused, const PlannerFeature::State& state);
  // The item at the field's end: the spinner while a search or a reconnect runs, else the clear
  // button for a non-blank text, else none.
  static Trailing trailing(const PlannerFeature::State& state);
  static ListContent listContent(const PlannerFeature::State& state);

  explicit PlannerMeetingToolbarField(Store store, QWidget* parent = nullptr);
  ~PlannerMeetingToolbarField() override;

  // fieldWidth wide, narrowed down to minimumFieldWidth by a toolbar short of room.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QLineEdit& field() const { return *field_; }
  Trailing shownTrailing() const;
  bool isListOpen() const { return panel_.isOpen(); }
  // The open list's panel (null when closed).
  QWidget* list() const { return panel_.widget(); }
  // Counts a focused row of the list as the field's focus.
  bool hasFieldFocus() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void textScaleChanged() override;

 private:
  class SuggestionList;
  // The planner state this view reads, as one value.
  struct Shown {
    std::string text;
    std::vector<GooglePersonSuggestion> suggestions;
    bool searching = false;
    bool reauthenticating = false;
    std::optional<AttendeeSearchError> error;
    bool hasAccount = false;
    bool operator==(const Shown&) const = default;
  };
  static Shown shown(const PlannerFeature::State& state);

  void render(const Shown& now, const Platform::UI::Transaction& tx);
  void reconsider();
  void showList();
  void hideList();
  void refitList();
  void picked(const GooglePersonSuggestion& person);
  void restyle();

  Store store_;
  QLineEdit* field_ = nullptr;
  LoaderView* spinner_ = nullptr;
  QWidget* clear_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::PanelHandle panel_;
  QPointer<SuggestionList> content_;
  QMetaObject::Connection focusWatch_;
  bool shouldShow_ = false;
  std::string lastText_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
