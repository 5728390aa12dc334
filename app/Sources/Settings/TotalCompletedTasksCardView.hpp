#pragma once

#include "app/Sources/DesignSystem/ControlWidget.hpp"

class QLabel;

namespace Vorna {

// The all-time number of completed tasks, with "Completed Tasks" and "All Time" under it.
class TotalCompletedTasksCardView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double cardPadding = 20, lineSpacing = 4;
  struct Props {
    int totalCompletedTasks = 0;
  };
  explicit TotalCompletedTasksCardView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QLabel* numberLabel() const { return number_; }

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* number_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* allTime_ = nullptr;
};

}  // namespace Vorna
