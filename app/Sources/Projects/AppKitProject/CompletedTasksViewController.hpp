#pragma once

// A fixed list of tasks in titled groups: a header per group, then one task row per task (its
// project shown, no background, no completion delay). No dragging, no empty state: an empty list
// is an empty scrolling area. Whoever owns it sets `sections`; rows are kept by task id, so a
// row's store survives a new value of the list.
//
// A row is as tall as its content needs, but never below 44 points times the text scale read when
// the list was made.

#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "app/Sources/Projects/AppKitProject/CompletedTasksSectionModel.hpp"
#include "app/Sources/Tasks/TaskFeature.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna {

class SectionHeaderView;
class TaskView;

class CompletedTasksViewController final : public QWidget {
  Q_OBJECT
 public:
  static constexpr double baseCellHeight = 44;
  static constexpr double lineSpacing = 4;
  static constexpr double sectionInset = ZelCore::SpacingManager::defaultPadding;
  static constexpr double headerPadding = ZelCore::SpacingManager::defaultPadding;

  explicit CompletedTasksViewController(QWidget* parent = nullptr);
  ~CompletedTasksViewController() override;

  void setSections(std::vector<CompletedTasksSectionModel> sections);
  const std::vector<CompletedTasksSectionModel>& sections() const { return sections_; }

  // The height a self-sizing row takes: its content's height rounded up, never below the proposed
  // height, and at least 1.
  static double selfSizingHeight(double fitting, double proposed);
  double estimatedRowHeight() const { return estimatedRowHeight_; }

  // What is laid out (content coordinates of the scrolled area).
  std::vector<QRectF> headerFrames() const;
  std::vector<QRectF> rowFrames() const;
  TaskView* rowOf(const std::string& taskID) const;
  Platform::UI::ScrollView& scrollView() const { return *scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Row {
    QPointer<TaskView> view;
    Platform::Store<TaskFeature> store;
  };
  void layoutContent();

  std::vector<CompletedTasksSectionModel> sections_;
  double estimatedRowHeight_ = baseCellHeight;
  QPointer<Platform::UI::ScrollView> scroll_;
  QPointer<QWidget> content_;
  QWidget* shelf_ = nullptr;
  std::vector<QPointer<SectionHeaderView>> headers_;
  std::map<std::string, Row> rows_;
};

}  // namespace Vorna
