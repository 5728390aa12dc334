/*
 * Shows an editor store's state as a fixed header over one content panel, and turns gestures into
 * actions sent back to that store. State flows one way: each change is condensed into an
 * EventEditorDisplay, and render() passes it to the header, the content slot and the panel inside.
 * The sheets work alongside this path: the type warning follows the state, while the repeat and
 * scope sheets open from a gesture and are tracked only by their handles. Keyboard focus runs both
 * ways, with a comparison that stops echoes. The store must be attached and the box built before
 * the bindings are made, because rendering looks up header items by key.
 */
#include "app/Sources/Planner/EventEditor/EventEditorView.hpp"

#include <QMouseEvent>

#include <array>
#include <string_view>

#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/MacRecurrenceSheet.hpp"
#include "app/Sources/Components/RecurrenceSheetEventRule.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesListView.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorForm.hpp"
#include "app/Sources/Planner/EventEditor/LocationSuggestionListView.hpp"
#include "app/Sources/Planner/EventEditor/EditorPillButton.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorSheets.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"
#include "app/Sources/Planner/EventEditor/EventTypeHeaderIcon.hpp"
#include "app/Sources/Planner/EventEditor/MacEventTypeSelectorContent.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/TextLeaf.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
namespace Values = EventEditorViewValues;
using Feature = EventEditorFeature;
using SaveControl = EventEditorDisplay::SaveControl;

namespace {
constexpr double headerGroupSpacing = 4;
constexpr double loaderSize = 20;
// The least height of the scrolling content when the window is short.
constexpr double minimumContentHeight = 120;
constexpr auto editorSpring = DesignAnimation::hoverSpring;
// Same order as typeLabels_: typeLabelText() uses one index for both arrays. The texts are also
// the labels' item keys in the box, so the three must agree.
constexpr std::array<const char*, 3> typeLabelKeys{"event_editor.type.event", "event_editor.type.focus_time",
                                                   "event_editor.type.out_of_office"};

// A key without a translation is shown as the key itself, so a label is not left blank for want of
// one.
QString editorText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }
QFont typeLabelFont() { return customFont(ZelCore::TextStyle::headline); }

// The result is the slot's key as well as the factory's selector, so stages that map to the same
// word share one panel. A new stage lands on the location panel unless it gets its own case here
// and a branch in makeContent().
const char* contentKindOf(EventEditorState stage) {
  switch (stage) {
    case EventEditorState::eventDetails: return "details";
    case EventEditorState::attendeeList: return "attendees";
    default: return "location";
  }
}

// A null icon leaves the icon unset; the type selector passes null because it draws a custom view
// instead. Each call starts from fresh props, so whatever a caller adds afterwards has to be added
// again on every render.
ZelIconButton::Props headerButton(const char* icon, LocalizedStringKey title, bool disabled, std::function<void()> action) {
  ZelIconButton::Props p;
  p.alignment = ControlAlignment::bottom;
  p.buttonStyle = IconButtonStyle::normal;
  p.buttonLayout = IconButtonLayout::iconOnly;
  if (icon != nullptr) p.icon = icon;
  p.systemIcon = true;
  p.title = std::move(title);
  p.disabled = disabled;
  p.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  p.action = std::move(action);
  return p;
}
}  // namespace

