/*
 * Checks the toolbar control that stacks the picked people's avatars and opens a list in which
 * they can be removed. Two table tests call its static rules for the badge and the row texts. Most
 * of the rest put the control in a small window, where PeopleStage plays the store: its callbacks
 * change the people and hand the control new props, which closes the round trip from click to
 * redraw. The last two use a whole planner page, where the people come from the shared meeting
 * context and changes go back to it. That context and the shared font factor have to be put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MeetingToolbar/PlannerSelectedPeopleToolbarControl.hpp"
#include "app/Sources/Planner/PlannerView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/PlannerViewTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"

namespace Vorna::Testing {
namespace {

using Control = PlannerSelectedPeopleToolbarControl;
using ZelCore::Appearance;
namespace UT = Platform::UI::Testing;

std::vector<GooglePersonSuggestion> people(std::size_t count) {
  std::vector<GooglePersonSuggestion> out;
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back({"Person " + std::to_string(i + 1), "person" + std::to_string(i + 1) + "@x.org", std::nullopt});
  }
  return out;
}

// A window with the control and a plain button beside it; removals and clearing write back the
// people as the planner's store would.
struct PeopleStage {
  QWidget window;
  Control* control = nullptr;
  QPushButton* other = nullptr;
  std::vector<GooglePersonSuggestion> shown;
  std::vector<std::string> removed;
  int otherClicks = 0;
  int cleared = 0;
  // Starts as true, so a check for false passes only if the clearing callback ran and found the
  // list closed.
  bool openWhenCleared = true;

  explicit PeopleStage(std::vector<GooglePersonSuggestion> start, Appearance appearance = Appearance::light)
      : shown(std::move(start)) {
    // Comes before the children are made, so the control is built in the wanted appearance.
    Theme::setAppearance(window, appearance);
    control = new Control(props(), &window);  // owned by the window
    control->move(20, 20);
    // The window has no layout, so nothing else would give the control its size.
    control->resize(control->sizeHint());
    other = new QPushButton("Other", &window);  // owned by the window
    other->move(20, 300);
    QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
    harness().show(window, {420, 360});
  }
  // Builds the props from the people as they are now, so it is called again after each change. The
  // callbacks capture this, so a stage has to stay where it was constructed.
  Control::Props props() {
    return {.suggestions = shown,
            .onSuggestionRemoved =
                [this](const std::string& email) {
                  removed.push_back(email);
                  std::erase_if(shown, [&](const GooglePersonSuggestion& p) { return p.id() == email; });
                  control->setProps(props());
                },
            .onClearAll =
                [this] {
                  ++cleared;
                  // Has to be read before the people are cleared, because an empty set closes the
                  // list anyway and a later reading would prove nothing about the order.
                  openWhenCleared = control->isListOpen();
                  shown.clear();
                  control->setProps(props());
                }};
  }
  // Gives the buttons in child order, so index 0 belongs to the first person. A closed list gives
  // an empty result, and hidden buttons are skipped so that the size equals the rows on view.
  std::vector<ZelIconButton*> removeButtons() const {
    std::vector<ZelIconButton*> out;
    if (control->list() == nullptr) return out;
    for (auto* b : control->list()->findChildren<ZelIconButton*>()) {
      if (b->isVisible()) out.push_back(b);
    }
    return out;
  }
};

struct SelectedPeopleTest : PlannerViewTest {
  // Needed for the tests that go through a page; those on a PeopleStage don't write to the
  // context.
  ~SelectedPeopleTest() override { Platform::Shared(SharedKeys::plannerMeetingContext).set(PlannerMeetingContextState{}); }
};

TEST(SelectedPeopleRules, TheStackDrawsAtMostThreeAvatarsAndCountsTheRest) {
  struct Row {
    std::size_t count;
    std::optional<std::string> badge;
  };
  // Up to three people there is no badge. Beyond that it shows the count less three: 5 gives "+2"
  // and 10 gives "+7".
  for (const Row& row : std::vector<Row>{{1, std::nullopt}, {3, std::nullopt}, {4, "+1"}, {5, "+2"}, {10, "+7"}}) {
    SCOPED_TRACE(row.count);
    EXPECT_EQ(Control::badge(row.count), row.badge);
  }
}

TEST(SelectedPeopleRules, ARowShowsTheTrimmedNameAndTheAddressOnlyWhenItDiffers) {
  struct Row {
    GooglePersonSuggestion person;
    std::string name;
    std::optional<std::string> email;
  };
  const std::vector<Row> rows = {
      {{"  Ada Lovelace \n", "ada@x.org", std::nullopt}, "Ada Lovelace", "ada@x.org"},
      {{"   ", "ada@x.org", std::nullopt}, "ada@x.org", std::nullopt},
      {{"ada@x.org", "ada@x.org", std::nullopt}, "ada@x.org", std::nullopt},
      {{"ADA@x.org", "ada@x.org", std::nullopt}, "ADA@x.org", "ada@x.org"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.person.displayName);
    const auto [name, email] = Control::rowLines(row.person);
    EXPECT_EQ(name, row.name);
    EXPECT_EQ(email, row.email);
  }
}

TEST_F(SelectedPeopleTest, TheControlShowsTheStackAndTheBadgeForEachCount) {
  for (const auto& [count, avatars, badge] : std::vector<std::tuple<std::size_t, std::size_t, std::optional<std::string>>>{
           {1, 1, std::nullopt}, {3, 3, std::nullopt}, {4, 3, "+1"}, {10, 3, "+7"}}) {
    SCOPED_TRACE(count);
    PeopleStage stage(people(count));
    settle();
    EXPECT_EQ(stage.control->shownAvatars(), avatars);
    EXPECT_EQ(stage.control->shownBadge(), badge);
    // Assistive tools get the full number, not what is drawn: ten people read as "10 people"
    // beside three avatars and "+7". One person takes the singular.
    const auto element = UT::accessibleElement(stage.window, "Attendees");
    EXPECT_EQ(element.value.toStdString(), count == 1 ? "1 person" : std::to_string(count) + " people");
  }
}

// The badge is a 14-point circle while its count fits, and grows with a longer count or a larger
// text scale, so the count never spills past it.
TEST_F(SelectedPeopleTest, TheBadgeGrowsWithItsText) {
  struct Row {
    std::size_t count;
    double scale;
  };
  // The counts give badges of one, two and three digits: "+1", "+12" and "+101".
  for (const Row& row : std::vector<Row>{{4, 1.0}, {15, 1.0}, {104, 1.0}, {4, 1.4}, {15, 1.4}, {104, 1.4}}) {
    SCOPED_TRACE(testing::Message() << row.count << " at " << row.scale);
    // Set before the control is made and before the text is measured, so both work at the same
    // scale.
    Platform::Shared(ZelCore::fontFactor).set(row.scale);
    PeopleStage stage(people(row.count));
    settle();
    // value() would throw for three people or fewer, so the table must stay above that.
    const QString text = QString::fromStdString(Control::badge(row.count).value());
    const double needed = textWidth(customFont(ZelCore::TextStyle::caption2, ZelCore::FontWeight::semibold), text);
    const QRect badge = stage.control->badgeGeometry();
    EXPECT_GE(badge.width(), std::max(14.0, needed));
    // Growth is sideways only: the height stays 14 at the larger scale too.
    EXPECT_EQ(badge.height(), 14);
  }
  Platform::Shared(ZelCore::fontFactor).set(1.0);
}

TEST_F(SelectedPeopleTest, AClickTogglesTheListAndARemovalKeepsItOpenUntilTheLast) {
  auto start = people(2);
  start[0].email = "  Person1@X.org ";  // the key is normalised all the same
  PeopleStage stage(start);
  settle();
  UT::click(*stage.control);
  settle();
  ASSERT_TRUE(stage.control->isListOpen());
  EXPECT_TRUE(stage.control->isHighlighted());
  // The control must not count as outside its own list. If the press closed the list first, the
  // click that follows would open it again.
  UT::click(*stage.control);
  settle();
  EXPECT_FALSE(stage.control->isListOpen()) << "a second click closes it";
  UT::click(*stage.control);
  settle();
  ASSERT_TRUE(stage.control->isListOpen());
  ASSERT_EQ(stage.removeButtons().size(), 2u);
  EXPECT_NO_THROW(UT::accessibleElement(*stage.control->list(), "Remove attendee Person 1"));
  UT::click(*stage.removeButtons()[0]);
  settle();
  EXPECT_EQ(stage.removed, std::vector<std::string>{"person1@x.org"});
  EXPECT_TRUE(stage.control->isListOpen()) << "the rest stay listed";
  ASSERT_EQ(stage.removeButtons().size(), 1u);
  // Fetched again after the first removal, since the earlier pointers may belong to a row that is
  // gone. Person 2 is now at index 0.
  UT::click(*stage.removeButtons()[0]);
  settle();
  EXPECT_EQ(stage.removed.back(), "person2@x.org");
  EXPECT_FALSE(stage.control->isListOpen()) << "the last one closes it";
}

// Each row shows, beside the name, the colour the person's busy times take in the grid; three
// colleagues whose addresses alone would all be red show three colours.
TEST_F(SelectedPeopleTest, EachRowShowsThePersonsOverlayColour) {
  struct Case {
    std::vector<GooglePersonSuggestion> people;
    // Empty means that the expected colours are looked up from the normalised addresses. The three
    // colleagues need fixed values, because the lookup by address alone doesn't tell how colours
    // are shared out among people shown together.
    std::vector<const char*> colours;
  };
  auto two = people(2);
  two[1].email = " Person2@X.org";  // coloured by the normalised address, as the overlay is
  const std::vector<Case> cases{
      {two, {}},
      {{{"Reader", "reader.colleague@example.com", std::nullopt},
        {"Busy", "busy.colleague@example.com", std::nullopt},
        {"Private", "private.colleague@example.com", std::nullopt}},
       {"#DB4437", "#F4B400", "#6F42C1"}},
  };
  // Holds pointers into cases, which is const and so can't reallocate under them. Two cases in two
  // appearances make four runs.
  std::vector<std::pair<const Case*, Appearance>> runs;
  for (const Case& c : cases) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) runs.emplace_back(&c, appearance);
  }
  for (const auto& [shown, appearance] : runs) {
    const Case& c = *shown;
    SCOPED_TRACE(appearance == Appearance::light ? "light" : "dark");
    SCOPED_TRACE(c.people.front().email);
    PeopleStage stage(c.people, appearance);
    settle();
    UT::click(*stage.control);
    settle();
    ASSERT_TRUE(stage.control->isListOpen());
    const QImage image = stage.control->list()->grab().toImage();
    // Searches the picture for one pixel close enough to the wanted colour, adding up the
    // differences of the three channels. For #DB4437, which is (219, 68, 55), a pixel of (217, 70,
    // 56) differs by 5 and counts, while (215, 68, 58) differs by 7 and doesn't.
    const auto shows = [&image](const QColor& wanted) {
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor seen = image.pixelColor(x, y);
          if (std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                  std::abs(seen.blue() - wanted.blue()) <= 6) {
            return true;
          }
        }
      }
      return false;
    };
    if (c.colours.empty()) {
      for (const char* address : {"person1@x.org", "person2@x.org"}) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(shows(QColor(QString::fromStdString(PlannerAvailabilityOverlayParticipant::colorHexFor(address)))));
      }
    }
    for (const char* colour : c.colours) {
      SCOPED_TRACE(colour);
      EXPECT_TRUE(shows(QColor(colour)));
    }
  }
}

TEST_F(SelectedPeopleTest, ClearAttendeesClosesTheListBeforeClearing) {
  PeopleStage stage(people(3));
  settle();
  UT::click(*stage.control);
  settle();
  ASSERT_TRUE(stage.control->isListOpen());
  UT::click(stage.control->clearButton());
  settle();
  EXPECT_EQ(stage.cleared, 1);
  EXPECT_FALSE(stage.openWhenCleared);
  EXPECT_FALSE(stage.control->isListOpen());
}

TEST_F(SelectedPeopleTest, APressOutsideClosesTheListAndStillActs) {
  PeopleStage stage(people(2));
  settle();
  UT::click(*stage.control);
  settle();
  ASSERT_TRUE(stage.control->isListOpen());
  UT::click(*stage.other);
  settle();
  EXPECT_FALSE(stage.control->isListOpen());
  // One click does both jobs: closing the list must not use up the press meant for the button.
  EXPECT_EQ(stage.otherClicks, 1);
}

TEST_F(SelectedPeopleTest, TheKeyboardOpensTheListTabsRoundItsButtonsAndEscapeGivesTheFocusBack) {
  PeopleStage stage(people(2));
  settle();
  stage.control->setFocus(Qt::TabFocusReason);
  QTest::keyClick(stage.control, Qt::Key_Return);
  settle();
  ASSERT_TRUE(stage.control->isListOpen());
  const auto buttons = stage.removeButtons();
  ASSERT_EQ(buttons.size(), 2u);
  // Opening by key moves the focus into the list, so the user can act at once without a further
  // Tab.
  EXPECT_TRUE(buttons[0]->hasFocus());
  QTest::keyClick(buttons[0], Qt::Key_Tab);
  EXPECT_TRUE(buttons[1]->hasFocus());
  // From the last remove button Tab returns to the first instead of leaving the list, so with two
  // people the round is two steps long.
  QTest::keyClick(buttons[1], Qt::Key_Tab);
  EXPECT_TRUE(buttons[0]->hasFocus()) << "Tab goes round the list";
  QTest::keyClick(buttons[0], Qt::Key_Escape);
  settle();
  EXPECT_FALSE(stage.control->isListOpen());
  // Without this the focus would be lost with the closed list, and the keyboard user would have to
  // find the control again.
  EXPECT_TRUE(stage.control->hasFocus());
  QTest::keyClick(stage.control, Qt::Key_Space);
  settle();
  EXPECT_TRUE(stage.control->isListOpen()) << "Space opens it too";
}

TEST_F(SelectedPeopleTest, TheHoverBackgroundStaysWhileTheListIsOpen) {
  PeopleStage stage(people(2));
  settle();
  EXPECT_FALSE(stage.control->isHighlighted());
  UT::hover(*stage.control);
  settle();
  EXPECT_TRUE(stage.control->isHighlighted());
  // Opened while hovered, then the pointer leaves. The highlight has two independent reasons,
  // hover and an open list, and this order takes away the first alone.
  UT::click(*stage.control);
  UT::unhover(*stage.control);
  settle();
  EXPECT_TRUE(stage.control->isHighlighted()) << "open, with the pointer gone";
  // Closed by a direct call, because a click would bring the pointer back and with it the hover.
  stage.control->hideList();
  settle();
  EXPECT_FALSE(stage.control->isHighlighted());
}

TEST_F(SelectedPeopleTest, ThePageRemovesAndClearsThroughItsStoreAndHidesTheControlWhenNobodyIsLeft) {
  Platform::Shared context(SharedKeys::plannerMeetingContext);
  // Set before the page is built, so the control is there from the start. The same handle later
  // reads what the page's store has written.
  context.set(PlannerMeetingContextState{.selectedPeople = people(2)});
  Stage stage(page(), {1000, 700});
  settle();
  PlannerView& planner = *stage.planner;
  ASSERT_TRUE(planner.selectedPeople().isVisible());
  UT::click(planner.selectedPeople());
  settle();
  ASSERT_TRUE(planner.selectedPeople().isListOpen());
  auto* list = planner.selectedPeople().list();
  UT::click(UT::Harness::find(*list, "Remove attendee Person 1"));
  settle();
  // people(2) is built anew and its second entry taken: the removal has to leave Person 2
  // unchanged.
  EXPECT_EQ(context.value().selectedPeople, std::vector<GooglePersonSuggestion>{people(2)[1]});
  EXPECT_TRUE(planner.selectedPeople().isListOpen());
  UT::click(planner.selectedPeople().clearButton());
  settle();
  EXPECT_TRUE(context.value().selectedPeople.empty());
  // With nobody left the control itself goes, and its list must not stay behind in the window.
  EXPECT_FALSE(planner.selectedPeople().isVisible());
  EXPECT_FALSE(planner.selectedPeople().isListOpen());
}

TEST_F(SelectedPeopleTest, SnapshotsOfTwoAndFivePeopleWithTheListOpen) {
  writeSnapshots();
  Platform::Shared factor(ZelCore::fontFactor);
  for (const double scale : {1.0, 1.4}) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
      // Two people fit in the stack, while five bring out the badge "+2". Over both scales and
      // appearances that makes eight rounds with two pictures each.
      for (const std::size_t count : {std::size_t{2}, std::size_t{5}}) {
        factor.set(scale);
        auto list = people(count);
        list[0] = {"Adelheid von Wasserburg-Hohenstaufen", "adelheid.von.wasserburg@example.org", std::nullopt};
        // A blank name makes the row fall back to the address. The third entry exists only in the
        // larger set, hence the guard.
        if (count > 2) list[2] = {"  ", "nameless@x.org", std::nullopt};
        Platform::Shared(SharedKeys::plannerMeetingContext).set(PlannerMeetingContextState{.selectedPeople = list});
        Stage stage(page(), {900, 380}, appearance);
        settle();
        const std::string suffix = std::to_string(count) + "-" + (appearance == Appearance::light ? "light" : "dark") +
                                   "-" + (scale == 1.0 ? "1.0" : "1.4");
        // Taken before the click, so the first picture shows the closed control and the second the
        // open list.
        EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "selected-people-" + suffix)));
        UT::click(stage.planner->selectedPeople());
        settle();
        ASSERT_TRUE(stage.planner->selectedPeople().isListOpen());
        EXPECT_EQ(stage.planner->selectedPeople().list()->width(), static_cast<int>(Control::listWidth + 16));
        EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "selected-people-open-" + suffix)));
      }
    }
  }
  // Puts the shared factor back, which the fixture's destructor doesn't do.
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
