/*
 * Runs the tray's selection rules: reduce gives each action to a Guard, which edits the State in
 * place and collects effects to merge. A selection arrives either already written
 * (handleTraySelectionChange, which can put it back) or as a request (requestTraySelection, which
 * writes it only once allowed). When let through, both lead to accept, which matches the editor to
 * the tray event and records the selection as lastStableTraySnapshot, the one put-backs return to.
 * A held-back selection waits in pendingTraySnapshot for KeepEditing or ConfirmDiscard, while
 * restoringTraySnapshot marks writes that have not yet all been seen in place.
 */
#include "app/Sources/Navigation/MacTray/MacTrayFeature.hpp"

#include <functional>

#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayStore.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

using ZelCore::Event;
using Action = MacTrayFeature::Action;
using Effect = MacTrayFeature::Effect;
using Snapshot = MacTraySelectionSnapshot;

// Ids are taken as they are, without checking that they name anything. A task outranks the event:
// with task "a" selected and tray event "b", the target is the task, which is how the guard
// notices that b's editor would be covered.
MacTrayTarget MacTrayTarget::of(const Snapshot& s, const std::optional<std::string>& trayEventID) {
  if (s.selectedTaskID) return {Kind::task, *s.selectedTaskID};
  if (trayEventID) return {Kind::event, *trayEventID};
  if (s.selectedProjectID) return {Kind::project, *s.selectedProjectID};
  if (s.selectedAreaID) return {Kind::area, *s.selectedAreaID};
  if (s.isShowingAIChat) return {Kind::assistant, {}};
  return {};
}

// No target at all gets the draft texts too.
MacTrayDiscardAlert MacTrayDiscardAlert::forTarget(std::optional<PendingDiscardTarget> target) {
  if (target == PendingDiscardTarget::eventChanges || target == PendingDiscardTarget::recurringEventChanges) {
    return {"event_editor.recurring_edit.discard_alert.title", "event_editor.recurring_edit.discard_alert.message",
            "event_editor.recurring_edit.discard_alert.keep_editing", "event_editor.recurring_edit.discard_alert.discard"};
  }
  return {"event_editor.discard_draft.title", "event_editor.discard_draft.message",
          "event_editor.discard_draft.keep_editing", "event_editor.discard_draft.confirm"};
}

Snapshot MacTrayFeature::State::currentTraySnapshot() const {
  return {highlightedTasks.value(), selectedEvents.value(), selectedTask.value(),
          selectedArea.value(),     selectedProject.value(), showAIChat};
}

// A draft wins even when events are selected. Of several selected events only the first counts,
// and if it is not in allEvents there is no tray event; the later ones are not tried.
std::optional<Event> MacTrayFeature::State::trayEvent() const {
  if (auto draft = draftEvent.value()) return draft;
  const auto ids = selectedEvents.value();
  if (ids.empty()) return std::nullopt;
  const auto events = allEvents.value();
  if (const auto* event = events.find(ids.front())) return *event;
  return std::nullopt;
}

std::optional<std::string> MacTrayFeature::State::trayEventID() const {
  const auto event = trayEvent();
  return event ? std::optional(event->id) : std::nullopt;
}

const EventEditorFeature::State* MacTrayFeature::State::trayEventEditor() const {
  // Two empty ids compare equal, so the check that an editor exists is needed before it is
  // dereferenced.
  return eventEditorStoreID() == trayEventID() && eventEditor ? &*eventEditor : nullptr;
}

bool MacTrayFeature::State::isShowingCollapsedEventEditor() const {
  if (!trayEvent() || trayEventEditor() == nullptr) return false;
  if (selectedTask.value() || selectedArea.value() || selectedProject.value() || showAIChat) return false;
  const auto& collapsed = eventEditorPresentation.collapsedEventID;
  return collapsed && collapsed == eventEditorStoreID();
}