EventEditorView::EventEditorView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setAccessibleName(QStringLiteral("Event editor"));
  store_.replace(props_.store, UI::Transaction::none());
  // Building the tree also fills the member pointers, from typeSelector_ to close_, which are null
  // until now. The two save buttons get their final actions here, since rendering only shows or
  // hides them. The type selector, collapse and close start with placeholders and receive working
  // actions from renderHeader(). The keys set here are the ones later passed to box_->item().
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
             hstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::center},
                    hstack({.spacing = headerGroupSpacing, .alignment = UI::Alignment::center},
                           control(typeSelector_, ZelSelectorButton::Props{}).key("typeSelector").hidden(),
                           // One label per type, so that a change of type cross-fades between words.
                           zstack({.alignment = UI::Alignment::leading},
                                  text(editorText("event_editor.type.event"), {.font = typeLabelFont()})
                                      .into(typeLabels_[0])
                                      .key("event_editor.type.event"),
                                  text(editorText("event_editor.type.focus_time"), {.font = typeLabelFont()})
                                      .into(typeLabels_[1])
                                      .key("event_editor.type.focus_time")
                                      .hidden(),
                                  text(editorText("event_editor.type.out_of_office"), {.font = typeLabelFont()})
                                      .into(typeLabels_[2])
                                      .key("event_editor.type.out_of_office")
                                      .hidden())
                               .padding(UI::Edges::trailing, ZelCore::SpacingManager::defaultSpacing)),
                    spacer(),
                    control(loader_, LoaderView::Props{.size = loaderSize}).frame(loaderSize, loaderSize).key("loader").hidden(),
                    control(recurringSave_, EditorPillButton::Props{.title = "event_editor.recurring_edit.save_button",
                                                                    .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                                                    .action = [this] { presentRecurringEditScopeSheet(); }})
                        .key("recurringSave")
                        .hidden(),
                    control(save_, EditorPillButton::Props{.title = "Save", .horizontalPadding = ZelCore::SpacingManager::defaultSpacing, .action = [this] { save(); }})
                        .key("save")
                        .hidden(),
                    hstack({.spacing = headerGroupSpacing, .alignment = UI::Alignment::center},
                           control(collapse_, headerButton("chevron.down", "event_editor.collapse.button", false, {}))
                               .key("collapse"),
                           control(close_, headerButton("xmark", "Close", false, {}))))
                 .maxSize(UI::infinity),
             content_.item().maxSize(UI::infinity, UI::infinity))
          .maxSize(UI::infinity, UI::infinity));
  for (auto* label : typeLabels_) tint(*label, DC::gray());

  // The display is computed from the whole state in one place, so the header and the panels work
  // from the same snapshot during a render.
  host_.bind(store_, [](const Feature::State& s) { return EventEditorDisplay::make(s); },
             [this](const EventEditorDisplay& d, const UI::Transaction& tx) { render(d, tx); });
  // The store's focused field moves the keyboard focus; a focus change the user makes is told.
  host_.onChange(store_, [](const Feature::State& s) { return s.focusedField; },
                 [this](const std::optional<FieldType>&, const std::optional<FieldType>& now, const UI::Transaction&) {
                   focus_.set(now);
                 });
  // Reports a focus move only if the store does not hold it already. When the store moved the
  // focus itself, focusedField equals the new value and nothing is sent; without the comparison
  // the two directions would answer each other.
  focusWatch_ = focus_.observe([this](std::optional<FieldType>, std::optional<FieldType> now) {
    if (store_.isPresent() && store_.state().focusedField != now) send(Feature::SetFocusedField{now}, editorSpring);
  });
  host_.onChange(
      store_, [](const Feature::State& s) { return s.pendingEventTypeChangeWarning; },
      [this](const auto&, const std::optional<Feature::State::PendingEventTypeChangeWarning>& now, const UI::Transaction&) {
        // The second argument short-circuits, so an empty optional is not read when the warning
        // goes away.
        typeChangeWarningChanged(now.has_value(), now && now->appliesImmediately);
      });
  // Stage and type changes move with one spring.
  host_.animateChanges(store_, [](const Feature::State& s) { return std::make_pair(s.editorStage, s.editedEvent().type); },
                       DesignAnimation::defaultSpring);
}

EventEditorView::~EventEditorView() {
  // The sheets' callbacks reach this view; none outlives it.
  recurrenceSheet_.dismiss();
  scopeSheet_.dismiss();
  typeSheet_.dismiss();
}

// Without a store the action is dropped, which lets late callbacks call this freely. Code that
// reads store_.state() gets no such protection and must check isPresent() itself where the store
// may be gone.
void EventEditorView::send(Feature::Action action, std::optional<Platform::Animation> animation) const {
  if (store_.isPresent()) store_->send(std::move(action), animation);
}

void EventEditorView::clearFocus() { focus_.set(std::nullopt); }

// The order matters. display_ is stored first because contentKind() reads it, and the slot is
// switched before form() and current() are asked, so that the new panel gets the props rather than
// the one being replaced. The location panel is not updated here: it takes its search text once,
// when it is made.
void EventEditorView::render(const EventEditorDisplay& d, const UI::Transaction& tx) {
  display_ = d;
  renderHeader(d, tx);
  showContent(d, tx);
  if (auto* f = form()) f->render(d, tx);
  if (auto* list = content_.current<AttendeesListView>()) list->setProps(attendeesListProps(d), tx);
  // A disabled content keeps its controls visible but unresponsive.
  contentArea().setEnabled(!d.isContentDisabled);
  // The size hint depends on the panel and its content, so the parent layout has to be told to ask
  // for it again.
  updateGeometry();
}

