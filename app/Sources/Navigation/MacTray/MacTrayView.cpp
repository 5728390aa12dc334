/*
 * Puts one card over the working area and keeps its content, the discard alert and the click
 * region in step with the store. A change in the store or in a shared list makes MacTrayContent
 * choose again, and show() then mounts the panel, sets the card's look and visibility and moves
 * the focus. User input goes the other way, as actions sent to the store, whose new state comes
 * back through the same bindings. The flag dims_, set in show(), ties painting, mouse handling and
 * the hit region together.
 */
#include "app/Sources/Navigation/MacTray/MacTrayView.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <tuple>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/Intelligence/AIChatView.hpp"
#include "app/Sources/Navigation/MacTray/CollapsedEventEditorView.hpp"
#include "app/Sources/Navigation/MacTray/HighlightEditor.hpp"
#include "app/Sources/Navigation/MacTray/MacProjectTray.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayCard.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayCardShadow.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Kind = MacTrayContent::Kind;
using State = MacTrayFeature::State;

namespace {
// The layer that takes the clicks outside the card is all but invisible.
constexpr double outsideLayerOpacity = 0.01;
constexpr double collapsedInset = 4;

// What the collapsed bar draws from the editor's state.
struct BarInputs {
  std::optional<ZelCore::Event> event;
  EventEditorState stage = EventEditorState::eventDetails;
  bool showDraftBadge = false;
  bool operator==(const BarInputs&) const = default;
};
// Without an editor every field keeps its default, and the empty event tells both users of this
// function that there is no bar to fill. The badge stands for either case: a draft, or an event
// with changes still pending.
BarInputs barInputs(const State& s) {
  const auto* editor = s.trayEventEditor();
  if (editor == nullptr) return {};
  return {editor->editedEvent(), editor->editorStage, editor->isEditingDraft() || editor->hasPendingEventEditChanges()};
}

// The selection inputs whose change the guard looks at.
auto selectionInputs(const State& s) {
  // The draft counts by its id alone. Typing in it therefore sends no SelectionChanged, while a
  // draft that appears, goes away or gives way to another id does.
  const auto draft = s.draftEvent.value();
  return std::make_tuple(s.highlightedTasks.value(), s.selectedEvents.value(), s.selectedTask.value(),
                         s.selectedArea.value(), s.selectedProject.value(),
                         draft ? std::optional(draft->id) : std::nullopt);
}
}  // namespace

