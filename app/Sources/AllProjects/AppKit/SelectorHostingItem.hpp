#pragma once

// A cell of the all-projects board: it shows one content view (a project card, the drop
// placeholder or the empty-state message) filling it, reports a press moved more than 3 points as
// the start of a drag, and Return or Space while its content has the focus as an activation.

#include <QPointF>

#include <functional>
#include <memory>

#include "platform/UI/ReusableView.hpp"

namespace Vorna {

class SelectorHostingItem final : public Platform::UI::ReusableView {
  Q_OBJECT
 public:
  static constexpr const char* reuseID = "SelectorHostingItem";
  static constexpr double dragThreshold = 3;

  SelectorHostingItem();
  ~SelectorHostingItem() override;

  // Replaces the shown content; the item owns it.
  void host(std::unique_ptr<QWidget> content);
  QWidget* content() const { return content_.get(); }
  template <class W>
  W* contentAs() const {
    return qobject_cast<W*>(content_.get());
  }

  void prepareForReuse() override;

  std::function<void(QPointF windowPos)> onDragBegan;
  std::function<void()> onActivate;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<QWidget> content_;  // a child of the item
};

}  // namespace Vorna
