/*
 * Presents two alert sheets over the window of a given widget, one asking for the scope of a
 * recurring edit and one warning before a type change. Each confirming callback is wired both to
 * the alert's button and to the sheet's default action, so either way runs the same code.
 */
#include "app/Sources/Planner/EventEditor/EventEditorSheets.hpp"

#include <memory>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/RecurringEventDeletionView.hpp"

namespace Vorna {

namespace UI = Platform::UI;

UI::SheetHandle EventEditorSheets::presentRecurringEditScope(QWidget& anyWidgetInWindow, ScopeProps props) {
  // The alert must be able to dismiss a sheet that exists only after presentSheet returns. Its
  // callback therefore copies this pointer, and sees the real handle once it is assigned below.
  auto handle = std::make_shared<UI::SheetHandle>();
  auto apply = props.onApply;
  auto view = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [handle] { handle->dismiss(); },
      .title = "event_editor.recurring_edit.scope_sheet.title",
      .description = LocalizedStringKey("event_editor.recurring_edit.scope_sheet.description"),
      .action = {.title = "event_editor.recurring_edit.scope_sheet.apply_button",
                 .style = AlertActionStyle::primary,
                 .handler = [apply] {
                   if (apply) apply();
                 }},
      .onCancel = {},
      .content = ChildView{.key = "scope",
                           .make = [source = props.source, changed = props.onSelectionChanged] {
                             // The view starts on thisEvent and later choices go to
                             // onSelectionChanged. Applying passes no option, so the caller has to
                             // remember the selection, starting from thisEvent.
                             return std::make_unique<RecurringEventDeletionView>(RecurringEventDeletionView::Props{
                                 .eventSource = source,
                                 .mode = RecurringScopeMode::edit,
                                 .selectedOption = RecurringDeletionOption::thisEvent,
                                 .onSelectionChanged = changed});
                           }}});
  // Sized before presenting, because ownership of the view is then moved away.
  view->resize(view->sizeHint());
  *handle = UI::OverlayHost::of(anyWidgetInWindow)
                .presentSheet(std::move(view), {.closesOnEscape = true, .defaultAction = [apply] {
                                                  if (apply) apply();
                                                }});
  return *handle;
}

// Returns a text key, not the final wording.
const char* EventEditorSheets::typeWarningMessage(bool appliesImmediately) {
  return appliesImmediately ? "event_editor.type_change.warning.draft_message"
                            : "event_editor.type_change.warning.saved_message";
}

UI::SheetHandle EventEditorSheets::presentTypeChangeWarning(QWidget& anyWidgetInWindow, TypeWarningProps props) {
  auto handle = std::make_shared<UI::SheetHandle>();
  auto confirm = props.onContinue;
  auto view = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [handle] { handle->dismiss(); },
      .title = "event_editor.type_change.warning.title",
      .description = LocalizedStringKey(typeWarningMessage(props.appliesImmediately)),
      .action = {.title = "Continue",
                 .style = AlertActionStyle::destructive,
                 .handler = [confirm] {
                   if (confirm) confirm();
                 }},
      .onCancel = props.onCancel});
  view->resize(view->sizeHint());
  *handle = UI::OverlayHost::of(anyWidgetInWindow)
                .presentSheet(std::move(view), {.closesOnEscape = true,
                                                .defaultAction = [confirm] {
                                                  if (confirm) confirm();
                                                },
                                                .onDismiss = [dismissed = props.onDismissed](UI::DismissReason reason) {
                                                  // Only Escape is forwarded here. The alert's own
                                                  // cancel is reported through onCancel instead.
                                                  if (reason == UI::DismissReason::escape && dismissed) dismissed();
                                                }});
  return *handle;
}

}  // namespace Vorna