// Rebuilds the props of the selector, collapse and close buttons on every state change, and
// switches the remaining items by visibility alone.
void EventEditorView::renderHeader(const EventEditorDisplay& d, const UI::Transaction& tx) {
  const auto type = d.event.type;
  const LocalizedStringKey typeKey(d.typeLabelKey);
  // Pressing the selector drops the keyboard focus, so a text field does not keep it while the
  // type list is open.
  ZelIconButton::Props selectorLook = headerButton(nullptr, typeKey, false, [this] { clearFocus(); });
  selectorLook.alignment = ControlAlignment::top;
  selectorLook.icon.reset();
  selectorLook.customView = EventTypeHeaderIcon::make(type);
  typeSelector_->setProps(
      {.button = std::move(selectorLook),
       .selectorContent =
           [this] {
             // Read when the list is built, not when the header was rendered, so the selected mark
             // and the offered types match the state at that moment.
             const auto& s = store_.state();
             return std::make_unique<MacEventTypeSelectorContent>(MacEventTypeSelectorContent::Props{
                 .selectedType = s.editedEvent().type,
                 .supportsGoogleStatusEvents = s.supportsGoogleStatusEvents(),
                 .onSelected = [this](ZelCore::EventType t) {
                   // This is a request, not the change itself. If the state answers with a pending
                   // warning, the observer set up in the constructor opens the warning sheet, and
                   // the user's answer there confirms or cancels.
                   send(Feature::EventTypeSelectionRequested{t}, DesignAnimation::defaultSpring);
                 }});
           }},
      tx);
  typeSelector_->button().setAccessibleName(
      editorText(LocalizedStringKey("event_editor.type.accessibility_label", {Platform::FormatArg(editorText(typeKey).toStdString())})));
  box_->item("typeSelector")->setShown(d.showTypeSelector, tx);
  // string_view makes this a comparison of text; comparing the two char pointers would test
  // addresses instead. At most one label matches, so the old word fades out as the new one fades
  // in under the same transaction.
  for (const char* key : typeLabelKeys) box_->item(key)->setShown(std::string_view(key) == d.typeLabelKey, tx);

  // The loader and both save buttons are tested against one value, so no two of them are shown
  // together. They swap without a transition, so a button and the loader do not overlap halfway.
  box_->item("loader")->setShown(d.saveControl == SaveControl::loader, UI::Transaction::none());
  UI::Accessibility::set(*loader_, {.label = editorText(LocalizedStringKey(d.savingLabelKey)), .role = QAccessible::Animation});
  box_->item("recurringSave")->setShown(d.saveControl == SaveControl::recurringSave, UI::Transaction::none());
  box_->item("save")->setShown(d.saveControl == SaveControl::save, UI::Transaction::none());

  // Collapse and close are both disabled while a save is running.
  collapse_->setProps(headerButton("chevron.down", "event_editor.collapse.button", d.isSaving, [this] { collapse(); }), tx);
  box_->item("collapse")->setShown(d.showsCollapseButton, tx);
  // One button serves as Back and as Close. Only its look is decided here; close() reads the stage
  // again when it is pressed.
  auto closeLook = headerButton(d.closeGoesBack ? "chevron.left" : "xmark", d.closeGoesBack ? "Back" : "Close", d.isSaving,
                                [this] { close(); });
  // Escape takes the same path as the button, including its disabled state. It is set on each
  // render because closeLook starts from fresh props.
  closeLook.shortcut = QKeySequence(Qt::Key_Escape);
  close_->setProps(std::move(closeLook), tx);
}

// The kind is captured by value because the factory needs its own copy of this local string.
void EventEditorView::showContent(const EventEditorDisplay& d, const UI::Transaction& tx) {
  const std::string kind = contentKindOf(d.stage);
  content_.show(kind, [this, kind] { return makeContent(kind); }, tx);
}

