/*
 * Pins down how the tray's reducer guards unsaved work in its event editor. The state keeps the
 * last accepted selection as a snapshot. A changed selection is compared with it and is accepted,
 * put back and held as pending behind a discard alert, or put back silently during a save.
 * KeepEditing drops the pending snapshot, while ConfirmDiscard drops the work and applies it.
 * Other tests cover the editor following the selected event, the collapsed bar, the availability
 * overlay, new tasks and late answers to a replaced editor. The selection lives in shared keys, so
 * a test changes a key and then sends SelectionChanged.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayFeature.hpp"
#include "app/Tests/Navigation/MacTray/TrayFakes.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::Testing {
namespace {

using F = MacTrayFeature;
using S = F::State;
using Snapshot = MacTraySelectionSnapshot;
using Editor = EventEditorFeature::State;

// The states the editor can be in when the selection changes. The two kinds of changes are
// separate because they lead to different discard targets.
enum class Work { none, clean, draft, changes, seriesChanges, saving };

struct Tray : testing::Test {
  Platform::SharedTesting::TemporaryHome home;
  std::shared_ptr<FakeTasks> tasks = std::make_shared<FakeTasks>();
  // Fresh handles each time: a row's own home resets every key.
  static auto highlighted() { return Platform::Shared(SharedKeys::highlightedTasks); }
  // The tray's event is taken from this list of ids, which may hold several; the draft event has a
  // key of its own.
  static auto events() { return Platform::Shared(SharedKeys::selectedEvents); }
  static auto selectedTask() { return Platform::Shared(SharedKeys::selectedTask); }
  static auto selectedArea() { return Platform::Shared(SharedKeys::selectedArea); }
  static auto selectedProject() { return Platform::Shared(SharedKeys::selectedProject); }
  static auto draft() { return Platform::Shared(SharedKeys::draftEvent); }
  static auto overlay() { return Platform::Shared(SharedKeys::plannerAvailabilityOverlay); }

  // One fixed moment, so that an editor built by the test equals the one the reducer builds.
  static constexpr Platform::Date pinned{700'000'000};
  // Filled in by the constructor's body and moved out again by the destructor, so it is empty only
  // before the body has run.
  std::optional<Platform::DependencyValues> previousDefault;

  // Editors made by the test itself start on the same pinned date as those the tray makes.
  Tray() {
    previousDefault = Platform::DependencyValues::processDefault();
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(pinned));
    Platform::DependencyValues::setProcessDefault(values);
    // E1 and E2 are known by default. An id outside this list, such as "missing", gets no editor.
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1"), event("E2")});
  }
  ~Tray() override { Platform::DependencyValues::setProcessDefault(std::move(*previousDefault)); }

  Platform::TestStore<F>::Prepare deps() {
    return [tasks = tasks](Platform::DependencyValues& d) {
      d.set<MacTrayStoreKey>(fakeStore(tasks));
      d.set<Platform::DateKey>(Platform::DateGenerator::constant(pinned));
    };
  }

  // The tray with the event editor of `work`: E1 selected (or the draft D), accepted as stable.
  S trayWith(Work work) {
    // The draft or the selection is written to its shared key before S is built, so the new state
    // already sees it.
    if (work == Work::draft) {
      draft().set(event("D", "Draft"));
    } else if (work != Work::none) {
      events().set({"E1"});
    }
    S state;
    if (work != Work::none) {
      // Real edits: a title typed into the stored event, or into an occurrence of a series once
      // the editor has appeared; a save is running only while its flag is up.
      const EventEditorFeature feature;
      // The editor's id must match what was selected above, otherwise the reducer would replace
      // this editor with a fresh one.
      Editor editor(work == Work::draft ? "D" : "E1");
      if (work == Work::seriesChanges) {
        // Same id as the stored E1, so the upsert replaces that event by one that belongs to a
        // series.
        ZelCore::Event occurrence = event("E1");
        occurrence.recurringEventId = "S1";
        Platform::Shared(SharedKeys::allEvents).upsert(occurrence);
        (void)feature.reduce(editor, EventEditorFeature::OnAppear{});
      }
      if (work == Work::changes || work == Work::seriesChanges) {
        (void)feature.reduce(editor, EventEditorFeature::UpdateEventTitle{"Standup, moved"});
      }
      // True for `saving` alone. That editor has no edits, so the flag by itself decides how it
      // behaves.
      editor.isSavingPendingEventEdit = work == Work::saving;
      state.eventEditor = editor;
    }
    // Taken last, when the selection is complete: whatever a test changes afterwards is then the
    // sole difference from the accepted selection. With `clean` it holds the event id E1 and no
    // task.
    state.lastStableTraySnapshot = state.currentTraySnapshot();
    return state;
  }
};

// A change of the selection from elsewhere (a task chosen in a list) against each state of the
// event editor: accepted, put back with the alert, or put back silently while saving.
TEST_F(Tray, ASelectionChangeIsAcceptedHeldBackOrPutBack) {
  struct Row {
    const char* name;
    Work work;
    // Accepted: the selection becomes the new stable one. Held back: undone, but remembered behind
    // the alert. Put back: undone and forgotten.
    enum { accepted, heldBack, putBack } outcome;
    std::optional<PendingDiscardTarget> target;
    std::string alertTitle;
  };
  const Row rows[] = {
      {"no editor", Work::none, Row::accepted, std::nullopt, ""},
      {"a clean editor", Work::clean, Row::accepted, std::nullopt, ""},
      {"a draft", Work::draft, Row::heldBack, PendingDiscardTarget::draftEvent, "event_editor.discard_draft.title"},
      {"unsaved changes", Work::changes, Row::heldBack, PendingDiscardTarget::eventChanges,
       "event_editor.recurring_edit.discard_alert.title"},
      {"unsaved series changes", Work::seriesChanges, Row::heldBack, PendingDiscardTarget::recurringEventChanges,
       "event_editor.recurring_edit.discard_alert.title"},
      {"a running save", Work::saving, Row::putBack, std::nullopt, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets empty shared keys, so a task selected by one row is not part of the next row's
    // stable snapshot. The events have to be stored again for the same reason.
    const Platform::SharedTesting::TemporaryHome rowHome;
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1")});
    Platform::TestStore<F> store(trayWith(row.work), deps());
    // Changed after trayWith has taken its snapshot, as a list elsewhere in the app would do it.
    selectedTask().set("T1");
    store.send(F::SelectionChanged{}, [&](S& s) {
      if (row.outcome == Row::accepted) {
        s.selectedTask.set("T1");
        s.lastStableTraySnapshot = s.currentTraySnapshot();
        return;
      }
      if (row.outcome == Row::heldBack) {
        // The pending snapshot is the whole wanted selection, not just the difference: E1, if it
        // was selected, together with T1. The stable snapshot itself does not move.
        Snapshot wanted = s.lastStableTraySnapshot;
        wanted.selectedTaskID = "T1";
        s.pendingTraySnapshot = wanted;
        s.eventEditor->pendingDiscardTarget = row.target;
        s.eventEditor->showDiscardDraftConfirmation = true;
      }
    });
    // When the change is held or put back, the shared key itself is emptied again, so other views
    // do not show T1 as selected meanwhile.
    EXPECT_EQ(selectedTask().value().has_value(), row.outcome == Row::accepted);
    EXPECT_EQ(store.state().isShowingDiscardAlert(), row.outcome == Row::heldBack);
    if (row.outcome == Row::heldBack) {
      // Compared as a key of the string table, not as the translated text.
      EXPECT_EQ(store.state().discardAlert().title, row.alertTitle);
    }
    store.finish();
  }
}

TEST_F(Tray, KeepEditingDropsTheHeldBackSelectionAndDiscardAppliesIt) {
  struct Row {
    const char* name;
    Work work;
    bool confirm;
  };
  const Row rows[] = {
      {"draft, keep editing", Work::draft, false},
      {"draft, discard", Work::draft, true},
      {"changes, keep editing", Work::changes, false},
      {"changes, discard", Work::changes, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Platform::SharedTesting::TemporaryHome rowHome;
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1")});
    // The entry belongs to D, the draft's id. In the draft rows it goes with the editor; in the
    // changes rows, where the editor is E1's, a confirmed discard empties it too.
    overlay().set({.eventEditor = PlannerAvailabilityOverlayEntry{.ownerEventID = "D"}});
    Platform::TestStore<F> store(trayWith(row.work), deps());
    selectedTask().set("T1");
    // Filled in while the first send is checked and read again after the discard: what was pending
    // then must be exactly what becomes stable.
    Snapshot wanted;
    store.send(F::SelectionChanged{}, [&](S& s) {
      wanted = s.lastStableTraySnapshot;
      wanted.selectedTaskID = "T1";
      s.pendingTraySnapshot = wanted;
      s.eventEditor->pendingDiscardTarget =
          row.work == Work::draft ? PendingDiscardTarget::draftEvent : PendingDiscardTarget::eventChanges;
      s.eventEditor->showDiscardDraftConfirmation = true;
    });
    if (!row.confirm) {
      store.send(F::KeepEditing{}, [](S& s) {
        s.pendingTraySnapshot.reset();
        s.eventEditor->pendingDiscardTarget.reset();
        s.eventEditor->showDiscardDraftConfirmation = false;
      });
      // T1 had already been taken back when the alert came up, so keeping the editor leaves no
      // task selected.
      EXPECT_EQ(selectedTask().value(), std::nullopt);
      EXPECT_EQ(draft().value().has_value(), row.work == Work::draft);
    } else if (row.work == Work::draft) {
      // The draft goes, the task is selected, and the editor (and its overlay entry) with it.
      store.send(F::ConfirmDiscard{}, [&](S& s) {
        s.pendingTraySnapshot.reset();
        s.draftEvent.set(std::nullopt);
        s.selectedTask.set("T1");
        // With the draft gone and no event selected there is nothing left to edit, so the editor
        // is removed and not merely emptied.
        s.eventEditor.reset();
        s.plannerAvailabilityOverlay.set({});
        s.lastStableTraySnapshot = wanted;
      });
    } else {
      // The changes go; the event stays selected under the task, with its editor.
      store.send(F::ConfirmDiscard{}, [&](S& s) {
        s.pendingTraySnapshot.reset();
        s.selectedTask.set("T1");
        // The edit and the baseline it is compared with are dropped together; the editor stays
        // because E1 is still among the selected events.
        s.eventEditor->pendingEventEdit.reset();
        s.eventEditor->pendingEventEditBaseline.reset();
        s.plannerAvailabilityOverlay.set({});  // the editor's slot is renewed, and it shows no list
        s.eventEditor->pendingDiscardTarget.reset();
        s.eventEditor->showDiscardDraftConfirmation = false;
        s.lastStableTraySnapshot = wanted;
      });
    }
    store.finish();
  }
}

// What matters is whether the editor would lose its event, not whether the selection changed. A
// draft stays the tray's event beside highlighted tasks or another selected event, and {E1, E2}
// still leads to E1.
TEST_F(Tray, ChangesThatKeepTheEditorsEventPassWithoutAnAlert) {
  struct Row {
    const char* name;
    Work work;
    std::function<void(Tray&)> change;
    std::function<void(S&)> expect;
  };
  const Row rows[] = {
      {"highlighting tasks beside a draft", Work::draft, [](Tray& t) { t.highlighted().set({"T1", "T2"}); },
       [](S& s) { s.highlightedTasks.set({"T1", "T2"}); }},
      {"selecting another event beside a draft", Work::draft, [](Tray& t) { t.events().set({"E2"}); },
       [](S& s) { s.selectedEvents.set({"E2"}); }},
      {"re-selecting the edited event", Work::changes, [](Tray& t) { t.events().set({"E1", "E2"}); },
       [](S& s) { s.selectedEvents.set({"E1", "E2"}); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Platform::SharedTesting::TemporaryHome rowHome;
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1"), event("E2")});
    Platform::TestStore<F> store(trayWith(row.work), deps());
    // Comes after the store was built, so the stable snapshot does not yet contain the change.
    row.change(*this);
    store.send(F::SelectionChanged{}, [&](S& s) {
      row.expect(s);
      // The change is accepted, so it becomes the selection that a later hold would go back to.
      s.lastStableTraySnapshot = s.currentTraySnapshot();
    });
    EXPECT_FALSE(store.state().isShowingDiscardAlert());
    store.finish();
  }
}

TEST_F(Tray, WhileSavingTheTraysOwnActionsDoNothingButExpand) {
  Platform::TestStore<F> store(trayWith(Work::saving), deps());
  // No change is given to these sends, which means the state has to stay exactly as it was: no
  // alert and no pending selection either.
  store.send(F::ClearTraySelection{});
  store.send(F::CloseEventEditor{});
  store.send(F::CollapseEventEditor{});
  store.finish();
  EXPECT_EQ(events().value(), std::vector<std::string>{"E1"});

  // A second tray whose editor was collapsed before the save began. Expanding only brings the
  // editor back into view, so it is allowed while the save runs.
  S collapsed = trayWith(Work::saving);
  collapsed.eventEditorPresentation.collapsedEventID = "E1";
  Platform::TestStore<F> expanding(collapsed, deps());
  expanding.send(F::ExpandEventEditor{}, [](S& s) { s.eventEditorPresentation.collapsedEventID.reset(); });
  expanding.finish();
}

TEST_F(Tray, ClickingOutsideWithUnsavedWorkAsksAndDiscardClearsEverything) {
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1")});
  // Selected before trayWith, so P1 belongs to the stable selection and the discard has to clear
  // it as well.
  selectedProject().set("P1");
  Platform::TestStore<F> store(trayWith(Work::changes), deps());
  store.send(F::ClearTraySelection{}, [](S& s) {
    // What is held back here is the empty selection: clearing is treated as a change to "nothing
    // selected" and waits for the alert like any other.
    s.pendingTraySnapshot = Snapshot{};
    s.eventEditor->pendingDiscardTarget = PendingDiscardTarget::eventChanges;
    s.eventEditor->showDiscardDraftConfirmation = true;
  });
  EXPECT_EQ(events().value(), std::vector<std::string>{"E1"});
  store.send(F::ConfirmDiscard{}, [](S& s) {
    s.pendingTraySnapshot.reset();
    s.selectedEvents.set({});
    s.selectedProject.set(std::nullopt);
    // Here the editor goes, unlike after a discard with E1 still selected: the applied selection
    // is empty, so no event is left for it.
    s.eventEditor.reset();
    s.lastStableTraySnapshot = Snapshot{};
  });
  store.finish();
}

TEST_F(Tray, ClosingTheEditorEmptiesOnlyTheEventSelection) {
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1")});
  highlighted().set({"T9"});
  selectedArea().set("A1");
  S state = trayWith(Work::clean);
  state.showAIChat = true;
  // trayWith took its snapshot before the assistant was switched on, so it is taken again to count
  // the assistant as accepted.
  state.lastStableTraySnapshot = state.currentTraySnapshot();
  Platform::TestStore<F> store(state, deps());
  store.send(F::CloseEventEditor{}, [](S& s) {
    s.selectedEvents.set({});
    s.eventEditor.reset();
    // The remaining fields of the snapshot, with T9, A1 and the assistant, must survive, so just
    // this list is emptied.
    s.lastStableTraySnapshot.selectedEventIDs.clear();
  });
  EXPECT_EQ(highlighted().value(), std::vector<std::string>{"T9"});
  EXPECT_EQ(selectedArea().value(), "A1");
  EXPECT_TRUE(store.state().showAIChat);
  store.finish();

  // With unsaved work it asks first; discard then empties the event selection.
  const Platform::SharedTesting::TemporaryHome second;
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1")});
  Platform::TestStore<F> asking(trayWith(Work::changes), deps());
  asking.send(F::CloseEventEditor{}, [](S& s) {
    // Under the new home E1 was the only thing selected, so the selection without it is an
    // entirely empty one.
    s.pendingTraySnapshot = Snapshot{};
    s.eventEditor->pendingDiscardTarget = PendingDiscardTarget::eventChanges;
    s.eventEditor->showDiscardDraftConfirmation = true;
  });
  asking.send(F::ConfirmDiscard{}, [](S& s) {
    s.pendingTraySnapshot.reset();
    s.selectedEvents.set({});
    s.eventEditor.reset();
    s.lastStableTraySnapshot = Snapshot{};
  });
  asking.finish();
}

TEST_F(Tray, TheLaterOfTwoHeldBackChangesIsApplied) {
  Platform::TestStore<F> store(trayWith(Work::draft), deps());
  // The draft is not part of a snapshot: although the draft is open, the pending selection below
  // holds T1 and nothing more.
  selectedTask().set("T1");
  store.send(F::SelectionChanged{}, [](S& s) {
    s.pendingTraySnapshot = Snapshot{.selectedTaskID = "T1"};
    s.eventEditor->pendingDiscardTarget = PendingDiscardTarget::draftEvent;
    s.eventEditor->showDiscardDraftConfirmation = true;
  });
  // The first hold had emptied the selected task again, so T2 arrives as a new change while the
  // alert is still up.
  selectedTask().set("T2");
  // The alert and its target were set by the first change. The second one replaces just the
  // pending selection, and T1 is forgotten.
  store.send(F::SelectionChanged{}, [](S& s) { s.pendingTraySnapshot = Snapshot{.selectedTaskID = "T2"}; });
  store.send(F::ConfirmDiscard{}, [](S& s) {
    s.pendingTraySnapshot.reset();
    s.draftEvent.set(std::nullopt);
    s.selectedTask.set("T2");
    s.eventEditor.reset();
    // The stable snapshot ends at T2. T1 was never accepted, so it leaves no trace in it.
    s.lastStableTraySnapshot = Snapshot{.selectedTaskID = "T2"};
  });
  store.finish();
}

TEST_F(Tray, TheEditorFollowsTheTrayEventAndItsOverlayEntryGoesWithIt) {
  // Both slots name E1, so the test can tell clearing the editor's slot from clearing everything
  // that E1 owns.
  overlay().set({.plannerToolbar = PlannerAvailabilityOverlayEntry{.ownerEventID = "E1"},
               .eventEditor = PlannerAvailabilityOverlayEntry{.ownerEventID = "E1"}});
  events().set({"E1"});
  S state;
  state.eventEditor = Editor("E9");  // made for another event
  Platform::TestStore<F> store(state, deps());
  // Appearing puts the state in order: the editor for E9 gives way to one for the selected E1, and
  // the first stable snapshot is recorded. The overlay stays, since its entry is E1's and not
  // E9's.
  store.send(F::OnAppear{}, [](S& s) {
    s.eventEditor = Editor("E1");
    s.lastStableTraySnapshot = Snapshot{.selectedEventIDs = {"E1"}};
  });
  events().set({"E2"});
  store.send(F::SelectionChanged{}, [](S& s) {
    s.selectedEvents.set({"E2"});
    s.eventEditor = Editor("E2");
    // Leaving E1 clears the entry in the editor's slot; the toolbar's entry has the same owner but
    // is not the editor's to remove.
    s.plannerAvailabilityOverlay.set({.plannerToolbar = PlannerAvailabilityOverlayEntry{.ownerEventID = "E1"}});
    s.lastStableTraySnapshot = Snapshot{.selectedEventIDs = {"E2"}};
  });
  // An event that is not known has no editor.
  events().set({"missing"});
  store.send(F::SelectionChanged{}, [](S& s) {
    // The selection is accepted even though the event is unknown: only the editor is missing, not
    // the selected id.
    s.selectedEvents.set({"missing"});
    s.eventEditor.reset();
    s.lastStableTraySnapshot = Snapshot{.selectedEventIDs = {"missing"}};
  });
  store.finish();
}

TEST_F(Tray, TheCollapsedBarGoesWhenTheTrayMovesOn) {
  struct Row {
    const char* name;
    std::function<void(Tray&, S&)> change;
    bool staysCollapsed;
  };
  const Row rows[] = {
      {"nothing else selected", [](Tray&, S&) {}, true},
      {"a task", [](Tray& t, S&) { t.selectedTask().set("T1"); }, false},
      {"an area", [](Tray& t, S&) { t.selectedArea().set("A1"); }, false},
      {"a project", [](Tray& t, S&) { t.selectedProject().set("P1"); }, false},
      {"another event", [](Tray& t, S&) { t.events().set({"E2"}); }, false},
      {"no event", [](Tray& t, S&) { t.events().set({}); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Platform::SharedTesting::TemporaryHome rowHome;
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1"), event("E2")});
    S state = trayWith(Work::clean);
    Platform::TestStore<F> store(state, deps());
    // Collapsing remembers the event's id and keeps both the editor and the selection, so
    // expanding has to clear nothing but this id.
    store.send(F::CollapseEventEditor{}, [](S& s) { s.eventEditorPresentation.collapsedEventID = "E1"; });
    EXPECT_TRUE(store.state().isShowingCollapsedEventEditor());
    S ignored = state;
    row.change(*this, ignored);
    store.send(F::SelectionChanged{}, [&](S& s) {
      // Copying all five keys lets one expectation serve every row: the keys a row did not touch
      // are simply set to the value they already have.
      s.highlightedTasks.set(highlighted().value());
      s.selectedEvents.set(events().value());
      s.selectedTask.set(selectedTask().value());
      s.selectedArea.set(selectedArea().value());
      s.selectedProject.set(selectedProject().value());
      if (!row.staysCollapsed) s.eventEditorPresentation.collapsedEventID.reset();
      // The expected editor follows from the tray's event. With a task, area or project chosen, E1
      // is still selected and keeps its editor; with {E2} a new one is made, and with no event
      // there is none.
      const auto id = s.trayEventID();
      s.eventEditor = id ? std::optional(Editor(*id)) : std::nullopt;
      s.lastStableTraySnapshot = s.currentTraySnapshot();
    });
    store.finish();
  }
  // Opening the assistant clears it too.
  const Platform::SharedTesting::TemporaryHome assistantHome;
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1")});
  S state = trayWith(Work::clean);
  state.eventEditorPresentation.collapsedEventID = "E1";
  Platform::TestStore<F> store(state, deps());
  store.send(F::SetShowAIChat{true}, [](S& s) {
    s.showAIChat = true;
    s.eventEditorPresentation.collapsedEventID.reset();
    // Opening the assistant is the tray's own action and is accepted at once, so the stable
    // snapshot changes together with the flag.
    s.lastStableTraySnapshot.isShowingAIChat = true;
  });
  store.finish();
}

TEST_F(Tray, TheOverlayEntryIsClearedOnlyForItsOwner) {
  const PlannerAvailabilityOverlayEntry mine{.ownerEventID = "E1"};
  const PlannerAvailabilityOverlayEntry other{.ownerEventID = "E2"};
  // An entry without an owner cannot be matched to an editor, so it is left alone.
  const PlannerAvailabilityOverlayEntry ownerless{};
  struct Row {
    const char* name;
    PlannerAvailabilityOverlayState before;
    PlannerAvailabilityOverlayState after;
  };
  const Row rows[] = {
      {"its own entry", {.plannerToolbar = mine, .eventEditor = mine}, {.plannerToolbar = mine}},
      {"another event's", {.eventEditor = other}, {.eventEditor = other}},
      {"no owner", {.eventEditor = ownerless}, {.eventEditor = ownerless}},
      {"no entry", {}, {}},
  };
  // Copied, not referenced: the call below changes `before` in place, and the rows are const.
  for (auto row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the editor's slot only if its owner is E1. In the first row the toolbar's entry, also
    // owned by E1, has to remain.
    F::clearEventEditorOverlay(row.before, "E1");
    EXPECT_EQ(row.before, row.after);
  }
}

TEST_F(Tray, NewTaskFilesTheTaskWhereThePageSays) {
  const Platform::Date now(700'000'000);
  struct Row {
    const char* name;
    Panel page;
    // Zero means that the lists are folded away: the project page is then not visible and the task
    // goes to the inbox. A width of -1 does not count as folded, so P1 still gets the task.
    double width;
    MacTrayTaskCreationDestination expected;
  };
  // Expected values are the project, the section and the start date. Only Today sets a date, which
  // makes the new task appear there; the completed and deleted lists cannot take a task, so theirs
  // goes to the inbox.
  const Row rows[] = {
      {"Today", Panel(Panel::Kind::today), 0.4, {"inbox", "inbox", now}},
      {"a project page", Panel::project("P1"), 0.4, {"P1", "P1", std::nullopt}},
      {"a project page, negative width", Panel::project("P1"), -1, {"P1", "P1", std::nullopt}},
      {"a project page with the lists folded", Panel::project("P1"), 0, {"inbox", "inbox", std::nullopt}},
      {"completed", Panel::project("completed"), 0.4, {"inbox", "inbox", std::nullopt}},
      {"deleted", Panel::project("deleted"), 0.4, {"inbox", "inbox", std::nullopt}},
      {"the planner", Panel(Panel::Kind::planner), 0.4, {"inbox", "inbox", std::nullopt}},
      {"the inbox page", Panel(Panel::Kind::inbox), 0.4, {"inbox", "inbox", std::nullopt}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MacTrayTaskCreationDestination::forPage(row.page, row.width, now), row.expected);
  }
  const auto task = MacTrayTaskCreationDestination{"inbox", "inbox", now}.makeTask("N1", now);
  EXPECT_EQ(task.projectID, "inbox");
  EXPECT_EQ(task.beforeDoneSectionID, "inbox");
  EXPECT_EQ(task.startDate, now);
  // The start is meant as a day: the moment is stored, but its time of day is not to be shown or
  // used as a set time.
  EXPECT_FALSE(task.startDateIncludesTime);
  EXPECT_EQ(task.creationDate, now);
  EXPECT_EQ(task.coins, 1);
  EXPECT_EQ(task.priority, 1);
  EXPECT_EQ(task.isRepeating, false);
  EXPECT_TRUE(task.hadChanges);
  EXPECT_TRUE(task.title.empty());
}

TEST_F(Tray, TheTraysAddSelectsTheTaskOrShowsWhyItFailed) {
  struct Row {
    const char* name;
    Failure failure;
    std::optional<std::string> warning;
  };
  const Row rows[] = {
      {"added", Failure::none, std::nullopt},
      {"a store error", Failure::storeError, "Error adding new task"},
      {"the project is full", Failure::taskLimit,
       WorkspaceLimitError(WorkspaceLimitError::Case::maxTasksPerProjectReached).what()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the warning and the selected task of the row before. The fake store belongs to the
    // fixture and lives on, so its failure is set for each row.
    const Platform::SharedTesting::TemporaryHome rowHome;
    tasks->failure = row.failure;
    const Platform::LogRecorder log;
    // Set before S{} is built. Today is a page that files new tasks into the inbox, which the
    // logged call confirms.
    Platform::Shared(SharedKeys::selectedPage).set(Panel(Panel::Kind::today));
    Platform::TestStore<F> store(S{}, deps());
    // A new incrementing generator begins with the same first id that the store draws for the
    // task, so the id is known in advance.
    const std::string id = Platform::UUIDGenerator::incrementing()().uuidString();
    // The id is remembered as soon as the button is tapped, before the store has answered, and so
    // also when the add fails.
    store.send(F::NewTaskButtonTapped{}, [&](S& s) { s.lastAddedTaskID = id; });
    // Lets the add finish; its result is seen in the fake's log and in the shared keys, not as a
    // received action.
    store.runUntilIdle();
    EXPECT_EQ(tasks->log->take(), std::vector<std::string>{"Add Task " + id + " to inbox"});
    const auto warning = Platform::Shared(SharedKeys::warning).value();
    EXPECT_EQ(warning ? std::optional(warning->title) : std::nullopt, row.warning);
    // One log entry per failure and none on success. A full project is logged like a store error,
    // although its warning text differs.
    EXPECT_EQ(log.entries("MacTray").size(), row.warning ? 1u : 0u);
    if (!row.warning) {
      // The store selected it: the tray follows.
      store.send(F::SelectionChanged{}, [&](S& s) {
        // The selection was made outside the reducer, so the tray learns of it through the usual
        // SelectionChanged and then accepts it as stable.
        s.selectedTask.set(id);
        s.lastStableTraySnapshot.selectedTaskID = id;
      });
    }
    store.finish();
  }
}

// With no editor there is nothing to keep, discard or collapse. The state must stay as it is and
// no effect may start, whichever of these actions arrives late.
TEST_F(Tray, EditorActionsForNoEditorAreDropped) {
  Platform::TestStore<F> store(S{}, deps());
  store.send(F::KeepEditing{});
  store.send(F::ConfirmDiscard{});
  store.send(F::DisplayRangeChanged{});
  store.send(F::EventEditorAction{"E1", EventEditorFeature::DismissDraftAttempted{}});
  store.send(F::CollapseEventEditor{});
  store.finish();
}

// One tray store holds one editor after another: what the first one started or still gets must
// not reach the next.
TEST_F(Tray, AReplacedEditorsLateAnswersAreDropped) {
  using E = EventEditorFeature;
  using namespace std::chrono_literals;
  ZelCore::Event first = event("E1");
  first.source = ZelCore::CalendarSource::googleCalendar("me@example.com");
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{first, event("E2")});
  Platform::TestStore<F> store(trayWith(Work::clean), deps());
  // The first editor's people search waits out its pause...
  store.send(F::EventEditorAction{"E1", E::AttendeeSearchTextChanged{"ann"}},
             [](S& s) { s.eventEditor->attendeeSearchText = "ann"; });
  // ...when the tray moves on to another event: the pause is cancelled with the editor.
  events().set({"E2"});
  // The clean editor lets the change pass, so the switch to E2 needs no alert.
  store.send(F::SelectionChanged{}, [](S& s) {
    s.selectedEvents.set({"E2"});
    // Built anew, so the search text "ann" typed in the first editor does not carry over.
    s.eventEditor.emplace("E2");
    s.lastStableTraySnapshot = s.currentTraySnapshot();
  });
  // No action is expected during this time: a pause that was still running would end in a search,
  // and its answer would arrive here.
  store.advance(200ms);
  // An answer addressed to the first editor changes nothing in the second.
  store.send(F::EventEditorAction{"E1", E::AttendeeSearchResponse{std::vector<GooglePersonSuggestion>{
                                            {.displayName = "Ann", .email = "ann@example.com", .photoURL = std::nullopt}}}});
  // Editor actions carry the id of the editor they are meant for. E1 no longer matches the open
  // editor E2, so the title is not touched.
  store.send(F::EventEditorAction{"E1", E::UpdateEventTitle{"Late"}});
  // The same kind of action with the matching id does get through, which shows that the ones
  // before were dropped because of their id.
  store.send(F::EventEditorAction{"E2", E::UpdateEventTitle{"Now"}}, [](S& s) {
    // The first edit copies the stored event twice: one copy takes the new title "Now", and the
    // other stays as the baseline against which unsaved changes are recognised.
    s.eventEditor->pendingEventEdit = event("E2");
    s.eventEditor->pendingEventEditBaseline = event("E2");
    s.eventEditor->pendingEventEdit->title = "Now";
  });
  store.finish();
}

}  // namespace
}  // namespace Vorna::Testing
