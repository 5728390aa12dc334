#pragma once

// The task rows of a Today group or of the Deadlines card: draggable rows that take no drops, each
// on a store of its own made from the task as listed. A row whose task changed gets a new store
// from the new value; an unchanged one keeps its store (and a completion it is waiting on).

#include <memory>

#include "app/Sources/DayTasks/ListedTasks.hpp"
#include "app/Sources/Tasks/DraggableTaskView.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/UI/KeyedList.hpp"

namespace Vorna {

class TodayTaskRows {
 public:
  using List = Platform::UI::KeyedList<ZelCore::TaskDo, DraggableTaskView>;

  // A lazy list of rows showing (or not) each task's project chip.
  static std::unique_ptr<List> make(bool showProjectTitle, double horizontalInset);
  static void apply(List& list, const ListedTasks& tasks, bool showProjectTitle, const Platform::UI::Transaction& tx);
};

}  // namespace Vorna