// The order of the steps matters: the store and the layout come first, because the bindings read
// store_ and render through card_.
MacTrayView::MacTrayView(Props props, QWidget* parent)
    : ControlWidget(parent),
      allTasks_(SharedKeys::allTasks),
      allProjects_(SharedKeys::allProjects),
      allAreas_(SharedKeys::allAreas),
      allCalendars_(SharedKeys::allCalendars),
      highlightedEvents_(SharedKeys::highlightedEvents),
      displayStartDate_(SharedKeys::displayStartDate),
      displayEndDate_(SharedKeys::displayEndDate),
      panels_(Platform::Dependency<MacTrayPanelsKey>{}()),
      aiChatStore_(Platform::makeStore<AIChatFeature>(AIChatFeature::State{})) {
  store_.keepFirst([&] { return std::move(props.store); });
  setAccessibleName(QStringLiteral("Tray"));
  using namespace UI::Build;
  // control(card_) fills in card_, which is null up to here, so the event filter, the shadow and
  // the bindings have to come after it.
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::center}, spacer(0), control(card_))
                          .padding(ZelCore::SpacingManager::defaultPadding)
                          .maxSize(UI::infinity, UI::infinity));
  card_->installEventFilter(this);
  placeShadow();

  // The value that changed is ignored and all inputs are read afresh, so whichever source fires,
  // the choice rests on the same full set. Deleting the selected task, for example, changes
  // allTasks_ and not the selection, yet the content is chosen again.
  const auto choose = [this](const auto&) { return MacTrayContent::choose(inputs(store_.state())); };
  const auto render = [this](const MacTrayContent& content, const UI::Transaction& tx) { show(content, tx); };
  host_.bind(store_, choose, render);
  host_.bind(allTasks_, choose, render);
  host_.bind(allProjects_, choose, render);
  host_.bind(allAreas_, choose, render);
  host_.bind(highlightedEvents_, choose, render);

  host_.onChange(store_, selectionInputs, [this](const auto&, const auto&, const UI::Transaction&) {
    store_->send(MacTrayFeature::SelectionChanged{});
  });
  // Both ends of the range share this handler. It passes no dates on, so the action says no more
  // than that the range changed.
  const auto rangeChanged = [this](const Platform::Date&, const Platform::Date&, const UI::Transaction&) {
    store_->send(MacTrayFeature::DisplayRangeChanged{});
  };
  host_.onChange(displayStartDate_, [](Platform::Date d) { return d; }, rangeChanged);
  host_.onChange(displayEndDate_, [](Platform::Date d) { return d; }, rangeChanged);

  // Refreshes a collapsed bar that is already mounted, so that a new title or stage does not need
  // a new panel. makePanel fills in the same props when the bar is first made, and the two lists
  // have to stay alike.
  host_.bind(store_, barInputs, [this](const BarInputs& bar, const UI::Transaction& tx) {
    auto* view = card_->content().current<CollapsedEventEditorView>();
    // The card may be showing some other panel, or the editor may be gone already while the bar is
    // still mounted; the bar then keeps its last props.
    if (view == nullptr || !bar.event) return;
    const auto calendars = allCalendars_.value();
    const auto* calendar = calendars.find(bar.event->calendarID);
    view->setProps({.event = *bar.event,
                    .calendar = calendar ? std::optional(*calendar) : std::nullopt,
                    .editorStage = bar.stage,
                    .showDraftBadge = bar.showDraftBadge,
                    .onExpand = [this] { store_->send(MacTrayFeature::ExpandEventEditor{}); },
                    .onClose = [this] { store_->send(MacTrayFeature::CloseEventEditor{}); }},
                   tx);
  });
  // The state decides whether the sheet is up. The buttons send actions, and the sheet is taken
  // down from here when the state stops asking for it.
  host_.bind(store_,
             [](const State& s) { return s.isShowingDiscardAlert() ? std::optional(s.discardAlert()) : std::nullopt; },
             [this](const std::optional<MacTrayDiscardAlert>& alert, const UI::Transaction&) {
               if (alert) {
                 presentAlert(*alert);
               } else {
                 alert_.dismiss();
                 // An empty handle lets presentAlert open a new sheet the next time the state asks
                 // for one.
                 alert_ = {};
               }
             });
  // Content switches, the editor's collapse and the card's width move with one spring.
  host_.animateChanges(
      store_,
      [](const State& s) {
        // The tuple lists what counts as a switch. The editor takes part by its id, so edits
        // inside the same event do not start the spring from here.
        return std::make_tuple(s.highlightedTasks.value(), s.selectedEvents.value(), s.selectedTask.value(),
                               s.selectedPage.value(), s.selectedArea.value(), s.selectedProject.value(), s.showAIChat,
                               s.eventEditorPresentation,
                               s.trayEventEditor() ? std::optional(s.trayEventEditor()->id) : std::nullopt);
      },
      DesignAnimation::defaultSpring);
}

MacTrayView::~MacTrayView() {
  aiChatStore_.send(AIChatFeature::StopListening{});
  // The sheet's callbacks hold this view, so it is closed while the view's members still exist.
  alert_.dismiss();
  // The QPointer reads null if the parent has already deleted the shadow, and deleting null does
  // nothing.
  delete shadow_.data();  // it lives in the parent, beside the tray
}

// Runs at construction and after each change of parent. A shadow already under the current parent
// stays; otherwise the old one is deleted and a new one made, or none while the tray has no
// parent. The shadow cannot be painted by the tray itself, because the mask set in updateHitRegion
// cuts the tray down to the card's rectangle.
void MacTrayView::placeShadow() {
  if (shadow_ && shadow_->parentWidget() == parentWidget()) return;
  delete shadow_.data();
  if (parentWidget() != nullptr) shadow_ = new MacTrayCardShadow(*this, *card_);  // owned by the parent
}