void MacTrayFeature::clearEventEditorOverlay(PlannerAvailabilityOverlayState& overlay, const std::string& eventID) {
  // The overlay is shared, so an entry that another event's editor owns must stay.
  if (overlay.eventEditor && overlay.eventEditor->ownerEventID == eventID) overlay.eventEditor.reset();
}

// The guard's steps over one state; what they send the editor is collected as effects.
struct MacTrayFeature::Guard {
  const MacTrayFeature& feature;
  State& state;
  std::vector<Effect> effects;

  // The scope of an editor's cancel ids, the one the composition gives them.
  static std::string editorScope(const std::string& id) { return Platform::identifiedScope("eventEditor", id); }

  // Runs the editor's reducer at once on the child state, so its changes are visible to the next
  // step of the same action; only the effect it returns is left for later.
  void sendEditor(EventEditorFeature::Action action) {
    if (!state.eventEditor) return;  // no editor: the message is dropped
    Platform::Effect<EventEditorFeature::Action> effect = feature.editor.run(*state.eventEditor, action);
    if (effect.isNone()) return;
    std::string id = state.eventEditor->id;
    // The id is captured by value: the editor may have been replaced by the time the effect
    // answers, and the id tells which one the answer was meant for.
    std::function<Action(EventEditorFeature::Action)> embed = [id](EventEditorFeature::Action a) -> Action {
      return EventEditorAction{id, std::move(a)};
    };
    effects.push_back(std::move(effect).template map<Action>(embed, editorScope(id)));
  }

  // The editor goes: its searches, look-ups and reads stop, and whatever still answers is dropped.
  void dropEditor() {
    if (!state.eventEditor) return;
    // The scope and the overlay's owner both come from the editor's id, so they are used before
    // the reset below.
    const std::string scope = editorScope(state.eventEditor->id);
    using ID = EventEditorFeature::CancelID;
    for (const ID id : {ID::attendeeSearch, ID::attendeeAvatarLookup, ID::participantAvailabilityRefresh}) {
      effects.push_back(Effect::cancel(Platform::CancelID(id).scopedIn(scope)));
    }
    clearOverlayOf(state.eventEditor->id);
    state.eventEditor.reset();
  }

  bool isSaving() const { return state.eventEditor && state.eventEditor->isSaving(); }

  void clearOverlayOf(const std::string& id) {
    state.plannerAvailabilityOverlay.withLock(
        [&](PlannerAvailabilityOverlayState& overlay) { clearEventEditorOverlay(overlay, id); });
  }

  // An unchanged id returns early and keeps the editor with its unsaved work. A different id, or
  // none, drops it, and a new tray event starts with a fresh one.
  void syncEventEditorStore() {
    const auto eventID = state.trayEventID();
    if (state.eventEditorStoreID() == eventID) return;
    dropEditor();
    if (eventID) state.eventEditor.emplace(*eventID);
  }

  // Collapse lasts only while the collapsed event is still the tray event and no task, area,
  // project or assistant is shown. Otherwise it is forgotten, so coming back to the event opens
  // the full editor.
  void normalizeEventEditorPresentation() {
    auto& collapsed = state.eventEditorPresentation.collapsedEventID;
    if (!collapsed) return;
    const auto eventID = state.trayEventID();
    if (state.selectedTask.value() || state.selectedArea.value() || state.selectedProject.value() ||
        state.showAIChat || !eventID || eventID != collapsed) {
      collapsed.reset();
    }
  }

  void accept(const Snapshot& current) {
    syncEventEditorStore();
    normalizeEventEditorPresentation();
    state.lastStableTraySnapshot = current;
  }

