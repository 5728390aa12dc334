/*
 * Runs the canDrag flag of a list row through a test store and checks each action from both the
 * armed and the disarmed state. A long press flips the flag, a drag leaves it alone, and the end
 * of a drag clears it whatever it was before.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Sources/Components/DraggableListRowFeature.hpp"
#include "platform/Feature/TestStore.hpp"

namespace {

using Vorna::DraggableListRowFeature;
using F = DraggableListRowFeature;

TEST(DraggableListRowFeature, LongPressTogglesDragEndDisarmsAndADragChangesNothing) {
  struct Row {
    std::string name;
    bool before;
    F::Action action;
    bool after;
  };
  const Row rows[] = {
      {"a long press arms a disarmed row", false, F::LongPressEnded{}, true},
      {"a long press disarms an armed row", true, F::LongPressEnded{}, false},
      {"a drag keeps an armed row armed", true, F::DraggedRow{}, true},
      {"a drag leaves a disarmed row disarmed", false, F::DraggedRow{}, false},
      {"the end of a drag disarms", true, F::DragEnded{}, false},
      {"the end of a drag on a row never armed changes nothing", false, F::DragEnded{}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::TestStore<F> store(F::State{.canDrag = row.before});
    if (row.after == row.before) {
      store.send(row.action);  // the state stays as it was
    } else {
      // The closure applies the expected change to the state; it is passed only for rows whose
      // flag really changes.
      store.send(row.action, [&](F::State& s) { s.canDrag = row.after; });
    }
  }
}

TEST(DraggableListRowFeature, TwoLongPressesInARowLeaveTheRowAsItWas) {
  Platform::TestStore<F> store(F::State{});
  store.send(F::LongPressEnded{}, [](F::State& s) { s.canDrag = true; });
  store.send(F::LongPressEnded{}, [](F::State& s) { s.canDrag = false; });
  // Arms the row once more, so that the drag and its end start from a state reached by presses.
  store.send(F::LongPressEnded{}, [](F::State& s) { s.canDrag = true; });
  store.send(F::DraggedRow{});
  store.send(F::DragEnded{}, [](F::State& s) { s.canDrag = false; });
}

}  // namespace
