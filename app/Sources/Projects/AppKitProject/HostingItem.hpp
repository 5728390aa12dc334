#pragma once

// A board row that hosts a widget: a task row, the show/hide completed row, the empty state or a
// timeline entry. Hosted content is either owned (made for this configuration, deleted when the
// item hosts something else) or kept by the board (a task row whose widget and store live while
// the task is on the board), which goes back to the board's shelf when the item lets it go.
//
// A press on the content moved more than 3 points reports the start of a drag once
// (`onDragBegan`, with the pointer in window coordinates); the move that crosses goes to no content.

#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>

#include "platform/UI/ReusableView.hpp"

namespace Platform::UI {
class DragStartDetector;
}

namespace Vorna {

class HostingItem final : public Platform::UI::ReusableView {
  Q_OBJECT
 public:
  explicit HostingItem(QWidget& shelf);
  ~HostingItem() override;

  void host(std::unique_ptr<QWidget> owned);
  void hostKept(QWidget& kept);
  QWidget* content() const { return content_; }

  std::function<void(QPointF windowPos)> onDragBegan;

  void prepareForReuse() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void release();
  QPointer<QWidget> shelf_;
  QPointer<QWidget> content_;
  bool owned_ = false;
  Platform::UI::DragStartDetector* detector_ = nullptr;
};

}  // namespace Vorna