  void applyTraySnapshot(const Snapshot& snapshot) {
    // Set before the first write, so that a change handled while only some of the fields are
    // written is taken as part of this restore and not as a new selection.
    state.restoringTraySnapshot = snapshot;
    state.highlightedTasks.withLock([&](std::vector<std::string>& v) { v = snapshot.highlightedTaskIDs; });
    state.selectedEvents.withLock([&](std::vector<std::string>& v) { v = snapshot.selectedEventIDs; });
    state.selectedTask.withLock([&](std::optional<std::string>& v) { v = snapshot.selectedTaskID; });
    state.selectedArea.withLock([&](std::optional<std::string>& v) { v = snapshot.selectedAreaID; });
    state.selectedProject.withLock([&](std::optional<std::string>& v) { v = snapshot.selectedProjectID; });
    state.showAIChat = snapshot.isShowingAIChat;
    // Another writer may have come in between: then the change handling finishes the restore.
    if (const Snapshot current = state.currentTraySnapshot(); current == snapshot) {
      state.restoringTraySnapshot.reset();
      accept(current);
    }
  }

  // Nothing has been written yet, so holding a request back needs no put-back, unlike
  // handleTraySelectionChange. While the editor saves, the request is dropped and not kept for
  // later. With unsaved work even a request that keeps the same event selected asks first.
  void requestTraySelection(const Snapshot& snapshot) {
    if (isSaving()) return;
    if (state.eventEditor && state.eventEditor->hasUnsavedWork()) {
      state.pendingTraySnapshot = snapshot;
      sendEditor(EventEditorFeature::DismissDraftAttempted{});
      return;
    }
    state.eventEditorPresentation.collapsedEventID.reset();
    applyTraySnapshot(snapshot);
  }

  // The order of the tests matters: a save overrides everything, then an unfinished restore is
  // waited for, and only then is the change judged as a new selection.
  void handleTraySelectionChange() {
    const Snapshot current = state.currentTraySnapshot();
    // The comparison ends the loop: the put-back is itself a change, and once the selection equals
    // the stable one it is no longer put back.
    if (isSaving() && current != state.lastStableTraySnapshot) {
      applyTraySnapshot(state.lastStableTraySnapshot);
      return;
    }
    if (state.restoringTraySnapshot) {
      if (current == *state.restoringTraySnapshot) {
        state.restoringTraySnapshot.reset();
        accept(current);
      }
      return;
    }
    const MacTrayTarget target = MacTrayTarget::of(current, state.trayEventID());
    const auto& editorState = state.eventEditor;
    // A change that leaves the editor's own event in the tray passes: with unsaved work on "e1",
    // highlighting a task still gives the target event "e1" and is accepted.
    if (editorState && editorState->hasUnsavedWork() &&
        !(target.kind == MacTrayTarget::Kind::event && target.id == editorState->id)) {
      state.pendingTraySnapshot = current;  // the latest held-back change wins
      // Done before the message below: once the stable selection makes the editor's event the tray
      // event again, the sync in accept keeps this editor, and the confirmation is asked on it.
      applyTraySnapshot(state.lastStableTraySnapshot);
      sendEditor(EventEditorFeature::DismissDraftAttempted{});
      return;
    }
    accept(current);
  }

  Effect result() { return Effect::merge(std::move(effects)); }
};

Platform::Async<void> MacTrayFeature::addTrayTask(std::string id, ZelCore::TaskDo task,
                                                  MacTrayTaskCreationDestination destination, Platform::Logger logger) {
  try {
    const MacTrayStore store = Platform::Dependency<MacTrayStoreKey>{}();
    auto adding = store.addTask(std::move(id), std::move(task), destination.projectID);
    co_await std::move(adding);
  } catch (const Platform::CancellationError&) {
    // Cancellation is passed on, so it is neither logged nor shown as a failed add.
    throw;
  } catch (const std::exception& error) {
    logger.error("Error adding new task: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error adding new task");
  }
}

namespace {
// The send handle is left unused, as the add reports nothing back as an action; failures are
// already dealt with in addTrayTask.
Platform::Async<void> runTrayAdd(Platform::Send<Action>, std::string id, ZelCore::TaskDo task,
                                 MacTrayTaskCreationDestination destination, Platform::Logger logger) {
  auto adding = MacTrayFeature::addTrayTask(std::move(id), std::move(task), std::move(destination), std::move(logger));
  co_await std::move(adding);
}
}  // namespace

