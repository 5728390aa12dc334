#pragma once

#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class TaskCompletionChartCardView;
class TotalCompletedTasksCardView;

// The statistics page: the all-time number of completed tasks and the completion chart, both
// following "allTasks" live (one pass over the tasks at each change).
class StatsPageView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {};
  explicit StatsPageView(Props props = {}, QWidget* parent = nullptr);
  ~StatsPageView() override;
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}

  TotalCompletedTasksCardView* totalCard() const { return total_; }
  TaskCompletionChartCardView* chartCard() const { return chart_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const Platform::UI::Transaction& tx);

  Platform::Dependency<AppTrackerKey> appTracker_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks_;
  TotalCompletedTasksCardView* total_ = nullptr;
  TaskCompletionChartCardView* chart_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
