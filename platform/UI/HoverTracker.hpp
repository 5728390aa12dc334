#pragma once

// Calls back when the pointer enters or leaves a widget, inside the hover's animation, so that
// everything the hover changes moves together. Qt sends no Leave when content moves away under a
// still pointer: call recheck() once such a move settles.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/Feature/Animation.hpp"

namespace Platform::UI {

class HoverTracker final : public QObject {
  Q_OBJECT
 public:
  HoverTracker(QWidget& widget, std::function<void(bool)> changed,
               std::optional<Platform::Animation> animation = std::nullopt);
  bool hovered() const { return hovered_; }
  // Re-tests the pointer position (after content moved under a still pointer).
  void recheck();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void set(bool on);
  QPointer<QWidget> widget_;
  std::function<void(bool)> changed_;
  std::optional<Platform::Animation> animation_;
  bool hovered_ = false;
};

}  // namespace Platform::UI
