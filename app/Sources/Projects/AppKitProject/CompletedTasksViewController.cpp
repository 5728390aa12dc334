/*
 * Shows titled sections of completed tasks as a scrolling column of headers and self-sizing rows,
 * positioned by hand. New sections are first reconciled with the existing widgets: rows are
 * matched by task id, headers by position. A layout pass then stacks everything from the top and
 * sizes the scrolled content to fit. The same pass runs on each resize, because row heights depend
 * on the width. It looks up a row for each listed task, so the sections and the row map must stay
 * in step.
 */
#include "app/Sources/Projects/AppKitProject/CompletedTasksViewController.hpp"

#include <algorithm>
#include <memory>
#include <cmath>
#include <unordered_set>

#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "app/Sources/Projects/AppKitProject/SectionHeaderView.hpp"
#include "app/Sources/Tasks/TaskView.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna {

namespace UI = Platform::UI;

CompletedTasksViewController::CompletedTasksViewController(QWidget* parent) : QWidget(parent) {
  // The font factor is read once here, so this minimum row height stays fixed for the life of the
  // list.
  estimatedRowHeight_ = baseCellHeight * Platform::Shared(ZelCore::fontFactor).value();
  shelf_ = new QWidget(this);
  shelf_->hide();
  scroll_ = new UI::ScrollView({.axis = UI::Axis::vertical, .showsIndicators = true, .indicator = ZelScrollBar::look()}, this);
  auto content = std::make_unique<QWidget>();
  // The raw pointer is taken before ownership moves to the scroll view; rows and headers are
  // parented to it later.
  content_ = content.get();
  scroll_->setContent(std::move(content));
}

CompletedTasksViewController::~CompletedTasksViewController() = default;

double CompletedTasksViewController::selfSizingHeight(double fitting, double proposed) {
  // The proposed height acts as a floor: a fitting height of 40.2 against 36 gives 41, while 20
  // gives 36.
  return std::max(std::ceil(fitting), std::max(1.0, proposed));
}

void CompletedTasksViewController::setSections(std::vector<CompletedTasksSectionModel> sections) {
  sections_ = std::move(sections);
  // Ids are gathered across all sections, so a task that moves to another section keeps its view
  // and store. One id has one row, so ids should be unique across the whole list.
  std::unordered_set<std::string> ids;
  for (const auto& s : sections_) {
    for (const auto& t : s.items) ids.insert(t.id);
  }
  std::erase_if(rows_, [&](auto& entry) {
    if (ids.contains(entry.first)) return false;
    // The view is deleted while its map entry, and with it the entry's store, still exists.
    delete entry.second.view;
    return true;
  });
  for (const auto& s : sections_) {
    for (const auto& t : s.items) {
      auto found = rows_.find(t.id);
      if (found == rows_.end()) {
        auto store = Platform::makeStore<TaskFeature>(TaskFeature::State(false, t, std::nullopt));
        auto* view = new TaskView({.showBackground = false, .showProjectTitle = true, .store = store, .isMock = false}, content_);
        rows_.emplace(t.id, Row{view, store});
      } else if (found->second.store.state().task != t) {
        // Only the task is replaced in the store, so the row's view and the rest of its state
        // survive an edit.
        found->second.store.send(TaskFeature::Binding::set<&TaskFeature::State::task>(t));
      }
    }
  }
  while (headers_.size() > sections_.size()) {
    delete headers_.back().data();
    headers_.pop_back();
  }
  while (headers_.size() < sections_.size()) headers_.push_back(new SectionHeaderView(*shelf_));
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    // Changing a widget's parent hides it in Qt, which is why a header coming off the hidden shelf
    // needs the show call below.
    headers_[i]->setParent(content_);
    headers_[i]->configure(std::nullopt, sections_[i].title, headerPadding);
    headers_[i]->show();
  }
  layoutContent();
}

void CompletedTasksViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The scroll view has to be resized first, since the layout reads its viewport's width.
  scroll_->setGeometry(rect());
  layoutContent();
}

void CompletedTasksViewController::layoutContent() {
  const double width = std::max(static_cast<double>(scroll_->viewport()->width()), 1.0);
  const double rowWidth = std::max(width - 2 * sectionInset, 0.0);
  // The running offset stays fractional and only each final frame is rounded, so rounding errors
  // do not add up down the list.
  double y = 0;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    headers_[i]->setGeometry(QRectF(0, y, width, SectionHeaderView::preferredHeight()).toRect());
    y += SectionHeaderView::preferredHeight() + sectionInset;
    bool first = true;
    for (const auto& t : sections_[i].items) {
      auto* view = rows_.at(t.id).view.data();
      // Skipping before the spacing is added means a row whose view is gone leaves no gap.
      if (view == nullptr) continue;
      if (!first) y += lineSpacing;
      first = false;
      const int fitting = view->heightForWidth(static_cast<int>(rowWidth));
      // A widget without a height for its width reports -1, and its size hint is used instead.
      const double h = selfSizingHeight(fitting > 0 ? fitting : view->sizeHint().height(), estimatedRowHeight_);
      view->setGeometry(QRectF(sectionInset, y, rowWidth, h).toRect());
      view->show();
      y += h;
    }
    y += sectionInset;
  }
  content_->resize(static_cast<int>(width), static_cast<int>(std::ceil(y)));
}

// Frames are in the content widget's coordinates, so scrolling does not change them.
std::vector<QRectF> CompletedTasksViewController::headerFrames() const {
  std::vector<QRectF> out;
  for (const auto& h : headers_) out.emplace_back(h->geometry());
  return out;
}

std::vector<QRectF> CompletedTasksViewController::rowFrames() const {
  std::vector<QRectF> out;
  for (const auto& s : sections_) {
    // Walking the sections rather than the map gives the frames in display order.
    for (const auto& t : s.items) {
      if (auto* v = rows_.at(t.id).view.data()) out.emplace_back(v->geometry());
    }
  }
  return out;
}

// Gives null for an unknown id. The list keeps ownership, and the view is deleted once its task
// leaves the sections.
TaskView* CompletedTasksViewController::rowOf(const std::string& taskID) const {
  const auto found = rows_.find(taskID);
  return found == rows_.end() ? nullptr : found->second.view.data();
}

}  // namespace Vorna
