#pragma once

// A widget laid over a sibling: it becomes a child of the sibling's parent, which owns it from
// then on, and keeps to the sibling's frame and above it whenever the sibling moves or resizes.
// It only paints: clicks and wheel turns reach the sibling beneath. A scroll view's edge fades
// are laid this way over the view, beside it rather than inside its viewport.
//
//   fade_ = &UI::SiblingOverlay::lay(*scroll_, std::make_unique<Fade>(props));

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <type_traits>
#include <utility>

namespace Platform::UI {

class SiblingOverlay final : public QObject {
  Q_OBJECT
 public:
  // Hands `overlay` to `sibling`'s parent and keeps it over `sibling`; throws std::invalid_argument
  // when `sibling` has no parent to own it (the overlay is then destroyed).
  template <class W>
    requires std::is_base_of_v<QWidget, W>
  static W& lay(QWidget& sibling, std::unique_ptr<W> overlay) {
    W& laid = *overlay;
    place(sibling, std::unique_ptr<QWidget>(std::move(overlay)));
    return laid;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SiblingOverlay(QWidget& sibling, QWidget& overlay);
  static void place(QWidget& sibling, std::unique_ptr<QWidget> overlay);
  void follow();

  QPointer<QWidget> sibling_;
  QWidget& overlay_;  // this follower's parent: it goes with the overlay
};

}  // namespace Platform::UI
