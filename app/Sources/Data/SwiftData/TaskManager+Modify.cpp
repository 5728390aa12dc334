#include <algorithm>

#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseServices.hpp"
#include "app/Sources/Data/SwiftData/FieldMoments.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

using ZelCore::TaskDo;

Platform::Async<std::optional<TaskDo>> TaskDatabase::modifyTask(std::string id, TaskChange change,
                                                                Platform::Date moment) const {
  const auto moments = Platform::Dependency<FieldMomentsKey>{}();
  // Read, change and write in one turn of the store actor: no other save can come in between, so
  // a field this change does not name keeps whatever the last save stored.
  auto writing = TaskDatabaseServices::store()->run(
      [&id, &change, moment, &moments](Platform::ModelContext& context) -> std::optional<TaskDo> {
        auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == id));
        if (records.empty()) return std::nullopt;
        auto& record = records.front();
        TaskDo task = record.toTaskDo();
        for (const auto field : change.fields()) {
          if (moments->admit("task", id, static_cast<int>(field), moment)) change.applyField(field, task);
        }
        change.applyAttachments(task);
        // Always newer than what is stored, so the copy published now is never taken for a stale one.
        const Platform::Date after = task.updatedAt ? task.updatedAt->addingTimeInterval(0.001) : moment;
        task.updatedAt = std::max(moment, after);
        record.update(task);
        // Changed here until the cloud takes this copy (the task client clears the mark then).
        record.hadChanges = true;
        context.change(record);
        context.save();
        return task;
      });
  auto written = co_await std::move(writing);
  if (!written) co_return std::nullopt;
  auto publishing = publishTaskUpdate(*written);
  co_await std::move(publishing);
  co_return written;
}

}  // namespace Vorna
