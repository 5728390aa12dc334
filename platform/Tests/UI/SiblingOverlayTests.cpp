#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/SiblingOverlay.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

class Counted final : public QWidget {
 public:
  explicit Counted(bool& destroyed) : destroyed_(destroyed) {}
  ~Counted() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

bool onTop(const QWidget& widget) { return widget.parentWidget()->children().constLast() == &widget; }

TEST(SiblingOverlay, KeepsToItsSiblingsFrameAboveItAndLetsClicksThrough) {
  QWidget window;
  auto* sibling = new QWidget(&window);
  sibling->setGeometry(10, 20, 100, 50);
  auto& overlay = SiblingOverlay::lay(*sibling, std::make_unique<QWidget>());
  EXPECT_EQ(overlay.parentWidget(), &window);
  EXPECT_EQ(overlay.geometry(), sibling->geometry());
  EXPECT_TRUE(onTop(overlay));
  harness().show(window, {300, 200});
  EXPECT_TRUE(overlay.isVisible());

  // A widget added later comes above it until the sibling moves or resizes again.
  auto* later = new QWidget(&window);
  later->setGeometry(0, 0, 5, 5);
  later->show();
  for (const QRect frame : {QRect(30, 40, 100, 50), QRect(30, 40, 160, 90)}) {
    SCOPED_TRACE(frame.width());
    sibling->setGeometry(frame);
    EXPECT_EQ(overlay.geometry(), frame);
    EXPECT_TRUE(onTop(overlay));
  }
  // Presses over the overlay reach the sibling beneath.
  EXPECT_EQ(window.childAt(QPoint(60, 60)), sibling);
}

TEST(SiblingOverlay, IsOwnedByTheParentAndNeedsOne) {
  bool destroyed = false;
  QPointer<QWidget> overlay;
  {
    QWidget window;
    auto* sibling = new QWidget(&window);
    overlay = &SiblingOverlay::lay(*sibling, std::make_unique<Counted>(destroyed));
    harness().show(window, {100, 100});
    // The overlay may go first: the sibling then moves without it.
    QWidget* second = &SiblingOverlay::lay(*sibling, std::make_unique<QWidget>());
    delete second;
    sibling->resize(40, 40);
    EXPECT_EQ(overlay->size(), QSize(40, 40));
  }
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(overlay.isNull());

  // A sibling without a parent has nobody to own the overlay: it is refused and destroyed.
  destroyed = false;
  QWidget alone;
  EXPECT_THROW(SiblingOverlay::lay(alone, std::make_unique<Counted>(destroyed)), std::invalid_argument);
  EXPECT_TRUE(destroyed);
}

}  // namespace
