#pragma once

// The Today page, the whole of the main column: the task pane, the resize bar and the planner
// pane, split by the stored share "taskListsWidth". It turns drags and clicks on the bar, clicks
// on the task pane and changes of its own width into the Today store's actions. The planner pane
// is the view the planner mounts (TodayPlannerPane.hpp); until one is mounted the task pane takes
// the whole width and the stored share is left as the user set it.

#include <QWidget>

#include <memory>
#include <optional>

#include "app/Sources/Today/TodayFeature.hpp"
#include "app/Sources/Today/TodayLayout.hpp"
#include "platform/Feature/Store.hpp"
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
  QWidget* planner() const { return planner_.get(); }
  ResizeBar& bar() const { return *bar_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void relayout();

  Store store_;
  TodayLayout layout_;
  std::unique_ptr<MacTodayTaskPaneView> pane_;
  std::unique_ptr<QWidget> planner_;
  std::unique_ptr<ResizeBar> bar_;
  bool shown_ = false;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