// A return inside a handler leaves only that handler, so effects collected up to then are still
// merged and returned at the end.
Effect MacTrayFeature::reduce(State& state, const Action& action) const {
  Guard guard{*this, state, {}};
  std::visit(Platform::overloaded{
                 [&](const OnAppear&) {
                   // Without this baseline the stable selection would be the empty default, and
                   // the first put-back would clear what was selected when the tray appeared.
                   state.lastStableTraySnapshot = state.currentTraySnapshot();
                   guard.syncEventEditorStore();
                   guard.normalizeEventEditorPresentation();
                 },
                 [&](const SelectionChanged&) { guard.handleTraySelectionChange(); },
                 [&](const RequestTraySelection& request) { guard.requestTraySelection(request.snapshot); },
                 [&](const SetShowAIChat& set) {
                   if (state.showAIChat == set.shown) return;
                   state.showAIChat = set.shown;
                   // The flag is already written, so this goes through the same check as a shared
                   // change; a held-back change sets showAIChat back along with the rest of the
                   // snapshot.
                   guard.handleTraySelectionChange();
                 },
                 [&](const ClearTraySelection&) {
                   if (!guard.isSaving()) guard.requestTraySelection({});
                 },
                 [&](const CloseEventEditor&) {
                   if (guard.isSaving()) return;
                   Snapshot snapshot = state.currentTraySnapshot();
                   // Only the events are cleared: a selected project stays selected and can take
                   // the tray next.
                   snapshot.selectedEventIDs.clear();
                   guard.requestTraySelection(snapshot);
                 },
                 [&](const CollapseEventEditor&) {
                   if (guard.isSaving()) return;
                   if (auto id = state.eventEditorStoreID()) state.eventEditorPresentation.collapsedEventID = std::move(id);
                 },
                 [&](const ExpandEventEditor&) { state.eventEditorPresentation.collapsedEventID.reset(); },
                 [&](const KeepEditing&) {
                   // The previous selection was already put back or never replaced, so dropping
                   // the pending one is enough.
                   state.pendingTraySnapshot.reset();
                   guard.sendEditor(EventEditorFeature::DiscardDraftConfirmationDismissed{});
                 },
                 [&](const ConfirmDiscard&) {
                   // Must come before the pending selection is applied: applying it can replace
                   // the editor, and the message would then be dropped or reach the new one.
                   guard.sendEditor(EventEditorFeature::DiscardDraftConfirmed{});
                   // Emptied as it is read, so a held-back selection is applied once. With none
                   // pending, the discard changes no selection here.
                   const auto pending = std::exchange(state.pendingTraySnapshot, std::nullopt);
                   state.eventEditorPresentation.collapsedEventID.reset();
                   if (pending) guard.applyTraySnapshot(*pending);
                 },
                 [&](const DisplayRangeChanged&) { guard.sendEditor(EventEditorFeature::PlannerDisplayRangeChanged{}); },
                 [&](const NewTaskButtonTapped&) {
                   // One reading of the clock serves both the destination and the task, so the two
                   // cannot fall on different sides of midnight.
                   const Platform::Date now = date()();
                   const auto destination =
                       MacTrayTaskCreationDestination::forPage(state.selectedPage.value(), state.taskListsWidth.value(), now);
                   // The id is made here and not in the effect, so the state can remember it
                   // before the add starts and the added task carries the same one.
                   std::string id = uuid()().uuidString();
                   state.lastAddedTaskID = id;
                   ZelCore::TaskDo task = destination.makeTask(id, now);
                   guard.effects.push_back(Effect::run(runTrayAdd, std::move(id), std::move(task), destination, logger));
                 },
                 [](const EventEditorAction&) {},
             },
             action);
  return guard.result();
}

}  // namespace Vorna
