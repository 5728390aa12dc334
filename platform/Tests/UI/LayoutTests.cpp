/*
 * Checks how StackLayout divides space among its children by comparing widget frames with
 * hand-computed rectangles. The first five tests build a host widget with a stack, add leaves of
 * known ideal size, lay them out once at a given size and read the geometry back. Since that
 * geometry is set directly, no event loop has to run for it. The last test uses a shown window and
 * the harness's clock instead, because it looks at frames halfway through an animation.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/StackLayout.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

// A leaf with a given ideal size that grows only when asked to.
class Leaf final : public QWidget {
 public:
  Leaf(QSize ideal, bool expands = false) : ideal_(ideal) {
    setSizePolicy(expands ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(0, 0);
  }
  QSize sizeHint() const override { return ideal_; }
  // A zero minimum lets the stack shrink a leaf below its ideal size, as the deficit test needs
  // when 100 becomes 50.
  QSize minimumSizeHint() const override { return {0, 0}; }

 private:
  QSize ideal_;
};

struct Placed {
  // Declared before the stack because members are built in this order and the stack's constructor
  // takes the host's address.
  QWidget host;
  StackLayout* stack;
  std::vector<Leaf*> leaves;
  Placed(StackLayout::Kind kind, StackLayout::Options o) : stack(new StackLayout(kind, o, &host)) {}
  Leaf* add(QSize ideal, ItemOptions options = {}, bool expands = false) {
    auto* leaf = new Leaf(ideal, expands);
    stack->add(leaf, options);
    leaves.push_back(leaf);
    return leaf;
  }
  void layOut(QSize size) {
    host.resize(size);
    stack->setGeometry(QRect(QPoint(0, 0), size));
  }
};

}  // namespace

TEST(StackLayout, SurplusGoesInEqualSharesToWhatCanGrowCappedAtItsMaximum) {
  Placed p(StackLayout::Kind::horizontal, {.spacing = 10, .alignment = Alignment::center});
  auto* fixed = p.add({20, 10});
  auto* capped = p.add({20, 10}, {.maxWidth = 40});
  p.stack->addSpacer();
  // The ideal width is 70, so 130 is left over. Equal shares would be 65 for the capped leaf and
  // 65 for the spacer, but the leaf can take just 20 more, so the spacer gets the other 110 and
  // ends 120 wide.
  p.layOut({200, 30});
  EXPECT_EQ(fixed->geometry(), QRect(0, 10, 20, 10));     // ideal width; centred across
  EXPECT_EQ(capped->geometry(), QRect(30, 10, 40, 10));   // grew to its cap; the spacer took the rest
  EXPECT_EQ(p.stack->sizeHint(), QSize(20 + 10 + 20 + 10 + 10, 10));  // a spacer's minimum is the spacing
}

TEST(StackLayout, DeficitIsTakenFromTheLowestPriorityFirst) {
  Placed p(StackLayout::Kind::horizontal, {.spacing = 0, .alignment = Alignment::leading});
  auto* low = p.add({100, 10});
  auto* high = p.add({100, 10}, {.priority = 1});
  // Ideals add up to 200 in a width of 150. The missing 50 comes wholly from the leaf with the
  // default priority.
  p.layOut({150, 10});
  EXPECT_EQ(low->width(), 50);
  EXPECT_EQ(high->width(), 100);
}

TEST(StackLayout, HiddenItemsTakeNoSpaceAndNoSpacing) {
  Placed p(StackLayout::Kind::vertical, {.spacing = 8, .alignment = Alignment::leading});
  auto* a = p.add({10, 10});
  auto* hidden = p.add({10, 10});
  auto* c = p.add({10, 10});
  hidden->setVisible(false);
  p.host.show();
  p.layOut({50, 100});
  EXPECT_EQ(a->geometry().top(), 0);
  // 10 for the first leaf plus a single gap of 8. A gap kept for the hidden leaf would give 26.
  EXPECT_EQ(c->geometry().top(), 18);
  EXPECT_EQ(p.stack->sizeHint(), QSize(10, 28));
}

TEST(StackLayout, PaddingFixedFramesAndFillAreAppliedPerItem) {
  Placed p(StackLayout::Kind::vertical, {.spacing = 0, .alignment = Alignment::leading});
  auto* padded = p.add({10, 10}, {.padding = Insets::of(Edges::horizontal, 5) + Insets::of(Edges::top, 3)});
  auto* framed = p.add({10, 10}, {.width = 30, .height = 20});  // aligned inside, not stretched
  auto* filling = p.add({10, 10}, {.maxWidth = infinity});
  p.layOut({100, 100});
  EXPECT_EQ(padded->geometry(), QRect(5, 3, 10, 10));
  // The padded item above occupies 3 + 10 = 13. The 30 by 20 frame starts there, and the leaf is
  // centred in it: x = (30 - 10) / 2 and y = 13 + (20 - 10) / 2.
  EXPECT_EQ(framed->geometry(), QRect(10, 18, 10, 10));
  EXPECT_EQ(filling->geometry(), QRect(0, 33, 100, 10));
}

TEST(StackLayout, OverlayStackAlignsEachChildOnItsOwn) {
  Placed p(StackLayout::Kind::overlay, {.spacing = 0, .alignment = Alignment::center});
  auto* centred = p.add({10, 10});
  auto* corner = p.add({20, 20}, {.alignment = Alignment::trailing, .verticalAlignment = Alignment::leading});
  auto* back = p.add({0, 0}, {.alignment = Alignment::fill});
  p.layOut({100, 50});
  EXPECT_EQ(centred->geometry(), QRect(45, 20, 10, 10));
  EXPECT_EQ(corner->geometry(), QRect(80, 0, 20, 20));
  EXPECT_EQ(back->geometry(), QRect(0, 0, 100, 50));
}

TEST(StackLayout, FramesGlideUnderAnAnimatingTransaction) {
  QWidget window;
  auto* stack = new StackLayout(StackLayout::Kind::vertical, {.spacing = 0, .alignment = Alignment::leading}, &window);
  auto* top = new Leaf({10, 40});
  auto* below = new Leaf({10, 10});
  stack->add(top);
  stack->add(below);
  harness().show(window, {50, 100});
  ASSERT_EQ(below->y(), 40);
  {
    const TransactionScope scope{Transaction{Platform::Animation::easeInOut(1)}};
    top->setVisible(false);
    // Run inside the scope so that the new frames are set while the animating transaction is in
    // force.
    stack->activate();
  }
  harness().advance(std::chrono::milliseconds(500));
  // Halfway through the one-second ease from 40 to 0 the leaf should be near 20; the wide bounds
  // avoid depending on the exact curve.
  EXPECT_GT(below->y(), 5);
  EXPECT_LT(below->y(), 35);
  harness().settle();
  EXPECT_EQ(below->y(), 0);
}