QWidget& MacTrayView::card() const { return *card_; }
QWidget* MacTrayView::panel() const { return card_->content().currentWidget(); }
int MacTrayView::panelsMade() const { return card_->content().made(); }
bool MacTrayView::takesOutsideClicks() const { return dims_; }

// The lists and the highlighted events come from shared keys and not from the state passed in,
// which is why the constructor binds the choice to each of them as well as to the store.
MacTrayContent::Inputs MacTrayView::inputs(const State& s) const {
  const auto* editor = s.trayEventEditor();
  return {.selection = s.currentTraySnapshot(),
          .trayEventID = s.trayEventID(),
          .trayEventHasEditor = editor != nullptr,
          .isShowingCollapsedEventEditor = s.isShowingCollapsedEventEditor(),
          .hasHighlightedEvents = !highlightedEvents_.value().empty(),
          .selectedPage = s.selectedPage.value(),
          .allTasks = allTasks_.value(),
          .allProjects = allProjects_.value(),
          .allAreas = allAreas_.value()};
}

// Gives null when the item is no longer in its list, the factory is missing or the event has no
// editor; show() answers that by hiding the card. It is called through the card's slot, which
// keeps a panel while the content's case and id stay the same.
std::unique_ptr<QWidget> MacTrayView::makePanel(const MacTrayContent& content) {
  const auto sendAction = [this](MacTrayFeature::Action action) {
    return [this, action] { store_->send(action); };
  };
  switch (content.kind) {
    case Kind::task: {
      // The list is held in a local because find returns a pointer into it, which has to stay
      // valid until the factory has read the task. The project and area cases do the same.
      const auto tasks = allTasks_.value();
      const auto* task = tasks.find(content.id);
      return task && panels_.task ? panels_.task(*task) : nullptr;
    }
    case Kind::project: {
      const auto projects = allProjects_.value();
      const auto* project = projects.find(content.id);
      return project && panels_.project ? panels_.project(*project) : nullptr;
    }
    case Kind::area: {
      const auto areas = allAreas_.value();
      const auto* area = areas.find(content.id);
      return area && panels_.area ? panels_.area(*area) : nullptr;
    }
    case Kind::event: {
      // The editor's store is the tray's, scoped to its editor; the guards of collapse and close
      // (nothing while saving, the discard alert for unsaved work) are the tray's.
      auto editor =
          store_->scopeIf<&State::eventEditor, &MacTrayFeature::EventEditorAction::id, &MacTrayFeature::EventEditorAction::action>();
      // No editor in the state means there is nothing to scope the store to, and so no panel.
      if (!editor) return nullptr;
      auto view = std::make_unique<EventEditorView>(
          EventEditorView::Props{.store = std::move(*editor),
                                 .onCollapse = sendAction(MacTrayFeature::CollapseEventEditor{}),
                                 .onDismiss = sendAction(MacTrayFeature::CloseEventEditor{})});
      UI::Accessibility::set(*view, {.label = QStringLiteral("Event editor"), .role = QAccessible::Dialog});
      return view;
    }
    case Kind::collapsedEvent: {
      // These are the props for the bar's first showing; later changes reach it through the
      // barInputs binding in the constructor.
      const BarInputs bar = barInputs(store_.state());
      if (!bar.event) return nullptr;
      const auto calendars = allCalendars_.value();
      const auto* calendar = calendars.find(bar.event->calendarID);
      return std::make_unique<CollapsedEventEditorView>(CollapsedEventEditorView::Props{
          .event = *bar.event,
          .calendar = calendar ? std::optional(*calendar) : std::nullopt,
          .editorStage = bar.stage,
          .showDraftBadge = bar.showDraftBadge,
          .onExpand = sendAction(MacTrayFeature::ExpandEventEditor{}),
          .onClose = sendAction(MacTrayFeature::CloseEventEditor{})});
    }
    case Kind::assistant: {
      // show() gives the chat no inset, so its width is the card's 480 less the card's own padding
      // on the left and right.
      auto chat = std::make_unique<AIChatView>(AIChatView::Props{.store = aiChatStore_, .width = cardMaxWidth - 2 * MacTrayCard::padding});
      // Escape closes the chat as it closes the editors.
      connect(chat.get(), &AIChatView::closeRequested, this, [this] { store_->send(MacTrayFeature::SetShowAIChat{false}); });
      return chat;
    }
    case Kind::highlight: return std::make_unique<HighlightEditor>();
    case Kind::projectTray: return std::make_unique<MacProjectTray>(MacProjectTray::Props{content.id});
    case Kind::newTask:
      return std::make_unique<ZelIconButton>(ZelIconButton::Props{
          .alignment = ControlAlignment::bottom,
          .buttonLayout = IconButtonLayout::iconOnly,
          .buttonStyle = IconButtonStyle::normal,
          .horizontalPadding = ZelCore::SpacingManager::medium,
          .icon = "plus",
          .systemIcon = true,
          .title = "New Task",
          .shortcut = QKeySequence(QStringLiteral("Ctrl+N")),
          .isHoverEnabled = true,
          .isTipEnabled = true,
          .action = sendAction(MacTrayFeature::NewTaskButtonTapped{})});
  }
  // A kind without a case above makes no panel.
  return nullptr;
}

