/*
 * Checks that elements painted by a single widget appear as accessible children although no
 * widgets exist for them. A provider callback returns the elements with label, role, value,
 * rectangle and actions, and the tests read them back through the window's accessible tree.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Accessibility.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

TEST(PaintedElements, AProviderListsItsElementsAsChildrenReadAfreshEachTime) {
  QWidget window;
  auto* strip = new QWidget(&window);
  strip->setGeometry(10, 20, 300, 40);
  int selected = 0;
  QString title = "Offsite";
  Accessibility::set(*strip, {.label = QStringLiteral("All-day events")});
  // The callback captures the title and the counter by reference. That is how a later change of
  // title shows up without registering the provider again.
  Accessibility::setElementProvider(*strip, [&] {
    return std::vector<PaintedElement>{
        {.label = title, .role = QAccessible::Button, .value = "Mon – Tue", .rect = QRectF(2, 4, 216, 20),
         .actions = {{"Select", [&] { ++selected; }}}},
        {.label = "Holiday", .role = QAccessible::Button, .value = {}, .rect = QRectF(222, 4, 76, 20), .actions = {}}};
  });
  harness().show(window, {400, 100});

  const auto element = Testing::accessibleElement(window, "Offsite");
  EXPECT_EQ(element.role, QAccessible::Button);
  EXPECT_EQ(element.value, "Mon – Tue");
  // Providers give rectangles in the widget's own coordinates, while accessibility reports them on
  // the screen. The strip sits at (10, 20), so this element starts at (12, 24) in the window.
  EXPECT_EQ(element.rect, QRect(strip->mapToGlobal(QPoint(2, 4)), QSize(216, 20)));
  EXPECT_EQ(element.actions, QStringList{"Select"});
  Testing::performAccessibleAction(window, "Offsite", "Select");
  EXPECT_EQ(selected, 1);

  QStringList names;
  for (const auto& node : Testing::accessibleTree(window)) names << node.name;
  EXPECT_TRUE(names.contains("All-day events"));
  EXPECT_TRUE(names.contains("Holiday"));

  title = "Retreat";
  // Found under its new name with no notification sent, so the list was not cached from the
  // earlier reads.
  EXPECT_EQ(Testing::accessibleElement(window, "Retreat").value, "Mon – Tue");
  EXPECT_EQ(Accessibility::paintedElements(*strip).size(), 2U);
}
