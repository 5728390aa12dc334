/*
 * Tests a layout tree that mixes painted leaves with real Qt widgets inside one Box. Trees are
 * declared with builder calls that also fill in pointers to the leaves and controls, and the tests
 * then change those parts and look at frames, size hints, pixels or accessible elements. Several
 * tests compare a changed tree or leaf with one built afresh in the new state, which exposes sizes
 * or paint kept from before. The shared harness shows the windows and moves time, so fades can be
 * stopped halfway.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/GhostLayer.hpp"
#include "platform/UI/UITesting.hpp"

using namespace Platform::UI;
using namespace Platform::UI::Build;
using Platform::UI::Testing::harness;

namespace {

// A button with a fixed ideal and minimum size, painted plain white so that tests can tell it
// apart by its pixels.
class Fixed final : public QPushButton {
 public:
  explicit Fixed(QSize size) : size_(size) {}
  QSize sizeHint() const override { return size_; }
  QSize minimumSizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }

 private:
  QSize size_;
};

// Returns a painter that fills its rectangle and, if asked, notes the rectangle it was given. The
// list is held by pointer, so it has to outlive the last paint.
Painter fill(QColor c, std::vector<QRectF>* seen = nullptr) {
  return [c, seen](QPainter& p, const QRectF& r) {
    if (seen) seen->push_back(r);
    p.fillRect(r, c);
  };
}

// A control whose ideal size is set from outside; it tells its layout, as Qt widgets do.
class Sized final : public QWidget {
 public:
  explicit Sized(QSize size) : size_(size) {}
  QSize sizeHint() const override { return size_; }
  void resizeTo(QSize size) {
    size_ = size;
    // Without this call the layouts around the widget would go on using the size hint they asked
    // for earlier.
    updateGeometry();
  }

 private:
  QSize size_;
};

// A widget drawn by a Box of its own, placed in another Box.
class Card final : public QWidget {
 public:
  explicit Card(const QString& initial) {
    // `note` is set to null before the constructor's body runs, so the pointer that the build
    // stores in it is kept.
    Box::make(this, vstack({.spacing = 0}, hstack({.spacing = 0}, text(initial, {.font = Fonts::make(13)}).into(note))));
  }
  TextLeaf* note = nullptr;
};

// The state a tree is built from. A test row describes its start and its expected end with two of
// these, and the defaults are the plain tree.
struct Look {
  QString title = "Title";
  QString note = "Note";
  QSize sized{20, 10};
  bool sizedShown = true;
};

// Holds the window by value and the parts as plain pointers into it, so they are valid only while
// the tree lives. It stays on the heap because a QWidget can be neither copied nor moved.
struct Tree {
  QWidget window;
  Box* box = nullptr;
  TextLeaf* title = nullptr;
  Card* card = nullptr;
  Sized* sized = nullptr;
};

std::unique_ptr<Tree> tree(const Look& look) {
  auto t = std::make_unique<Tree>();
  t->box = Box::make(&t->window, hstack({.spacing = 4}, text(look.title, {.font = Fonts::make(13)}).into(t->title),
                                        vstack({.spacing = 2}, control(t->card, look.note),
                                               control(t->sized, look.sized).key("sized").hidden(!look.sizedShown))));
  harness().show(t->window, {300, 100});
  return t;
}

// The sizes a tree reports: its window's layout (across the Box's widget) and the Box itself.
std::vector<QSize> sizes(Tree& t) {
  // Relies on the window having a layout, which Box::make gives to a view that has none. Asking
  // both the layout and the Box shows whether a change gets through to the outside as well.
  QLayout& body = *t.window.layout();
  return {body.sizeHint(), body.minimumSize(), body.maximumSize(), t.box->sizeHint(), t.box->minimumSizeHint()};
}

}  // namespace

TEST(Box, StacksPlaceLeavesAndControlsAndPaintBackgroundsInTheWholeFrame) {
  QWidget window;
  SymbolLeaf* mark = nullptr;
  TextLeaf* title = nullptr;
  Fixed* button = nullptr;
  std::vector<QRectF> backgrounds;
  auto* box = Box::make(&window, hstack({.spacing = 8},
                                        symbol("repeat", {.size = 16}).into(mark),
                                        text("Title", {.font = Fonts::make(13)}).into(title),
                                        spacer(0),
                                        control(button, QSize(30, 20)))
                                     .padding(Edges::vertical, 6)
                                     .padding(Edges::horizontal, 10)
                                     .background(fill(QColor(230, 230, 240), &backgrounds)));
  box->setGeometry(0, 0, 300, 40);
  harness().show(window, {300, 40});
  ASSERT_TRUE(mark && title && button);
  // The horizontal padding puts the mark at x = 10, and centring 16 in a height of 40 puts it at y
  // = 12.
  EXPECT_EQ(mark->frame(), QRectF(10, 12, 16, 16));
  EXPECT_EQ(title->frame().x(), 10 + 16 + 8);
  // The spacer takes the spare width and pushes the button to the right edge: 300 - 10 - 30 = 260.
  // Its height of 20 is centred in 40, which gives y = 10.
  EXPECT_EQ(button->geometry(), QRect(300 - 10 - 30, 10, 30, 20));
  ASSERT_FALSE(backgrounds.empty());
  EXPECT_EQ(backgrounds.back(), QRectF(0, 0, 300, 40));  // the padding is inside the background
  // The button is the tallest item of the row, so its 20 plus the padding above and below make 32.
  EXPECT_EQ(box->sizeHint().height(), 6 + 20 + 6);

  // A longer text re-lays the row out; the spacer gives way and the control stays put.
  const double before = title->frame().width();
  title->setText("A much longer title");
  // Runs the pending layout; the frames are read only after it.
  harness().settle();
  EXPECT_GT(title->frame().width(), before);
  EXPECT_EQ(button->geometry().x(), 300 - 10 - 30);
}

TEST(Box, SizesReadAtOnceAfterAChangeAreThoseOfATreeBuiltInTheNewState) {
  // Each tree is measured before the change, which is read back before any event runs.
  struct Row {
    const char* name;
    Look start;
    std::function<void(Tree&)> change;
    Look expected;
  };
  const Look plain;
  // The changes enter at different depths: a leaf of the outer Box, a leaf of a nested one, a
  // widget's own hint, and hiding by way of the widget or of the item's key. All of them have to
  // reach the window's layout.
  const Row rows[] = {
      {"a text of the Box", plain, [](Tree& t) { t.title->setText("A much longer title"); },
       Look{.title = "A much longer title"}},
      {"a text of a widget inside the Box", plain, [](Tree& t) { t.card->note->setText("A much longer note, on one line"); },
       Look{.note = "A much longer note, on one line"}},
      {"a control's ideal size", plain, [](Tree& t) { t.sized->resizeTo({60, 40}); }, Look{.sized = {60, 40}}},
      {"a control hidden", plain, [](Tree& t) { t.sized->hide(); }, Look{.sizedShown = false}},
      {"an item hidden by its key", plain, [](Tree& t) { t.box->item("sized")->setShown(false, Transaction::none()); },
       Look{.sizedShown = false}},
      {"an item shown by its key", Look{.sizedShown = false},
       [](Tree& t) { t.box->item("sized")->setShown(true, Transaction::none()); }, plain},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto changed = tree(row.start);
    // Reading the sizes first gives the layouts a chance to keep them, so that a value left stale
    // by the change would show up in `after`.
    const auto before = sizes(*changed);
    row.change(*changed);
    const auto after = sizes(*changed);
    EXPECT_EQ(after, sizes(*tree(row.expected)));
    // Guards the row itself: a change that altered no size would pass the comparison above without
    // testing anything.
    EXPECT_NE(after, before);
  }
}

TEST(TextLeaf, ItsSizeFollowsEachChangeOfTextFontAndWrapWidthAfterItWasMeasured) {
  // Each change is made to a leaf already measured; a leaf made afresh in the same state is the
  // size expected.
  struct Row {
    const char* name;
    std::function<void(TextLeaf&)> change;
  };
  const Row rows[] = {
      {"longer text", [](TextLeaf& t) { t.setText("A much longer title than before, which takes three lines or more"); }},
      {"shorter text", [](TextLeaf& t) { t.setText("A"); }},
      {"larger font", [](TextLeaf& t) { t.setFont(Fonts::make(26)); }},
      {"narrower wrap", [](TextLeaf& t) { t.setWrapWidth(40); }},
      {"no wrap", [](TextLeaf& t) { t.setWrapWidth(std::nullopt); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // No limit on lines and a wrap width of 120 let the text break, so changes of wording, font
    // and width alike make a difference to the size.
    const TextStyle style{.font = Fonts::make(13), .lineLimit = 0, .wrapWidth = 120};
    TextLeaf leaf("Some words that wrap", style);
    const QSize before = leaf.sizeHint();
    row.change(leaf);
    // Builds the style for the fresh leaf from the starting one, taking over the two properties a
    // row can change. A row that changes another property has to have it copied here too.
    TextStyle now = style;
    now.font = leaf.style().font;
    now.wrapWidth = leaf.style().wrapWidth;
    EXPECT_EQ(leaf.sizeHint(), TextLeaf(leaf.text(), now).sizeHint());
    EXPECT_NE(leaf.sizeHint(), before);
  }
}

TEST(TextLeaf, ALineRepaintedAfterAChangeShowsWhatALeafMadeAfreshShows) {
  // Each leaf is painted once before its change, so a line kept from that paint would show.
  struct Row {
    const char* name;
    std::function<void(TextLeaf&)> change;
    double width;
    Qt::LayoutDirection direction;
  };
  const double wide = 300;
  // The last two rows leave the leaf alone and change only the width or the direction it is
  // painted with. A kept line therefore has to depend on how it is painted as well as on the
  // leaf's own state.
  const Row rows[] = {
      {"other text", [](TextLeaf& t) { t.setText("Other words"); }, wide, Qt::LeftToRight},
      {"larger font", [](TextLeaf& t) { t.setFont(Fonts::make(20)); }, wide, Qt::LeftToRight},
      {"less room: elided", [](TextLeaf&) {}, 70, Qt::LeftToRight},
      {"right to left", [](TextLeaf&) {}, wide, Qt::RightToLeft},
  };
  // Paints on a white image large enough for the widest case: 5 + 300 fits into 320. Comparing
  // whole images covers position, eliding and glyphs at once.
  const auto painted = [](const TextLeaf& leaf, double width, Qt::LayoutDirection direction) {
    QImage image(320, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    leaf.paint(painter, QRectF(5, 5, width, 30));
    return image;
  };
  const TextStyle style{.font = Fonts::make(13)};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TextLeaf leaf("Some words on one line", style);
    // This first paint is wide and left to right, and it is the one a kept line would come from.
    const QImage before = painted(leaf, wide, Qt::LeftToRight);
    row.change(leaf);
    TextStyle now = style;
    now.font = leaf.style().font;
    const QImage after = painted(leaf, row.width, row.direction);
    EXPECT_EQ(after, painted(TextLeaf(leaf.text(), now), row.width, row.direction));
    // Shows that the row made a visible difference; two equal images would prove nothing about
    // repainting.
    EXPECT_NE(after, before);
  }
  // One line shows its line breaks and tabs as spaces.
  EXPECT_EQ(painted(TextLeaf("One\nTwo\tThree\rFour", style), wide, Qt::LeftToRight),
            painted(TextLeaf("One Two Three Four", style), wide, Qt::LeftToRight));
}

TEST(Box, OverlaysCoverControlsAndOffsetsMoveOnlyTheirItem) {
  QWidget window;
  Fixed* button = nullptr;
  SymbolLeaf* first = nullptr;
  SymbolLeaf* second = nullptr;
  // Three layers lie on top of each other: the white button, a 20 by 20 square in the top left
  // corner with a red overlay, and two stars at the right edge.
  auto* box = Box::make(&window, zstack({.spacing = 0},
                                        control(button, QSize(40, 40)),
                                        shape(fill(Qt::transparent)).overlay(fill(Qt::red)).frame(20, 20).align(Alignment::leading)
                                            .alignVertically(Alignment::leading),
                                        hstack({.spacing = 0}, symbol("star", {.size = 10}).into(first).key("first"),
                                               symbol("star", {.size = 10}).into(second))
                                            .align(Alignment::trailing)));
  box->setGeometry(0, 0, 40, 40);
  harness().show(window, {40, 40});
  // Grabbing the Box draws its child widgets too, so the image shows whether the overlay lies
  // above the button or is hidden by it.
  const QImage image = box->grab().toImage();
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));     // the overlay over the control
  EXPECT_EQ(image.pixelColor(35, 35), QColor(Qt::white));  // the control elsewhere
  // Taken before the offset is set. Both stars have the same size and stand in one row, so this is
  // also where the first one started, and 10 is added to it below.
  const QRectF secondBefore = second->frame();
  box->item("first")->setOffset({0, 10}, Transaction::none());
  harness().settle();
  EXPECT_EQ(first->frame().y(), secondBefore.y() + 10);
  EXPECT_EQ(second->frame(), secondBefore);
  // An unknown key gives null, so a caller that is not sure of a key has to check before using the
  // item.
  EXPECT_EQ(box->item("missing"), nullptr);
}

TEST(Box, HiddenItemsFreeTheirSpaceAtOnceAndTheirControlsTakeNoInputWhileTheyFade) {
  QWidget window;
  Fixed* inside = nullptr;
  SymbolLeaf* below = nullptr;
  auto* box = Box::make(&window, vstack({.spacing = 0, .alignment = Alignment::leading},
                                        hstack({.spacing = 0}, control(inside, QSize(40, 30))).key("top"),
                                        symbol("star", {.size = 10}).into(below)));
  box->setGeometry(0, 0, 40, 60);
  harness().show(window, {40, 60});
  // The row above is 30 high and there is no spacing, so the star starts at 30. This is the
  // distance the glides below cover.
  ASSERT_EQ(below->frame().y(), 30);

  const Transaction fade{Platform::Animation::easeInOut(1)};
  box->item("top")->setShown(false, fade);
  EXPECT_FALSE(inside->isVisible());  // no input reaches it from the start of its removal
  // Half of the one-second fade. The star is on its way from 30 to 0, and the loose bounds of 2
  // and 28 show that it has left one end without having reached the other, whatever the exact
  // curve.
  harness().advance(std::chrono::milliseconds(500));
  EXPECT_GT(below->frame().y(), 2);  // the sibling glides into the freed space
  EXPECT_LT(below->frame().y(), 28);
  EXPECT_EQ(GhostLayer::of(*box).count(), 1);  // the control leaves as a snapshot
  harness().settle();
  EXPECT_EQ(below->frame().y(), 0);
  // The snapshot must be gone once the fade is over, or it would stay painted over the freed
  // space.
  EXPECT_EQ(GhostLayer::of(*box).count(), 0);

  box->item("top")->setShown(true, fade);
  EXPECT_EQ(below->frame().y(), 0);  // gliding back, from where it was
  harness().advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(inside->isVisible());  // comes in as a snapshot
  harness().settle();
  // The real control returns only when the fade has ended, at its old place and size, and takes
  // input again from then on.
  EXPECT_TRUE(inside->isVisible());
  EXPECT_EQ(inside->geometry(), QRect(0, 0, 40, 30));
  EXPECT_EQ(below->frame().y(), 30);
}

TEST(Box, PaintedItemsAreAccessibleElementsWithRolesAndNamedActions) {
  QWidget window;
  int taps = 0;
  auto* box = Box::make(
      &window,
      vstack({.spacing = 4},
             text("Today").accessibility({.header = true}),
             hstack({.spacing = 4}, symbol("star"), text("Buy milk"), text("18:00"))
                 .accessibility({.label = "Buy milk, at 18:00",
                                 .combinesChildren = true,
                                 .actions = {{"Show Task Details", [&] { ++taps; }}}}),
             symbol("star.fill", {.size = 80}).accessibility({.hidden = true}),
             text("Gone").hidden()));
  box->setGeometry(0, 0, 200, 120);
  harness().show(window, {200, 120});
  QStringList names;
  // Collects the names as assistive tools would see them; hidden and combined items must not be
  // among them.
  for (const auto& e : Testing::accessibleTree(*box)) names << e.name;
  EXPECT_TRUE(names.contains("Today"));
  EXPECT_TRUE(names.contains("Buy milk, at 18:00"));
  EXPECT_FALSE(names.contains("Buy milk"));  // combined into the row
  EXPECT_FALSE(names.contains("Gone"));
  EXPECT_EQ(Testing::accessibleElement(*box, "Today").role, QAccessible::Heading);
  const auto row = Testing::accessibleElement(*box, "Buy milk, at 18:00");
  EXPECT_EQ(row.actions, QStringList{"Show Task Details"});
  // Finds the element by its spoken name and runs the action by its name, the way a screen reader
  // does without a pointer.
  Testing::performAccessibleAction(*box, "Buy milk, at 18:00", "Show Task Details");
  EXPECT_EQ(taps, 1);
  // The heading offers no action, so asking for one is an error and not a silent nothing.
  EXPECT_THROW(Testing::performAccessibleAction(*box, "Today", "Press"), std::runtime_error);

  // A control with properties reports them instead of its own.
  QPushButton button("x", &window);
  button.show();
  Accessibility::set(button, {.label = "Close", .actions = {{"Close Window", [&] { taps += 10; }}}});
  // Looked up from the window, because this button is a child of the window and not part of the
  // Box.
  const auto b = Testing::accessibleElement(window, "Close");
  EXPECT_EQ(b.role, QAccessible::Button);
  // Asks whether the action is among those offered, since a button may have actions of its own
  // besides the one added.
  EXPECT_TRUE(b.actions.contains("Close Window"));
  Testing::performAccessibleAction(window, "Close", "Close Window");
  // This action adds 10 where the row's action adds 1, so the 11 shows that each ran once and
  // neither was mistaken for the other.
  EXPECT_EQ(taps, 11);

  // Toggles report their state, steppers their value and the increase and decrease actions.
  QPushButton toggle("t", &window);
  toggle.show();
  Accessibility::set(toggle, {.label = "Done", .role = QAccessible::CheckBox, .checked = true});
  const auto t = Testing::accessibleElement(window, "Done");
  EXPECT_EQ(t.role, QAccessible::CheckBox);
  EXPECT_TRUE(t.state.checkable && t.state.checked);
  int value = 3;
  QWidget stepper(&window);
  stepper.show();
  // The reported value is a text handed over once. The actions change only the local counter,
  // which goes from 3 to 4 on the increase.
  Accessibility::set(stepper, {.label = "Count", .role = QAccessible::SpinBox, .value = "3",
                               .actions = {{Accessibility::increaseActionName(), [&] { ++value; }},
                                           {Accessibility::decreaseActionName(), [&] { --value; }}}});
  EXPECT_EQ(Testing::accessibleElement(window, "Count").value, "3");
  Testing::performAccessibleAction(window, "Count", Accessibility::increaseActionName());
  EXPECT_EQ(value, 4);
}

TEST(Box, MadeForAViewWithoutALayoutItBecomesTheViewsBody) {
  // A view whose body is a Box: the view is as large as its content asks, and the Box follows
  // every size the view is given.
  QWidget view;
  Fixed* button = nullptr;
  auto* box = Box::make(&view, hstack({.spacing = 4}, control(button, QSize(30, 20))).padding(5));
  EXPECT_EQ(view.sizeHint(), box->sizeHint());
  // The padding of 5 lies on every side, so a button of 30 by 20 asks for 40 by 30.
  EXPECT_EQ(view.sizeHint(), QSize(5 + 30 + 5, 5 + 20 + 5));
  harness().show(view, {200, 60});
  EXPECT_EQ(box->geometry(), QRect(0, 0, 200, 60));
  view.resize(120, 40);
  // The new size reaches the Box through the view's layout, so pending layout work has to run
  // before the geometry is read.
  harness().settle();
  EXPECT_EQ(box->geometry(), QRect(0, 0, 120, 40));

  // A view that lays itself out keeps its own layout: the Box is one of its children there.
  QWidget laidOut;
  auto* own = new QVBoxLayout(&laidOut);
  auto* second = Box::make(&laidOut, symbol("star", {.size = 10}));
  EXPECT_EQ(laidOut.layout(), own);
  // An index of -1 means that the layout does not manage the Box. Whoever has a layout of their
  // own must add the Box to it, or it will not be placed with the rest.
  EXPECT_EQ(own->indexOf(second), -1);
}