// Only the form is wrapped in a scroll view. formScroll() and form() rely on that to return null
// for the other panels, and sizeHint() uses it to tell which height to measure.
std::unique_ptr<QWidget> EventEditorView::makeContent(const std::string& kind) {
  if (kind == "details") {
    auto scroll = std::make_unique<UI::ScrollView>();
    // The form does not open the repeat sheet itself. Choosing a custom rule only sets a flag, and
    // the menu's closing then acts on it in recurrenceMenuClosed(), so the sheet is not presented
    // while the menu is still up.
    scroll->setContent(std::make_unique<EventEditorForm>(EventEditorForm::Props{
        .store = props_.store,
        .focus = &focus_,
        .send = [this](Feature::Action a, std::optional<Platform::Animation> animation) { send(std::move(a), animation); },
        .clearFocus = [this] { clearFocus(); },
        .onCustomRecurrenceChosen = [this] { shouldPresentRecurrenceSheet_ = true; },
        .onRecurrenceMenuClosed = [this] { recurrenceMenuClosed(); }}));
    return scroll;
  }
  // The panel is filled from the current state straight away; later renders replace the props
  // through the same attendeesListProps().
  if (kind == "attendees") return std::make_unique<AttendeesListView>(attendeesListProps(EventEditorDisplay::make(store_.state())));
  // One location panel, with its own place search, for as long as it shows.
  return std::make_unique<LocationSuggestionListView>(LocationSuggestionListView::Props{
      .search = store_.state().locationString,
      .onLocationSelected =
          [this](const Platform::StoreStructuredLocation& location) {
            // The location is stored before the stage returns to the details, so the form comes
            // back with the new place already in the state.
            send(Feature::LocationSelected{location});
            send(Feature::SetEditorStage{EventEditorState::eventDetails}, editorSpring);
          },
      .onClear = [this] { send(Feature::ClearLocationButtonTapped{}, editorSpring); }});
}

// Called for a new list and again on every render, which is what keeps the organizer captured
// below up to date: it is a copy, not a live lookup.
AttendeesListView::Props EventEditorView::attendeesListProps(const EventEditorDisplay& d) {
  return {.list = d.attendeesList,
          .onSearchTextChanged = [this](const std::string& text) { send(Feature::AttendeeSearchTextChanged{text}); },
          .onSuggestionSelected = [this](const GooglePersonSuggestion& person) { send(Feature::AttendeeSelected{person}); },
          .onAvailabilitySuggestionSelected =
              [this](const ParticipantAvailabilitySuggestion& slot) { send(Feature::AttendeeSuggestionSelected{slot}, editorSpring); },
          .onRemoveAttendee = [this](const ZelCore::Participant& p) { send(Feature::AttendeeRemoved{p}); },
          .onToggleParticipantVisibility =
              [this](const ZelCore::Participant& p) { send(Feature::ToggleParticipantCalendarVisibility{p}, editorSpring); },
          .canRemoveAttendee = [](const ZelCore::Participant& p) { return !p.isSelf(); },
          // The organizer is read once for the whole list: the rows ask for each attendee.
          .isOrganizerAttendee = [organizer = organizerEmail()](const ZelCore::Participant& p) {
            // The empty test comes first because two empty addresses are equal. Without it, an
            // attendee with no address would pass as the organizer of an event that has none.
            return !organizer.empty() && organizer == ZelCore::normalizedEmail(p.email());
          },
          .onReconnectTapped = [this] { send(Feature::ReconnectGoogleForPeopleTapped{}); },
          .onLoadAttendeeAvatars = [this] { send(Feature::LoadAttendeeAvatars{}); },
          .onSearchFocusChanged = [](bool) {}};
}

// The presence check is needed because isOrganizerAttendee() is public and may be called at a time
// when there is no store.
std::string EventEditorView::organizerEmail() const {
  if (!store_.isPresent()) return "";
  const auto organizer = store_.state().editedEvent().organizer;
  return organizer ? ZelCore::normalizedEmail(organizer->email()) : "";
}

// Looks the organizer up on every call, so it reflects the current state; the attendee list uses
// its captured copy for the same comparison.
bool EventEditorView::isOrganizerAttendee(const ZelCore::Participant& participant) const {
  const std::string email = organizerEmail();
  return !email.empty() && email == ZelCore::normalizedEmail(participant.email());
}

// Answers from the last rendered display, so it can trail the store until the next render.
std::string EventEditorView::contentKind() const { return contentKindOf(display_.stage); }

UI::ScrollView* EventEditorView::formScroll() const { return content_.current<UI::ScrollView>(); }

// Null whenever the details panel is not the current one; callers must check.
EventEditorForm* EventEditorView::form() const {
  auto* scroll = formScroll();
  return scroll ? qobject_cast<EventEditorForm*>(scroll->content()) : nullptr;
}

QWidget& EventEditorView::contentArea() const { return *content_.widget(); }