void MacTrayView::show(const MacTrayContent& content, const UI::Transaction& tx) {
  // Kept before the panel is mounted, so content() already names the new choice while makePanel
  // runs.
  content_ = content;
  // The chat pads itself (its surface reaches the card's padding).
  const double inset = content.kind == Kind::assistant ? 0
                       : content.isEditor()            ? ZelCore::SpacingManager::medium
                                                       : (content.kind == Kind::collapsedEvent ? collapsedInset : 0);
  // An editor and the collapsed bar grow to the card's full width; the idle row, the project
  // tray and the highlight editor keep their own.
  card_->setLook(inset, content.kind == Kind::collapsedEvent ? collapsedCardMaxWidth : cardMaxWidth,
                 content.isEditor() || content.kind == Kind::collapsedEvent);
  // The count tells a new panel from a kept one. If it is 3 before and 4 after, the panel was just
  // made and may take the focus; if it stays 3, the same panel is still up and the focus is left
  // where the user put it.
  const int before = card_->content().made();
  card_->content().show(content, [&] { return makePanel(content); }, tx);
  QWidget* panel = card_->content().currentWidget();
  // No dead card: nothing to show hides it.
  card_->setVisible(panel != nullptr);
  // Only an editor on show takes the clicks around the card: a selection whose item is gone (an
  // occurrence read again under a new key, a deleted task) shows none and leaves the window usable.
  const bool dims = content.isEditor() && panel != nullptr;
  // paintEvent draws only while dims_ is set, so a repaint is needed just when the flag flips.
  if (dims != dims_) {
    dims_ = dims;
    update();
  }
  UI::Accessibility::set(*card_, {.label = QString::fromStdString(content.accessibleName()),
                                  .role = QAccessible::Grouping});
  // The editor of a task the New Task button just added takes the focus in its title.
  if (panel != nullptr && card_->content().made() != before && content.kind == Kind::task &&
      store_.state().lastAddedTaskID == content.id) {
    panel->setFocus(Qt::OtherFocusReason);
  }
  // Opening the chat puts the focus in its message field.
  if (panel != nullptr && card_->content().made() != before && content.kind == Kind::assistant) {
    panel->setFocus(Qt::OtherFocusReason);
  }
  // Comes last because it reads both dims_ and the card's visibility. Showing or hiding the card
  // above may have run it already through the event filter, but then with the old dims_.
  updateHitRegion();
}

