#pragma once

// The Today page, the whole of the main column: the task pane, the resize bar and the planner
// pane, split by the stored share "taskListsWidth". It turns drags and clicks on the bar, clicks
// on the task pane and changes of its own width into the Today store's actions. The planner pane
// is the view the planner mounts (TodayPlannerPane.hpp), made when the pane comes in and destroyed
// when it leaves, so a pane shown again starts afresh; a resize never remakes it. Without a mounted
// planner the task pane takes the whole width and the stored share is left as the user set it.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/Sources/Today/TodayFeature.hpp"
#include "app/Sources/Today/TodayLayout.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class MacTodayTaskPaneView;
class ResizeBar;

class TodayView final : public QWidget {
  Q_OBJECT
 public:
  using Store = Platform::StoreOf<TodayFeature::State, TodayFeature::Action>;
  explicit TodayView(Store store, QWidget* parent = nullptr);
  ~TodayView() override;

  const TodayLayout& layoutNow() const { return layout_; }
  MacTodayTaskPaneView* pane() const { return pane_.get(); }
  // The planner page while its pane is shown (none while hidden or not mounted).
  QWidget* planner() const { return planner_.currentWidget(); }
  // Planner pages made so far.
  int plannersMade() const { return planner_.made(); }
  ResizeBar& bar() const { return *bar_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void relayout(const Platform::UI::Transaction& tx);
  void place();

  Store store_;
  TodayLayout layout_;
  std::unique_ptr<MacTodayTaskPaneView> pane_;
  // The planner's maker; empty while no planner is mounted.
  std::function<std::unique_ptr<QWidget>()> makePlanner_;
  // The planner pane's place (the slot inside it moves the page in and out, clipped to it).
  std::unique_ptr<QWidget> plannerFrame_;
  Platform::UI::Slot<bool> planner_;
  std::unique_ptr<ResizeBar> bar_;
  // The task pane's width as shown: it glides to the layout's under the store's transaction.
  Platform::UI::Animated<double> leftWidth_{this, 0};
  bool shown_ = false;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
