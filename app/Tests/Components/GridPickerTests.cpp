/*
 * Drives the colour and icon grids as shown widgets with simulated pointer and key input. The two
 * larger tests lay a picker out in a window, let it settle, walk a table of selected and hovered
 * combinations, and then check what clicks report through the callback. The colour picker takes
 * its selection from its props, so a click reports a choice without moving the ring.
 */
#include <gmock/gmock.h>

#include "app/Sources/Components/ColorPicker.hpp"
#include "app/Sources/Components/IconPicker.hpp"
#include "app/Sources/Components/ListColorButton.hpp"
#include "app/Sources/Components/ListIconButton.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/PickerTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "platform/UI/KeyedGrid.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::harness;
using Vorna::Testing::press;
namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;

TEST(ColorPicker, TheRingFollowsTheExactSelectionAndThePointer) {
  QWidget window;
  std::vector<std::string> picked;
  // Seven entries in three columns make rows of 3, 3 and 1, hence the three rows expected below.
  // The entries differ in case, length and leading "#" because each is used as a key exactly as
  // written.
  auto* picker = new ColorPicker({.availableColors = {"FE3131", "#3E95FF", "fe7100", "80FF0000", "ABC", "123456", "000"},
                                  .selectedColor = "FE7100",
                                  .columns = 3,
                                  .onSelectedColor = [&](const std::string& c) { picked.push_back(c); }},
                                 &window);
  picker->setGeometry(QRect(QPoint(40, 40), picker->sizeHint()));  // away from the resting pointer
  harness().show(window, {200, 200});  // away from where the pointer rests
  harness().settle();
  EXPECT_EQ(picker->grid().rows(), 3);
  // Exact text: "fe7100" is not "FE7100", so nothing carries the full ring.
  for (const auto& c : picker->grid().keys()) EXPECT_EQ(picker->swatch(c)->ringOpacity(), 0.0) << c;

  // The props are one aggregate, so a field left out here would take its default. The list,
  // columns and callback are therefore given again, although only the selection changes.
  picker->setProps({.availableColors = {"FE3131", "#3E95FF", "fe7100", "80FF0000", "ABC", "123456", "000"},
                    .selectedColor = "#3E95FF",
                    .columns = 3,
                    .onSelectedColor = [&](const std::string& c) { picked.push_back(c); }});
  harness().settle();
  auto* selected = picker->swatch("#3E95FF");
  auto* other = picker->swatch("ABC");
  struct Case {
    const char* name;
    ListColorButton* swatch;
    bool hovered;
    double ring;
  };
  // Hover decides before selection: it lowers the selected ring from 1.0 to 0.5 and raises an
  // unselected one from 0.0 to the same 0.5.
  const Case cases[] = {{"selected", selected, false, 1.0},
                        {"selected under the pointer", selected, true, 0.5},
                        {"under the pointer", other, true, 0.5},
                        {"neither", other, false, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hovered) UI::Testing::hover(*c.swatch);
    harness().settle();
    EXPECT_EQ(c.swatch->ringOpacity(), c.ring);
    // ringOpacity is the target and is compared exactly. The presented value is reached through
    // animation, so it is read after settling and with a tolerance.
    EXPECT_NEAR(c.swatch->presentedRingOpacity(), c.ring, 0.01);
    // The rows share two swatches, so the pointer has to leave before the next row. Otherwise
    // "neither" would still see the hover of the row before it.
    if (c.hovered) UI::Testing::unhover(*c.swatch);
    harness().settle();
  }
  EXPECT_EQ(selected->accessibleName(), "#3E95FF");

  // A click reports the entry as written, the selected one too; the ring waits for the owner.
  UI::Testing::click(*selected);
  UI::Testing::click(*other);
  // Return on the focused swatch counts as a click, which accounts for the second "ABC" in the
  // expected list.
  other->setFocus();
  press(*other, Qt::Key_Return);
  EXPECT_EQ(picked, (std::vector<std::string>{"#3E95FF", "ABC", "ABC"}));
  EXPECT_TRUE(selected->isSelected());
  EXPECT_FALSE(other->isSelected());
}

TEST(ColorPicker, AnEmptyListShowsNoSwatch) {
  // The selected colour is not in the list and ten columns are asked for, yet no entries must
  // still mean no rows.
  ColorPicker picker({.availableColors = {}, .selectedColor = "FE3131", .columns = 10});
  EXPECT_EQ(picker.grid().rows(), 0);
  EXPECT_TRUE(picker.grid().keys().empty());
}

TEST(IconPicker, MarksTheSelectedIconAndReportsClicks) {
  QWidget window;
  // The test indexes entries 3 and 4, so it needs at least five icons. The 69 icons expected below
  // fill five rows of twelve and leave nine for a sixth.
  std::vector<std::string> icons(ZelCore::IconManager::projectIcons().begin(), ZelCore::IconManager::projectIcons().end());
  std::vector<std::string> picked;
  auto* picker = new IconPicker(
      {.availableIcons = icons, .selectedIcon = icons[3], .columns = 12, .onIconSelected = [&](const std::string& i) {
         picked.push_back(i);
       }},
      &window);
  picker->setGeometry(QRect(QPoint(40, 40), picker->sizeHint()));  // away from the resting pointer
  harness().show(window, {460, 260});
  harness().settle();
  EXPECT_EQ(picker->grid().rows(), 6);
  EXPECT_EQ(picker->grid().keys().size(), 69u);
  auto* selected = picker->cell(icons[3]);
  auto* other = picker->cell(icons[4]);
  EXPECT_EQ(selected->sizeHint(), QSize(32, 32));
  struct Case {
    const char* name;
    ListIconButton* cell;
    bool hovered;
    QColor symbol;
    QColor fill;
  };
  // Here selection decides before hover, the reverse of the colour ring: the selected cell keeps
  // its white symbol and accent fill under the pointer, and hover only gives a fill to an
  // unselected cell.
  const Case cases[] = {
      {"selected", selected, false, Theme::white(), Theme::resolve(DC::customAccent(), selected)},
      {"selected under the pointer", selected, true, Theme::white(), Theme::resolve(DC::customAccent(), selected)},
      {"under the pointer", other, true, Theme::resolve(DC::gray(), other), Theme::resolve(DC::borderHalf(), other)},
      {"neither", other, false, Theme::resolve(DC::gray(), other), QColor(Qt::transparent)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hovered) UI::Testing::hover(*c.cell);
    harness().settle();
    EXPECT_EQ(c.cell->symbolColor(), c.symbol);
    EXPECT_EQ(c.cell->backgroundFill(), c.fill);
    if (c.hovered) UI::Testing::unhover(*c.cell);
  }
  EXPECT_EQ(selected->accessibleName(), QString::fromStdString(icons[3]));
  // Tab enters on the selected icon.
  EXPECT_EQ(picker->grid().focusEntry(), std::optional<std::string>(icons[3]));
  // Clicking the icon that is already selected is still reported.
  UI::Testing::click(*selected);
  EXPECT_EQ(picked, std::vector<std::string>{icons[3]});
}

}  // namespace