// Finds the shown label by its key and reads the text at the same index; empty if none is shown.
QString EventEditorView::typeLabelText() const {
  for (std::size_t i = 0; i < typeLabels_.size(); ++i) {
    if (box_->item(typeLabelKeys[i])->shown()) return typeLabels_[i]->text();
  }
  return {};
}
bool EventEditorView::showsTypeSelector() const { return box_->item("typeSelector")->shown(); }
bool EventEditorView::showsCollapseButton() const { return box_->item("collapse")->shown(); }

SaveControl EventEditorView::shownSaveControl() const {
  if (box_->item("loader")->shown()) return SaveControl::loader;
  if (box_->item("recurringSave")->shown()) return SaveControl::recurringSave;
  if (box_->item("save")->shown()) return SaveControl::save;
  return SaveControl::none;
}

QSize EventEditorView::sizeHint() const {
  // As tall as the header and the whole content; the tray's card gives less in a short window
  // and the content then scrolls.
  QSize hint = ControlWidget::sizeHint();
  int content = contentArea().sizeHint().height();
  // A scroll view's own hint does not tell how tall its content wants to be, so the content is
  // measured directly. Wrapping content is asked for its height at the fixed editor width, since
  // its height depends on that width.
  if (const auto* scroll = formScroll(); scroll != nullptr && scroll->content() != nullptr) {
    const QWidget* inner = scroll->content();
    content = inner->hasHeightForWidth() ? inner->heightForWidth(static_cast<int>(editorWidth)) : inner->sizeHint().height();
  }
  // Swaps the panel's hinted height for the measured one and keeps the header's share. With a base
  // hint of 260, a scroll area hint of 200 and a form 640 tall, the result is 260 - 200 + 640 =
  // 700. For the other panels both heights are equal and the hint stays as it was.
  hint.setHeight(hint.height() - contentArea().sizeHint().height() + content);
  hint.setWidth(static_cast<int>(editorWidth));
  return hint;
}

// The header plus 120 for the content, but never more than the preferred height. With a header
// share of 60 and a full hint of 700 the minimum is 180; with content only 80 tall the full hint
// is 140, and that becomes the minimum too.
QSize EventEditorView::minimumSizeHint() const {
  const int header = ControlWidget::sizeHint().height() - contentArea().sizeHint().height();
  return {static_cast<int>(editorWidth), std::min(sizeHint().height(), header + static_cast<int>(minimumContentHeight))};
}

// The draft test comes first, so a draft is saved as a draft even if it also has pending changes.
// A saved event without changes sends nothing. Series edits do not come this way: their button
// opens the scope sheet.
void EventEditorView::save() {
  const auto& s = store_.state();
  if (s.isEditingDraft()) {
    send(Feature::SaveDraftEvent{});
  } else if (s.hasPendingEventEditChanges()) {
    send(Feature::SavePendingEventEdit{});
  }
}

// The owner is told last, once the focus is dropped and the store has been asked to close its
// selectors.
void EventEditorView::collapse() {
  clearFocus();
  send(Feature::CloseSelectors{}, editorSpring);
  if (props_.onCollapse) props_.onCollapse();
}

// Only the details stage leaves the editor. From the attendee list or any other stage the button
// goes back one step to the details, so leaving from there takes two presses.
void EventEditorView::close() {
  clearFocus();
  // What the button does is decided by the stage when it is pressed.
  switch (store_.state().editorStage) {
    case EventEditorState::eventDetails:
      send(Feature::CloseSelectors{}, editorSpring);
      if (props_.onDismiss) props_.onDismiss();
      return;
    case EventEditorState::attendeeList:
      // The search is cleared before the stage changes, so the list does not reopen with an old
      // query.
      send(Feature::ClearAttendeeSearch{});
      send(Feature::SetEditorStage{EventEditorState::eventDetails}, editorSpring);
      return;
    default:
      send(Feature::SetEditorStage{EventEditorState::eventDetails}, editorSpring);
      return;
  }
}

// Runs each time the repeat menu closes, whatever was chosen. The flag separates a custom choice
// from a plain close, and it is reset before presenting so that the next close does not open the
// sheet again.
void EventEditorView::recurrenceMenuClosed() {
  if (!shouldPresentRecurrenceSheet_) return;
  shouldPresentRecurrenceSheet_ = false;
  presentRecurrenceSheet();
}

MacRecurrenceSheet* EventEditorView::recurrenceSheet() const {
  return qobject_cast<MacRecurrenceSheet*>(recurrenceSheet_.widget());
}

