/*
 * Drives a Slot through real layout passes and reads the outcome from the y position of a symbol
 * stacked below it, so a change in the slot's height shows up as a number. Page supplies children
 * of a known height. The transitions last one second of harness time, so advancing 500 ms lands in
 * the middle, where snapshots in the GhostLayer stand in for the widgets, and settling runs them
 * to the end.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/GhostLayer.hpp"
#include "platform/UI/Slot.hpp"

using namespace Platform::UI;
using namespace Platform::UI::Build;
using Platform::UI::Testing::harness;

namespace {

class Page final : public QWidget {
 public:
  explicit Page(int height) : height_(height) {}
  QSize sizeHint() const override { return {40, height_}; }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }

 private:
  int height_;
};

}  // namespace

TEST(Slot, KeepsItsChildWhileTheIdStaysAndSwapsItWithTransitionsWhenItChanges) {
  QWidget window;
  Slot<std::string> page(window);
  // Filled by into(below) while the box is built, so it is read after Box::make.
  SymbolLeaf* below = nullptr;
  auto* box = Box::make(&window, vstack({.spacing = 0, .alignment = Alignment::leading},
                                        page.item(), symbol("star", {.size = 10}).into(below)));
  box->setGeometry(0, 0, 40, 100);
  page.show(
      "a", [] { return std::make_unique<Page>(30); }, Transaction::none());
  harness().show(window, {40, 100});
  // A QPointer turns null when its widget is deleted, which is how the test later sees that the
  // leaving child is gone.
  QPointer<QWidget> a = page.currentWidget();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(below->frame().y(), 30);

  // The id decides, not the factory: this one would build a page 99 high, yet it is not run.
  page.show(
      "a", [] { return std::make_unique<Page>(99); }, Transaction::none());
  EXPECT_EQ(page.currentWidget(), a.data());  // the same id keeps its child: nothing rebuilt
  EXPECT_EQ(page.made(), 1);

  const Transaction fade{Platform::Animation::easeInOut(1)};
  page.show(
      "b", [] { return std::make_unique<Page>(50); }, fade);
  QPointer<QWidget> b = page.currentWidget();
  EXPECT_NE(b, a);
  EXPECT_FALSE(a->isVisible());  // no input reaches the leaving child
  harness().advance(std::chrono::milliseconds(500));
  EXPECT_EQ(GhostLayer::of(*page.widget()).count(), 2);  // one fades out, the other in
  // The height is on its way from 30 to 50. The bounds stop one short of each end, so the check
  // does not depend on the exact curve.
  EXPECT_GT(below->frame().y(), 31);                     // the sibling glides to the new size
  EXPECT_LT(below->frame().y(), 49);
  harness().settle();
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(below->frame().y(), 50);
  EXPECT_EQ(page.current<Page>(), b.data());
}

TEST(Slot, AnEmptySlotTakesNoSpaceAndItsChildLeavesAsASnapshot) {
  QWidget window;
  Slot<bool> empty(window);
  SymbolLeaf* below = nullptr;
  auto* box = Box::make(&window, vstack({.spacing = 8, .alignment = Alignment::leading},
                                        empty.item(), symbol("star", {.size = 10}).into(below)));
  box->setGeometry(0, 0, 40, 100);
  harness().show(window, {40, 100});
  EXPECT_EQ(below->frame().y(), 0);  // no space and no spacing while empty

  const Transaction fade{Platform::Animation::easeInOut(1)};
  empty.show(
      true, [] { return std::make_unique<Page>(30); }, fade);
  harness().advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(empty.widget()->isVisible());  // comes in as a snapshot
  harness().settle();
  EXPECT_TRUE(empty.widget()->isVisible());
  // 30 for the page plus the spacing of 8, which counts again now that the slot has a child.
  EXPECT_EQ(below->frame().y(), 38);

  QPointer<QWidget> child = empty.currentWidget();
  empty.show(
      false, [] { return std::make_unique<Page>(30); }, fade);
  EXPECT_FALSE(empty.widget()->isVisible());
  EXPECT_EQ(empty.currentWidget(), nullptr);
  harness().advance(std::chrono::milliseconds(500));
  // The slot's own widget is hidden by now, so the leaving snapshot is looked up through the box.
  EXPECT_EQ(GhostLayer::of(*box).count(), 1);
  harness().settle();
  EXPECT_EQ(below->frame().y(), 0);
  EXPECT_TRUE(child.isNull());
  // Still 1: the factory passed along with false was not run.
  EXPECT_EQ(empty.made(), 1);

  // Back before the old child has gone: the new one is shown alone.
  empty.show(
      true, [] { return std::make_unique<Page>(20); }, fade);
  empty.show(
      false, [] { return nullptr; }, fade);
  empty.show(
      true, [] { return std::make_unique<Page>(20); }, fade);
  harness().settle();
  EXPECT_EQ(empty.widget()->findChildren<Page*>().size(), 1u);
  // 20 for the new page plus the spacing of 8; a leftover child would not fit this sum.
  EXPECT_EQ(below->frame().y(), 28);
}
