/*
 * Shows the meeting card on the primary screen, clicks it and its buttons, and checks the texts,
 * the window flags and the callbacks that come back. The stage fixes the zone to UTC and takes the
 * date from a field, so the expected texts do not depend on the machine. After a show or a hide,
 * settle() lets the animation time pass before the window's state or picture is read. The last
 * test takes snapshots in both appearances, one minute before the meeting and at its start.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayNotchPresenter.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayNotchView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/NotchPanel.hpp"

namespace Vorna {
namespace meetingoverlaynotch_test {

using Platform::Date;
using namespace std::chrono_literals;

struct NotchStage : Platform::FeatureTest {
  Date now = Date(800'000'000);
  std::vector<std::string> taps;
  std::vector<std::string> dismissals;
  std::vector<std::string> joins;
  std::unique_ptr<MeetingOverlayNotchPresenter> presenter;

  NotchStage() {
    Testing::harness();
    loadEnglishStrings();
    Platform::TimeZone::setProcessDefault(*Platform::TimeZone::fromIdentifier("UTC"));
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    Platform::DependencyValues::setProcessDefault(values);
    presenter = std::make_unique<MeetingOverlayNotchPresenter>([] { return QGuiApplication::primaryScreen(); });
    presenter->onTapEvent = [this](const std::string& id) { taps.push_back(id); };
    presenter->onDismiss = [this](const std::string& id) { dismissals.push_back(id); };
    // The link is dereferenced without a check, so an event joined through this stage needs a url.
    presenter->onJoin = [this](const ZelCore::Event& e) { joins.push_back(*e.url); };
  }
  // The presenter goes first, then the animations still running are brought to their end, so none
  // carries over into the next test. The zone is process-wide and is cleared for the same reason.
  ~NotchStage() override {
    presenter.reset();
    Platform::UI::Animator::shared().finishAll();
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }
  ZelCore::Event meeting() const {
    ZelCore::Event e;
    e.id = "standup";
    e.title = "Team standup";
    e.url = "https://meet.example.org/standup";
    e.startDate = now.addingTimeInterval(60);
    e.endDate = e.startDate.addingTimeInterval(30 * 60);
    return e;
  }
  // 300 ms is enough for a hidden card's window to be gone; the flush then handles what that step
  // left pending.
  void settle() {
    Testing::harness().advance(300ms);
    Testing::harness().flush();
  }
};

TEST_F(NotchStage, TheCardSaysWhenTheMeetingStarts) {
  const auto e = meeting();
  EXPECT_EQ(MeetingOverlayNotchView::statusText(e, now), "In 1 minute");
  EXPECT_EQ(MeetingOverlayNotchView::statusText(e, e.startDate), "Now");
  EXPECT_EQ(MeetingOverlayNotchView::statusText(std::nullopt, now), "");
  // The fixed date falls at 06:13:20 UTC (800,000,000 s leaves 22,400 s after whole days). The
  // meeting starts 60 s later, at 6:14:20, and lasts 30 minutes; the seconds are not written, and
  // AM stands once because both times share it.
  EXPECT_EQ(MeetingOverlayNotchView::timeRangeText(e, Platform::TimeZone::utc(), Platform::Locale("en_US")),
            "6:14\u2009\u2013\u20096:44\u202fAM");
  EXPECT_EQ(MeetingOverlayNotchView::windowTitle(e), "Meeting: Team standup");
}

TEST_F(NotchStage, ShownCardsAnswerTapJoinAndDismissAndTakeNoFocus) {
  const auto e = meeting();
  presenter->show(e);
  settle();
  auto* panel = presenter->panel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->windowTitle(), "Meeting: Team standup");
  // Masking with panelFlags lets the window carry further flags while requiring the whole set to
  // be present.
  EXPECT_EQ(panel->windowFlags() & Platform::UI::NotchPanel::panelFlags, Platform::UI::NotchPanel::panelFlags);
  auto* card = presenter->card();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->size(), QSize(420, 64));
  EXPECT_EQ(card->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(card->joinButton()->focusPolicy(), Qt::NoFocus);

  // The point lies in the left part of the 420 by 64 card, clear of the buttons, so the click
  // counts as a tap on the card.
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 32));
  EXPECT_EQ(taps, std::vector<std::string>{"standup"});
  QTest::mouseClick(card->joinButton(), Qt::LeftButton);
  EXPECT_EQ(joins, std::vector<std::string>{"https://meet.example.org/standup"});
  EXPECT_TRUE(presenter->isVisible()) << "joining and tapping leave the card up";

  // At the start the manager updates the card: the status is read again.
  now = e.startDate;
  presenter->update(e);
  EXPECT_NE(presenter->card(), card) << "rebuilt";
  // The update replaced the card, so the button is fetched again through the presenter; the old
  // `card` pointer must not be used from here on.
  QTest::mouseClick(presenter->card()->dismissButton(), Qt::LeftButton);
  EXPECT_EQ(dismissals, std::vector<std::string>{"standup"});
  // The presenter counts as hidden right after the click, while the window itself is checked only
  // once settle() has let the closing run.
  EXPECT_FALSE(presenter->isVisible());
  settle();
  EXPECT_FALSE(panel->isVisible());
  presenter->dismissCurrent();
  EXPECT_EQ(dismissals.size(), 1u) << "nothing shown, nothing dismissed";
}

TEST_F(NotchStage, CardsInLightAndDark) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const char* scheme = appearance == ZelCore::Appearance::light ? "light" : "dark";
    SCOPED_TRACE(scheme);
    // The light pass leaves the date at the meeting's start. Without this reset the dark pass
    // would build its meeting one minute later, and the two sets of pictures would differ in more
    // than their colours.
    now = Date(800'000'000);
    const auto e = meeting();
    presenter->show(e);
    // The panel is reached through the presenter after show(), so the appearance changes on a card
    // that is already up, and refreshAppearance() has to follow.
    Theme::setAppearance(*presenter->panel(), appearance);
    presenter->refreshAppearance();
    settle();
    Testing::harness().snapshot(*presenter->panel(), std::string("meeting_card_in_one_minute_") + scheme);
    now = e.startDate;
    presenter->update(e);
    settle();
    EXPECT_EQ(MeetingOverlayNotchView::statusText(e, now), "Now");
    Testing::harness().snapshot(*presenter->panel(), std::string("meeting_card_now_") + scheme);
    EXPECT_TRUE(presenter->panel()->isVisible());
    // Hidden and settled, so that the next appearance starts from a closed card.
    presenter->hide();
    settle();
  }
}

}  // namespace meetingoverlaynotch_test
}  // namespace Vorna
