/*
 * Tests the smaller widgets of the projects board one by one: the project cards, the drop
 * placeholders and the panel for creating a project or an area. Widgets are added to a plain
 * window, the window is shown once, and then they are clicked or measured. Clicks are judged by
 * what they leave behind, which is the shared selected project or a counter raised by a callback.
 * The last test writes one picture of these pieces for each appearance.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/AllProjects/MacAllProjectsCreationSelectorContent.hpp"
#include "app/Sources/AllProjects/ProjectCardView.hpp"
#include "app/Sources/AllProjects/ProjectDropPlaceholderCardView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/AllProjects/AllProjectsTestSupport.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna::Testing {
namespace {

namespace UT = Platform::UI::Testing;
using P = AllProjectsProjectOrderPersistence;

// The same size that the board state works out for a card at a width of 400.
constexpr QSize cardSize{178, 82};

struct Stage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  // Built on the window's address, so window has to stay declared before it: members are
  // constructed in the order of their declaration.
  QVBoxLayout* layout = new QVBoxLayout(&window);
  explicit Stage(ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
  }
  // The window takes ownership through the layout, and the same pointer comes back so that a test
  // can create and keep a widget in one line. The alignment stops the layout from stretching it,
  // so its own or its fixed width can be measured.
  template <class W>
  W* add(W* widget, std::optional<QSize> fixed = std::nullopt) {
    if (fixed) widget->setFixedSize(*fixed);
    layout->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignTop);
    return widget;
  }
  // Call this once, after the last add. The stretch has to come last in the layout to push the
  // widgets to the top.
  void show(QSize size) {
    layout->addStretch();
    harness().show(window, size);
  }
};

struct BoardPieces : AllProjectsTest {
  BoardPieces() {
    loadEnglishStrings();
    // Set before a snapshot is taken; a non-empty value from outside is left alone.
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/all-projects").toLocal8Bit());
    }
  }
  static std::string look(ZelCore::Appearance a) { return a == ZelCore::Appearance::light ? "light" : "dark"; }
};

TEST_F(BoardPieces, OnlyUserProjectsHaveAnEditButtonThatOpensThemInTheTray) {
  Stage stage;
  auto* user = stage.add(new ProjectCardView({.project = makeProject("P1")}), cardSize);
  std::vector<ProjectCardView*> builtIns;
  for (const auto& project : P::makeBaseProjects(true).projects) {
    builtIns.push_back(stage.add(new ProjectCardView({.project = project}), cardSize));
  }
  // Tall enough for the five cards: one user project and four built-in ones at 82 points each take
  // 410 before spacing.
  stage.show({220, 560});
  EXPECT_TRUE(user->showsEditButton());
  EXPECT_TRUE(user->editButton().isVisible());
  EXPECT_EQ(user->accessibleName(), "Project P1");
  // makeProject uses the colour FF0000, which is 255, 0, 0.
  EXPECT_EQ(user->cardColor(), QColor(255, 0, 0));
  for (auto* card : builtIns) {
    SCOPED_TRACE(card->props().project.id);
    EXPECT_FALSE(card->showsEditButton());
    // Checked apart from showsEditButton, because the button object exists on built-in cards too
    // and has to be hidden there.
    EXPECT_FALSE(card->editButton().isVisible());
  }
  UT::click(user->editButton());
  harness().settle();
  // The edit button does not open anything itself; it writes the project's id to the shared
  // selection.
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedProject).value(), "P1");

  // A colour that is no hex still gives a colour.
  user->setProps({.project = [] {
    auto p = makeProject("P1");
    p.color = "not a colour";
    return p;
  }()});
  EXPECT_TRUE(user->cardColor().isValid());
}

TEST_F(BoardPieces, TheCreationPanelOffersTwoTouchingRowsAt260Points) {
  int projects = 0;
  int areas = 0;
  Stage stage;
  auto* panel = stage.add(new MacAllProjectsCreationSelectorContent(
      {.createProjectAction = [&] { ++projects; }, .createAreaAction = [&] { ++areas; }}));
  stage.show({600, 300});
  // The window is 600 points wide, so this shows that the panel keeps its own width and does not
  // fill the space.
  EXPECT_EQ(panel->width(), MacAllProjectsCreationSelectorContent::panelWidth);
  EXPECT_EQ(panel->projectRow().props().title.key, "New Project");
  EXPECT_EQ(panel->areaRow().props().title.key, "New Area");
  EXPECT_EQ(panel->projectRow().props().description->localizedText(), "A list of tasks, on its own or in an area");
  // QRect::bottom() is the last row inside the rectangle, top plus height minus one. A row from 0
  // with height 50 has bottom 49, so a touching neighbour starts at 50.
  EXPECT_EQ(panel->projectRow().geometry().bottom() + 1, panel->areaRow().geometry().top());
  // The area row is clicked first. Counts of one each show that the two callbacks are not mixed up
  // and that neither fires twice.
  UT::click(panel->areaRow());
  UT::click(panel->projectRow());
  harness().settle();
  EXPECT_EQ(projects, 1);
  EXPECT_EQ(areas, 1);
}

TEST_F(BoardPieces, SnapshotsOfTheCardsThePlaceholdersAndTheCreationPanel) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    Stage stage(appearance);
    auto* row = new QWidget;
    auto* cards = new QHBoxLayout(row);
    ZelCore::Project renovation = makeProject("P1");
    renovation.title = "Home renovation";
    renovation.icon = "house.fill";
    renovation.color = "4A90D9";
    // One selected user card stands beside an unselected built-in one, so the picture shows both
    // looks.
    auto* selected = new ProjectCardView({.project = renovation, .isSelected = true});
    selected->setFixedSize(cardSize);
    cards->addWidget(selected);
    auto* today = new ProjectCardView({.project = P::makeTodayProject()});
    today->setFixedSize(cardSize);
    cards->addWidget(today);
    stage.add(row);
    auto* placeholders = new QWidget;
    auto* outlines = new QHBoxLayout(placeholders);
    // The outline is drawn at rest and as the active drop target.
    for (const bool active : {false, true}) {
      auto* outline = new ProjectDropPlaceholderCardView({.isActive = active});
      outline->setFixedSize(cardSize);
      outlines->addWidget(outline);
    }
    stage.add(placeholders);
    // No callbacks are given because the panel is only drawn here.
    stage.add(new MacAllProjectsCreationSelectorContent({}));
    stage.show({420, 420});
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "board-pieces-" + look(appearance))));
  }
}

}  // namespace
}  // namespace Vorna::Testing
