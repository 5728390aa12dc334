#pragma once

// The event editor's two confirmation sheets, each an AlertView over the editor's window:
// - the scope of a change to a repeating event (this event, this and following, all), whose
//   apply button (or Return) starts the save; Cancel or Escape closes it and nothing is sent. It
//   closes only through its buttons or Escape, never by a click beside it.
// - the warning before the event's type changes, with Continue (or Return) and Cancel; Escape
//   counts as Cancel and is reported as a dismissal, which the editor turns into a cancel while
//   the change is still pending.
// The presenter closes a sheet through the returned handle; every callback runs at most once.

#include <functional>

#include "app/Sources/Components/RecurringDeletionOption.hpp"
#include "core/Sources/Models/CalendarSource.hpp"
#include "platform/UI/OverlayHost.hpp"

class QWidget;

namespace Vorna {

struct EventEditorSheets {
  struct ScopeProps {
    ZelCore::CalendarSource source;
    // The chooser's option, reported when it is shown (always "this event") and on every choice.
    std::function<void(RecurringDeletionOption)> onSelectionChanged;
    std::function<void()> onApply;
  };
  static Platform::UI::SheetHandle presentRecurringEditScope(QWidget& anyWidgetInWindow, ScopeProps props);

  struct TypeWarningProps {
    bool appliesImmediately = false;  // a draft: the change is made at once, not on Save
    std::function<void()> onContinue;
    std::function<void()> onCancel;
    // Closed by Escape rather than by a button.
    std::function<void()> onDismissed;
  };
  static Platform::UI::SheetHandle presentTypeChangeWarning(QWidget& anyWidgetInWindow, TypeWarningProps props);
  static const char* typeWarningMessage(bool appliesImmediately);

  EventEditorSheets() = delete;
};

}  // namespace Vorna
