#pragma once

// The event editor as the tray's card shows it: a header that stays put (the type selector and
// the type's name, the save control, collapse and close) over content that scrolls when the
// window is shorter than it: the event form, the attendee list or the location panel, by the
// editor's stage. It presents the custom repeat sheet, the scope sheet of a series edit and the
// type-change warning, tells the editor when it appears, closes open selectors on a click on its
// own background and keeps its keyboard focus and the editor's focused field equal. Everything
// else is read from the editor's state on each change and every gesture is an action.
//
// The tray makes it once per edited event:
//   EventEditorView({.store = editorStore, .onCollapse = …, .onDismiss = …})

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/Sources/Components/RecurringDeletionOption.hpp"
#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesListView.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorDisplay.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/FocusBinding.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
class ScrollView;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class EventEditorForm;
class EditorPillButton;
class LoaderView;
class MacRecurrenceSheet;
class ZelIconButton;
class ZelSelectorButton;

class EventEditorView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double editorWidth = 420;
  struct Props {
    Platform::Store<EventEditorFeature> store;
    std::function<void()> onCollapse;
    std::function<void()> onDismiss;
  };
  explicit EventEditorView(Props props, QWidget* parent = nullptr);
  ~EventEditorView() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  const EventEditorDisplay& display() const { return display_; }
  // The content shown now: "details", "attendees" or "location".
  std::string contentKind() const;
  EventEditorForm* form() const;
  Platform::UI::ScrollView* formScroll() const;
  QWidget& contentArea() const;
  ZelSelectorButton& typeSelector() const { return *typeSelector_; }
  QString typeLabelText() const;
  bool showsTypeSelector() const;
  // Which save control the header shows.
  EventEditorDisplay::SaveControl shownSaveControl() const;
  LoaderView& loader() const { return *loader_; }
  EditorPillButton& saveButton() const { return *save_; }
  EditorPillButton& recurringSaveButton() const { return *recurringSave_; }
  ZelIconButton& collapseButton() const { return *collapse_; }
  ZelIconButton& closeButton() const { return *close_; }
  bool showsCollapseButton() const;
  std::optional<FieldType> keyboardFocus() const { return focus_.value(); }
  // An attendee is the organizer by e-mail, trimmed and in any case; nobody without an organizer.
  bool isOrganizerAttendee(const ZelCore::Participant& participant) const;

  bool isShowingRecurrenceSheet() const { return recurrenceSheet_.isOpen(); }
  MacRecurrenceSheet* recurrenceSheet() const;
  bool isShowingRecurringEditScopeSheet() const { return scopeSheet_.isOpen(); }
  QWidget* recurringEditScopeSheet() const { return scopeSheet_.widget(); }
  bool isShowingTypeChangeSheet() const { return typeSheet_.isOpen(); }
  QWidget* typeChangeSheet() const { return typeSheet_.widget(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void textScaleChanged() override;

 private:
  void render(const EventEditorDisplay& display, const Platform::UI::Transaction& tx);
  void renderHeader(const EventEditorDisplay& display, const Platform::UI::Transaction& tx);
  void showContent(const EventEditorDisplay& display, const Platform::UI::Transaction& tx);
  std::unique_ptr<QWidget> makeContent(const std::string& kind);
  AttendeesListView::Props attendeesListProps(const EventEditorDisplay& display);
  // The edited event's organizer's e-mail, normalised; empty without one.
  std::string organizerEmail() const;
  void send(EventEditorFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt) const;
  void clearFocus();
  void save();
  void collapse();
  void close();
  void recurrenceMenuClosed();
  void presentRecurrenceSheet();
  void presentRecurringEditScopeSheet();
  void typeChangeWarningChanged(bool pending, bool appliesImmediately);

  Props props_;
  EventEditorDisplay display_;
  bool appeared_ = false;
  bool pressedOnBackground_ = false;
  bool shouldPresentRecurrenceSheet_ = false;
  RecurringDeletionOption selectedRecurringEditScope_ = RecurringDeletionOption::thisEvent;
  Platform::UI::SheetHandle recurrenceSheet_;
  Platform::UI::SheetHandle scopeSheet_;
  Platform::UI::SheetHandle typeSheet_;
  Platform::UI::StoreRef<EventEditorFeature> store_;
  Platform::UI::FocusBinding<FieldType> focus_{*this};
  Platform::Subscription focusWatch_;
  Platform::UI::Box* box_ = nullptr;
  ZelSelectorButton* typeSelector_ = nullptr;
  std::array<Platform::UI::TextLeaf*, 3> typeLabels_{};
  LoaderView* loader_ = nullptr;
  EditorPillButton* save_ = nullptr;
  EditorPillButton* recurringSave_ = nullptr;
  ZelIconButton* collapse_ = nullptr;
  ZelIconButton* close_ = nullptr;
  Platform::UI::Slot<std::string> content_{*this};
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
