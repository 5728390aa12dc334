#pragma once

// The planner's month page: hosts the month grid for its coordinator. Made once per page, it makes
// the grid, links the two (each holds the other weakly) and asks for the current month's events at
// once. It keeps the grid on the system's time zone and locale.

#include <QWidget>

#include <memory>

namespace Vorna {

class MonthCoordinator;
class MonthViewController;

class MacPlannerMonthView : public QWidget {
  Q_OBJECT
 public:
  explicit MacPlannerMonthView(std::shared_ptr<MonthCoordinator> coordinator, QWidget* parent = nullptr);
  ~MacPlannerMonthView() override;

  MonthViewController& controller() const { return *controller_; }
  const std::shared_ptr<MonthCoordinator>& coordinator() const { return coordinator_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Hands the grid the system's zone and locale when either changed.
  void followSystem();

  std::shared_ptr<MonthCoordinator> coordinator_;
  MonthViewController* controller_ = nullptr;
};

}  // namespace Vorna
