#pragma once

// In-window overlays: floating panels anchored to a control, and modal sheets. One host per
// top-level window (OverlayHost::of). While anything is presented the host filters the
// application's input:
// - a press outside the topmost panel that closes on outside clicks, in any of our windows,
//   closes it at once and is consumed (so a click on the anchor does not reopen it), unless the
//   panel lets it pass through or counts its anchor as inside;
// - Escape goes to the topmost presentation that takes it (a panel, then a sheet); accepting the
//   ShortcutOverride beats every window shortcut, so a window's Escape never fires under a panel;
// - Return reaches a sheet's default action unless a multi-line editor has focus;
// - window deactivation (which stands in for clicks in other applications, invisible here) closes
//   the panels that close on it.
// A sheet holds focus and suspends the shortcuts of its window outside it while it is up.
// Escape and deactivation act on the next turn. dismiss() is idempotent and onDismiss runs at
// most once per presentation, after any close.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Feature/Animation.hpp"

namespace Platform::UI {

enum class Placement { top, bottom, leading, trailing };
enum class DismissReason { outsideClick, escape, windowDeactivated, content, owner };

struct Anchor {
  QPointer<QWidget> control;
  Placement side = Placement::bottom;
  double gap = 8;
  bool follow = false;  // tooltips follow their anchor; selector panels stay where they opened
};

struct PanelOptions {
  Anchor anchor;
  bool takesFocus = true;  // selector panels; a tooltip: false, and transparent to input
  // With `takesFocus` false, the panel still takes the mouse: a suggestion list under a text
  // field, which keeps the focus (its rows take none on a click; Tab still reaches them).
  bool takesMouse = false;
  bool closesOnOutsideClick = true;
  // An outside press closes the panel and still reaches what it was pressed on.
  bool outsidePressPassesThrough = false;
  // Presses on the anchor control are not outside: the control handles them (a field keeps its
  // list, a toggle closes its own).
  bool anchorPressIsInside = false;
  bool closesOnEscape = true;
  bool closesOnDeactivate = true;
  std::function<void(DismissReason)> onDismiss;
  // The panel's frame from its size and the window's rectangle (window coordinates), used instead
  // of the anchor when the panel opens and again on every refit; the result is kept inside the
  // window. A card that sits beside a painted item, not beside a control, places itself.
  std::function<QRect(QSize size, const QRect& window)> place;
  // The panel fades in from transparent with this animation (it jumps under reduced motion).
  std::optional<Platform::Animation> appear;
};

struct SheetOptions {
  QSize minimumSize{0, 0};
  QColor backdrop = QColor(0, 0, 0, 60);  // the design system passes its own
  bool closesOnEscape = true;
  std::function<void()> defaultAction;  // Return
  std::function<void(DismissReason)> onDismiss;
};

namespace detail {
struct Presentation;
}

// Names one presentation; copies share it.
class PanelHandle {
 public:
  PanelHandle() = default;
  explicit PanelHandle(std::weak_ptr<detail::Presentation> p) : p_(std::move(p)) {}
  void dismiss(DismissReason reason = DismissReason::owner) const;
  bool isOpen() const;
  // Refits the panel to its content; the top-left corner stays.
  void contentChanged() const;
  QWidget* widget() const;

 private:
  std::weak_ptr<detail::Presentation> p_;
};
using SheetHandle = PanelHandle;

class OverlayHost final : public QObject {
  Q_OBJECT
 public:
  static OverlayHost& of(QWidget& anyWidgetInWindow);
  ~OverlayHost() override;

  PanelHandle present(std::unique_ptr<QWidget> content, PanelOptions options);
  SheetHandle presentSheet(std::unique_ptr<QWidget> content, SheetOptions options);

  // The open presentations, bottom first (tests).
  int openCount() const;

  // The panel's frame for its anchor and size, in window coordinates, clamped to the window.
  static QRect placement(const QRect& anchor, QSize size, const Anchor& a, const QRect& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class PanelHandle;
  explicit OverlayHost(QWidget& window);
  void close(const std::shared_ptr<detail::Presentation>& p, DismissReason reason);
  void refit(detail::Presentation& p);
  void updateFilter();
  std::shared_ptr<detail::Presentation> topmost(bool (*wants)(const detail::Presentation&)) const;

  QPointer<QWidget> window_;
  std::vector<std::shared_ptr<detail::Presentation>> stack_;
  bool filtering_ = false;
};

}  // namespace Platform::UI