void MacTrayView::presentAlert(const MacTrayDiscardAlert& alert) {
  // The binding can run again while the sheet is up, for instance with another text; the open
  // sheet stays and no second one is stacked on it.
  if (alert_.isOpen()) return;
  auto view = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [this] { alert_.dismiss(); },
      .title = alert.title,
      .description = LocalizedStringKey(alert.message),
      .action = {.title = alert.discard,
                 .style = AlertActionStyle::destructive,
                 .handler = [this] { store_->send(MacTrayFeature::ConfirmDiscard{}); }},
      .onCancel = [this] { store_->send(MacTrayFeature::KeepEditing{}); },
      .cancelTitle = alert.keepEditing});
  view->resize(view->sizeHint());
  // The callback asks the state as well as the reason: once the store has stopped showing the
  // alert, a sheet that closes afterwards sends no further KeepEditing. The button handlers send
  // their own actions.
  alert_ = UI::OverlayHost::of(*this).presentSheet(
      std::move(view), {.closesOnEscape = true, .onDismiss = [this](UI::DismissReason reason) {
                          // Any way out but the two buttons keeps editing.
                          if (reason != UI::DismissReason::owner && store_.state().isShowingDiscardAlert()) {
                            store_->send(MacTrayFeature::KeepEditing{});
                          }
                        }});
}

// There are three cases. With dims_ the tray has no mask and takes clicks everywhere. With a card
// but no dims_ the mask is the card's rectangle: for a card at (260, 560) sized 480 by 120, a
// click at (300, 600) is the tray's and one at (100, 100) goes to what lies behind. With neither,
// the tray lets all mouse events through. isHidden is asked and not isVisible, which is also false
// while the tray itself is not yet shown.
void MacTrayView::updateHitRegion() {
  // Outside the card the tray takes clicks only while an editor is open: the region then covers
  // the whole area, else only the card, so clicks reach the sidebar and the column behind.
  const bool cardShown = !card_->isHidden();
  setAttribute(Qt::WA_TransparentForMouseEvents, !dims_ && !cardShown);
  if (dims_ || !cardShown) {
    // An empty region would not do here: the mask has to be removed for the tray to cover its
    // whole area again.
    clearMask();
  } else {
    setMask(QRegion(card_->geometry()));
  }
}

void MacTrayView::paintEvent(QPaintEvent*) {
  if (!dims_) return;
  QPainter painter(this);
  // The fill covers the card's area too, but the card is a child and is painted after it, on top.
  painter.fillRect(rect(), color(DC::background().opacity(outsideLayerOpacity)));
}

void MacTrayView::mousePressEvent(QMouseEvent* event) {
  // Around the card the press is the tray's while an editor is open, so its release comes here.
  if (dims_) {
    event->accept();
    return;
  }
  ControlWidget::mousePressEvent(event);
}

void MacTrayView::mouseReleaseEvent(QMouseEvent* event) {
  ControlWidget::mouseReleaseEvent(event);
  // The place of the release decides, not that of the press: pressing outside and letting go over
  // the card closes nothing. The test against the card is needed because a press that the card's
  // own widgets ignore travels up to the tray as well.
  if (dims_ && event->button() == Qt::LeftButton && !card_->geometry().contains(event->position().toPoint())) {
    store_->send(MacTrayFeature::ClearTraySelection{});
  }
}

void MacTrayView::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  // The card may take the tray's height less the padding above and below. With a padding of 20, a
  // tray 700 high would leave it 660.
  card_->setMaxHeight(height() - 2 * ZelCore::SpacingManager::defaultPadding);
  updateHitRegion();
}

void MacTrayView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  if (appeared_) return;
  // Set before the action is sent, so that a show event arising while it is handled does not send
  // OnAppear twice. Hiding the tray and showing it again sends nothing.
  appeared_ = true;
  store_->send(MacTrayFeature::OnAppear{});
}

bool MacTrayView::event(QEvent* event) {
  // Qt sends ParentChange once the new parent is in place, so placeShadow compares against the new
  // one.
  if (event->type() == QEvent::ParentChange) placeShadow();
  return ControlWidget::event(event);
}

// Follows the card when the layout moves it, when its content changes its size and when it is
// shown or hidden. It only listens: the event goes on to the base class, whose answer is returned.
bool MacTrayView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                           event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    // Qt updates the geometry and the hidden flag before it delivers these events, so the region
    // is computed from the card's new values.
    updateHitRegion();
  }
  return ControlWidget::eventFilter(watched, event);
}

}  // namespace Vorna