// A second call while the sheet is open does nothing, which protects the draft the user is working
// on.
void EventEditorView::presentRecurrenceSheet() {
  if (recurrenceSheet_.isOpen()) return;
  // Each presentation starts again from the edited event's own lines.
  const auto event = store_.state().editedEvent();
  auto opened = RecurrenceSheetEventRule::open(event.recurrence, event.startDate);
  recurrenceSheet_ = MacRecurrenceSheet::present(
      *this, MacRecurrenceSheet::Props{
                 .draft = std::move(opened.draft),
                 .onCancel = [this] { recurrenceSheet_.dismiss(); },
                 .onSave =
                     [this](ZelCore::Recurrence rule) {
                       // The lines are read again at save time rather than taken from the opening
                       // copy, so the series end and the extra lines kept by
                       // customRecurrenceLines() are the current ones.
                       const auto current = store_.state().editedEvent().recurrence;
                       send(Feature::UpdateEventRecurrence{Values::customRecurrenceLines(current, rule)}, editorSpring);
                       recurrenceSheet_.dismiss();
                     },
                 .readOnlySummary = std::move(opened.readOnlySummary)});
}

// The sheet reports its choice through a callback into selectedRecurringEditScope_, and applying
// reads that member. It is reset first, so a wider scope picked in an earlier, cancelled sheet
// cannot carry over.
void EventEditorView::presentRecurringEditScopeSheet() {
  if (scopeSheet_.isOpen()) return;
  selectedRecurringEditScope_ = RecurringDeletionOption::thisEvent;
  scopeSheet_ = EventEditorSheets::presentRecurringEditScope(
      *this, {.source = store_.state().editedEvent().source,
              .onSelectionChanged = [this](RecurringDeletionOption option) { selectedRecurringEditScope_ = option; },
              .onApply = [this] {
                send(Feature::SaveRecurringEdit{selectedRecurringEditScope_}, DesignAnimation::scopeSpring);
                scopeSheet_.dismiss();
                // The editor closes at once; the save goes on without it.
                if (props_.onDismiss) props_.onDismiss();
              }});
}

// Opens or closes the sheet to match the state. The buttons also dismiss it themselves, so both
// paths may reach the same handle; the guard below keeps a second sheet from being stacked on an
// open one.
void EventEditorView::typeChangeWarningChanged(bool pending, bool appliesImmediately) {
  if (!pending) {
    typeSheet_.dismiss();
    return;
  }
  if (typeSheet_.isOpen()) return;
  typeSheet_ = EventEditorSheets::presentTypeChangeWarning(
      *this, {.appliesImmediately = appliesImmediately,
              .onContinue = [this] {
                send(Feature::ConfirmEventTypeChange{});
                typeSheet_.dismiss();
              },
              .onCancel = [this] {
                send(Feature::CancelEventTypeChange{});
                typeSheet_.dismiss();
              },
              .onDismissed = [this] {
                // The pending warning is checked again because the state may have settled it
                // before the dismissal is reported; a cancel sent then would have nothing to act
                // on.
                if (store_.isPresent() && store_.state().pendingEventTypeChangeWarning) send(Feature::CancelEventTypeChange{});
              }});
}

// Qt sends a show event every time the widget becomes visible again, so appeared_ limits the
// start-up actions to the first. The title is read after both actions have been sent. An untitled
// event starts with the cursor in its title; a named one gets no focus from here.
void EventEditorView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  send(Feature::OnAppear{});
  send(Feature::UpdateEditor{});
  if (store_.isPresent() && store_.state().editedEvent().title.empty()) focus_.set(FieldType::title);
}

// Any other button stores false, so a right press made during a left press cancels the pending
// click. Accepting the event keeps it from travelling on to the parent widget.
void EventEditorView::mousePressEvent(QMouseEvent* event) {
  // A press that no control took reaches the editor itself.
  pressedOnBackground_ = event->button() == Qt::LeftButton;
  event->accept();
}

// Counts as a click only if the left button went down on the background and came up inside the
// editor; dragging out before letting go closes nothing. The flag is cleared on every release, so
// a press cannot pair with a later, unrelated release.
void EventEditorView::mouseReleaseEvent(QMouseEvent* event) {
  if (pressedOnBackground_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    send(Feature::CloseSelectors{}, editorSpring);
  }
  pressedOnBackground_ = false;
}

// The labels received a finished font when they were built, so they need a newly made one when the
// text scale changes.
void EventEditorView::textScaleChanged() {
  for (auto* label : typeLabels_) label->setFont(typeLabelFont());
}

}  // namespace Vorna
