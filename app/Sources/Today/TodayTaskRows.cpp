/*
 * Builds lists of draggable task rows and refreshes them. make sets the list's layout and how a
 * new row is created, and apply hands the list the current tasks and updates rows whose task
 * differs. Both take their props from rowProps, which creates a new store on every call.
 */
#include "app/Sources/Today/TodayTaskRows.hpp"

#include "app/Sources/Tasks/TaskFeature.hpp"
#include "platform/UI/Transaction.hpp"

namespace Vorna {

namespace {

DraggableTaskView::Props rowProps(const ZelCore::TaskDo& task, bool showProjectTitle) {
  return DraggableTaskView::Props{.detectsDrop = false,
                                  .allowsTaskInteraction = true,
                                  .showBackground = false,
                                  .showsDragHandle = false,
                                  .showProjectTitle = showProjectTitle,
                                  .store = Platform::makeStore<TaskFeature>(TaskFeature::State(true, task)),
                                  .isMock = false};
}

}  // namespace

std::unique_ptr<TodayTaskRows::List> TodayTaskRows::make(bool showProjectTitle, double horizontalInset) {
  auto list = std::make_unique<List>(Platform::UI::ListBase::Options{
      .spacing = 0,
      .rowPadding = Platform::UI::Insets::of(Platform::UI::Edges::horizontal, horizontalInset),
      .lazy = true,
      .estimatedExtent = 36});
  list->makeRow = [showProjectTitle](const ZelCore::TaskDo& task) {
    return new DraggableTaskView(rowProps(task, showProjectTitle));  // owned by the list
  };
  return list;
}

void TodayTaskRows::apply(List& list, const ListedTasks& tasks, bool showProjectTitle,
                          const Platform::UI::Transaction& tx) {
  const std::vector<ZelCore::TaskDo> items = tasks.elements();
  list.apply(items, tx, [showProjectTitle, &tx](DraggableTaskView& row, const ZelCore::TaskDo& task) {
    // The comparison is with the task in the row's own store, so a row that already holds the
    // listed value is left alone. Setting props here regardless would replace its store and the
    // state in it.
    if (row.props().store.state().task == task) return;
    row.setProps(rowProps(task, showProjectTitle), tx);
  });
}

}  // namespace Vorna
