#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using Vorna::EventEditorFeature;
using Vorna::PendingDiscardTarget;
using F = EventEditorFeature;

ZelCore::Event event(std::string id) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.title = "Review";
  return e;
}

struct Row {
  const char* name;
  bool draft;
  bool changes;
  bool seriesChanges;
  std::optional<PendingDiscardTarget> asks;  // none: closes at once
};

F::State editorFor(const Row& row) {
  F::State state(row.draft ? "D" : "E1");
  state.hasPendingEventEditChanges = row.changes;
  state.hasPendingRecurringEditChanges = row.seriesChanges;
  return state;
}

const Row rows[] = {
    {"series changes come first", false, true, true, PendingDiscardTarget::recurringEventChanges},
    {"changes of an event", false, true, false, PendingDiscardTarget::eventChanges},
    {"an unchanged draft still asks", true, false, false, PendingDiscardTarget::draftEvent},
    {"an unchanged stored event closes", false, false, false, std::nullopt},
};

TEST(EventEditorFeature, DismissingAsksWhenSomethingWouldBeLost) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Platform::SharedTesting::TemporaryHome home;
    Platform::Shared(Vorna::SharedKeys::selectedEvents).set({"E1"});
    if (row.draft) Platform::Shared(Vorna::SharedKeys::draftEvent).set(event("D"));
    Platform::TestStore<F> store(editorFor(row));
    store.send(F::DismissDraftAttempted{}, [&](F::State& s) {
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

TEST(EventEditorFeature, DiscardDropsWhatWasAskedForAndKeepEditingKeepsIt) {
  for (const auto& row : rows) {
    if (!row.asks) continue;
    SCOPED_TRACE(row.name);
    for (const bool discard : {false, true}) {
      const Platform::SharedTesting::TemporaryHome home;
      Platform::Shared(Vorna::SharedKeys::selectedEvents).set({"E1"});
      if (row.draft) Platform::Shared(Vorna::SharedKeys::draftEvent).set(event("D"));
      Platform::TestStore<F> store(editorFor(row));
      store.send(F::DismissDraftAttempted{}, [&](F::State& s) {
        s.pendingDiscardTarget = row.asks;
        s.showDiscardDraftConfirmation = true;
      });
      if (!discard) {
        store.send(F::DiscardDraftConfirmationDismissed{}, [](F::State& s) {
          s.pendingDiscardTarget.reset();
          s.showDiscardDraftConfirmation = false;
        });
        EXPECT_EQ(store.state().isEditingDraft(), row.draft);
        continue;
      }
      store.send(F::DiscardDraftConfirmed{}, [&](F::State& s) {
        s.pendingDiscardTarget.reset();
        s.showDiscardDraftConfirmation = false;
        if (*row.asks == PendingDiscardTarget::draftEvent) {
          s.draftEvent.set(std::nullopt);
          s.selectedEvents.set({});
        } else if (*row.asks == PendingDiscardTarget::eventChanges) {
          s.hasPendingEventEditChanges = false;
        } else {
          s.hasPendingRecurringEditChanges = false;
        }
      });
      store.finish();
    }
  }
}

TEST(EventEditorFeature, TheEditedEventIsTheDraftOrTheStoredEvent) {
  const Platform::SharedTesting::TemporaryHome home;
  Platform::Shared(Vorna::SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{event("E1")});
  EXPECT_EQ(F::State("E1").editedEvent(), event("E1"));
  EXPECT_EQ(F::State("gone").editedEvent(), std::nullopt);
  Platform::Shared(Vorna::SharedKeys::draftEvent).set(event("D"));
  EXPECT_EQ(F::State("D").editedEvent(), event("D"));
  EXPECT_TRUE(F::State("D").isEditingDraft());
  EXPECT_FALSE(F::State("E1").isEditingDraft());
}

}  // namespace
