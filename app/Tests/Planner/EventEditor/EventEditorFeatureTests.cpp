// The editor's state: which copy is the edited event, the change tests, and the discard guard
// on real edits.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorTestSupport.hpp"

namespace Vorna::Testing {
namespace {

using F = EditorFeature;
using State = EditorState;
using ZelCore::Event;

// The rows take the sources away one at a time, from the strongest down, so each title shows which
// source comes next: series copy, pending edit, own draft, stored event.
TEST_F(EventEditorTest, TheEditedEventIsTheFirstCopyThatExists) {
  Event stored = googleEvent("E1");
  Event pending = stored;
  pending.title = "pending";
  Event series = stored;
  series.title = "series";
  // The draft has the same id as the stored event, so the title is what tells which of the two was
  // chosen.
  Event ownDraft = googleEvent("E1");
  ownDraft.title = "draft";
  struct Row {
    const char* name;
    bool hasStored, hasDraft, hasPending, hasSeries;
    std::string title;
  };
  const Row rows[] = {
      {"the series copy before all", true, true, true, true, "series"},
      {"the pending edit before the draft", true, true, true, false, "pending"},
      {"the draft before the stored event", true, true, false, false, "draft"},
      {"the stored event", true, false, false, false, "Review"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a fresh home. Without it, the draft kept for the third row would still win
    // over the stored event in the last.
    const Platform::SharedTesting::TemporaryHome rowHome;
    if (row.hasStored) keep(stored);
    if (row.hasDraft) draft(ownDraft);
    State state("E1");
    if (row.hasPending) state.pendingEventEdit = pending;
    if (row.hasSeries) state.pendingRecurringEdit = series;
    EXPECT_EQ(state.editedEvent().title, row.title);
  }
}

TEST_F(EventEditorTest, AnEventFoundNowhereIsAnErrorPlaceholderWithFreshIds) {
  Event other = googleEvent("D2");
  draft(other);  // another editor's draft is not this one's
  const State state("gone");
  EXPECT_FALSE(state.isEditingDraft());
  const Event first = state.editedEvent();
  const Event second = state.editedEvent();
  EXPECT_EQ(first.title, "Error");
  EXPECT_FALSE(first.source.isGoogle());
  EXPECT_EQ(first.status, ZelCore::EventStatus::confirmed);
  // The placeholder's ids are made anew on each call, and its two ids differ as well. Code must
  // not hold on to such an id and expect to find the event again.
  EXPECT_NE(first.id, first.eventID);
  EXPECT_NE(first.id, second.id);
  EXPECT_FALSE(state.hasPendingEventEditChanges());
  EXPECT_FALSE(state.hasPendingRecurringEditChanges());
  EXPECT_FALSE(state.isSaving());
}

// Samples a flag, an optional and the stage. The test store's comparisons rest on this equality,
// since a field left out of it could change unnoticed.
TEST_F(EventEditorTest, StatesDifferInEveryFieldButAreEqualForTheSameValues) {
  const State a("E1");
  State b("E1");
  EXPECT_EQ(a, b);
  b.isHoveringDelete = true;
  EXPECT_NE(a, b);
  State c("E1");
  c.focusedField = FieldType::title;
  EXPECT_NE(a, c);
  State d("E1");
  d.editorStage = EventEditorState::attendeeList;
  EXPECT_NE(a, d);
}

TEST_F(EventEditorTest, ThePendingEditBeginsOnceAndTheDraftIsChangedOnlyWhenItIsThisEditors) {
  const State missing("gone");
  State copy = missing;
  // There is no event to copy, so neither the edit nor its baseline is set; the two come and go
  // together.
  F::beginPendingEventEdit(copy);
  EXPECT_FALSE(copy.pendingEventEdit || copy.pendingEventEditBaseline);

  keep(googleEvent("E1"));
  State state("E1");
  F::beginPendingEventEdit(state);
  state.pendingEventEdit->title = "Changed";
  F::beginPendingEventEdit(state);  // a second call keeps the edit and its baseline
  EXPECT_EQ(state.pendingEventEdit->title, "Changed");
  // Had the second call taken a new baseline, it would read "Changed" and the edit would no longer
  // count as a change.
  EXPECT_EQ(state.pendingEventEditBaseline->title, "Review");

  // The draft of the lock is checked again: another editor's draft is left alone.
  std::optional<Event> other = googleEvent("D2");
  // `state` edits E1 and the draft is D2, so the change must not be applied. An empty draft, tried
  // next, must stay empty and not be created.
  F::updateDraftIfEdited(other, state, [](Event& e) { e.title = "Mine"; });
  EXPECT_EQ(other->title, "Review");
  std::optional<Event> none;
  F::updateDraftIfEdited(none, state, [](Event& e) { e.title = "Mine"; });
  EXPECT_FALSE(none);
}

// The discard guard on real edits: a typed title, an occurrence's edit after it appeared, a draft.
enum class Work { clean, draft, changes, seriesChanges };

struct DismissRow {
  const char* name;
  Work work;
  std::optional<PendingDiscardTarget> asks;  // none: closes at once
};

const DismissRow dismissRows[] = {
    {"series changes", Work::seriesChanges, PendingDiscardTarget::recurringEventChanges},
    {"changes of an event", Work::changes, PendingDiscardTarget::eventChanges},
    {"an unchanged draft still asks", Work::draft, PendingDiscardTarget::draftEvent},
    {"an unchanged stored event closes", Work::clean, std::nullopt},
};

// Gets the editor into each state by sending actions to the reducer, so the guard is tried on
// edits shaped as the feature itself makes them.
struct DismissTest : EventEditorTest {
  // The editor with `work` done through the reducer itself; E1 (or the draft D) is selected.
  State prepared(Work work) {
    Platform::Shared(SharedKeys::selectedEvents).set({work == Work::draft ? "D" : "E1"});
    Event event = localEvent("E1");
    // The series id is what makes OnAppear begin a series edit. The title change after it then
    // lands in pendingRecurringEdit and not in pendingEventEdit.
    if (work == Work::seriesChanges) event.recurringEventId = "S1";
    keep(event);
    if (work == Work::draft) draft(localEvent("D"));
    State state(work == Work::draft ? "D" : "E1");
    const F feature;
    // The returned effects are dropped, so just the changes made to the state at once are kept.
    if (work == Work::seriesChanges) (void)feature.reduce(state, F::OnAppear{});
    if (work == Work::changes || work == Work::seriesChanges) (void)feature.reduce(state, F::UpdateEventTitle{"Moved"});
    // Empties the log of what the preparation wrote, so a test begins with no lines.
    log->take();
    return state;
  }
};

TEST_F(DismissTest, DismissingAsksWhenSomethingWouldBeLost) {
  for (const auto& row : dismissRows) {
    SCOPED_TRACE(row.name);
    const Platform::SharedTesting::TemporaryHome rowHome;
    auto store = editor(prepared(row.work));
    store.send(F::DismissDraftAttempted{}, [&](State& s) {
      // Asking leaves the selection alone. Closing at once does nothing but empty it.
      if (row.asks) {
        s.pendingDiscardTarget = row.asks;
        s.showDiscardDraftConfirmation = true;
      } else {
        s.selectedEvents.set({});
      }
    });
    store.finish();
  }
}

TEST_F(DismissTest, DiscardDropsWhatWasAskedForAndKeepEditingKeepsIt) {
  for (const auto& row : dismissRows) {
    if (!row.asks) continue;
    SCOPED_TRACE(row.name);
    for (const bool discard : {false, true}) {
      // Discarding changes shared values such as the draft and the selection, so both answers
      // start from their own home and a newly prepared state.
      const Platform::SharedTesting::TemporaryHome rowHome;
      auto store = editor(prepared(row.work));
      store.send(F::DismissDraftAttempted{}, [&](State& s) {
        s.pendingDiscardTarget = row.asks;
        s.showDiscardDraftConfirmation = true;
      });
      if (!discard) {
        store.send(F::DiscardDraftConfirmationDismissed{}, [](State& s) {
          s.pendingDiscardTarget.reset();
          s.showDiscardDraftConfirmation = false;
        });
        // Declining resets the question and nothing else, so the work is still there to be asked
        // about again.
        EXPECT_TRUE(store.state().hasUnsavedWork());
        continue;
      }
      store.send(F::DiscardDraftConfirmed{}, [&](State& s) {
        s.pendingDiscardTarget.reset();
        s.showDiscardDraftConfirmation = false;
        // Dropping a draft leaves no event to show, so the selection is emptied too. Dropping
        // changes keeps the editor open on the stored event.
        if (*row.asks == PendingDiscardTarget::draftEvent) {
          s.draftEvent.set(std::nullopt);
          s.selectedEvents.set({});
        } else if (*row.asks == PendingDiscardTarget::eventChanges) {
          s.pendingEventEdit.reset();
          s.pendingEventEditBaseline.reset();
        } else {
          s.pendingRecurringEdit.reset();
        }
      });
      EXPECT_FALSE(store.state().hasUnsavedWork());
      // With the changed copy gone, the title "Moved" gives way to the stored "Review". After a
      // discarded draft there is no event left to compare.
      if (*row.asks != PendingDiscardTarget::draftEvent) EXPECT_EQ(store.state().editedEvent().title, "Review");
      store.finish();
    }
  }
}

}  // namespace
}  // namespace Vorna::Testing
