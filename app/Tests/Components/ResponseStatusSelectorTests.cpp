/*
 * These tests check the list of answers to an invitation, opened from a selector button. The stage
 * shows the button, clicks it open and records both the answers sent and the number of dismissals.
 * For each starting status, each offered answer is tapped on a fresh stage, which must send
 * exactly that answer, close the panel and report one dismissal. A keyboard run and snapshots in
 * both appearances follow.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ResponseStatusSelector.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using ZelCore::ResponseStatus;

// Callbacks write into this object through captured pointers, so it must stay alive and in place
// as long as the selector exists.
struct SelectorStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  ZelSelectorButton* selector = nullptr;
  std::vector<ResponseStatus> sent;
  int dismissed = 0;

  // Ends with the panel open and settled, so view() can be used at once. The content is built with
  // the status given here; an answer is only recorded in `sent` and is not fed back into the list.
  SelectorStage(ResponseStatus status, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    selector = new ZelSelectorButton(
        {.button = {.icon = "checkmark.circle", .title = "Going?"},
         .selectorContent =
             [this, status] {
               return std::make_unique<ResponseStatusSelector>(
                   ResponseStatusSelector::Props{.selectedStatus = status, .onStatusChange = [this](ResponseStatus s) { sent.push_back(s); }});
             },
         .onDismiss = [this] { ++dismissed; }});
    layout->addWidget(selector, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    harness().show(window, {360, 260});
    UI::Testing::click(selector->button());
    harness().settle();
  }
  ResponseStatusSelector& view() const { return *selector->panelContent()->findChild<ResponseStatusSelector*>(); }
};

TEST(ResponseStatusSelectorView, MarksTheAnswerSendsATapAndClosesOnce) {
  struct Row {
    ResponseStatus status;
    std::optional<ResponseStatus> marked;
  };
  // Only the three offered answers can be marked. `none` and `needsAction` mean that there is no
  // answer to show, so they leave every row unmarked.
  const Row rows[] = {{ResponseStatus::none, std::nullopt},
                      {ResponseStatus::accepted, ResponseStatus::accepted},
                      {ResponseStatus::tentative, ResponseStatus::tentative},
                      {ResponseStatus::declined, ResponseStatus::declined},
                      {ResponseStatus::needsAction, std::nullopt}};
  for (const auto& row : rows) {
    for (const ResponseStatus tapped : ResponseStatusSelector::offered) {
      SCOPED_TRACE(std::string(ZelCore::rawValue(row.status)) + " then " + std::string(ZelCore::rawValue(tapped)));
      // A new stage per pair, because a tap closes the panel and adds to the counters. Five
      // statuses by three answers make 15 runs, including those that tap the answer already
      // marked, which is still sent.
      SelectorStage stage(row.status);
      std::vector<std::string> titles;
      for (const ResponseStatus s : ResponseStatusSelector::offered) {
        PickerButton* r = stage.view().row(s);
        titles.push_back(r->props().title.key);
        EXPECT_EQ(r->props().isSelected, row.marked == s);
      }
      // Collected in the order of `offered`, where "No" comes before "Maybe"; the keyboard run
      // below relies on that order.
      EXPECT_EQ(titles, (std::vector<std::string>{"Yes", "No", "Maybe"}));
      UI::Testing::click(*stage.view().row(tapped));
      harness().settle();
      EXPECT_EQ(stage.sent, std::vector<ResponseStatus>{tapped});
      EXPECT_FALSE(stage.selector->isSelected());
      // Exactly one: a choice closes the panel by itself, and a second close for the same tap
      // would count twice.
      EXPECT_EQ(stage.dismissed, 1);
    }
  }
  // Keys: Down moves to "No", Space chooses it.
  SelectorStage stage(ResponseStatus::accepted);
  PickerButton* yes = stage.view().row(ResponseStatus::accepted);
  yes->setFocus();
  QTest::keyClick(yes, Qt::Key_Down);
  harness().settle();
  // Down moved the focus off `yes`, so the key goes to the focused widget; pressing it on `yes`
  // would send accepted instead of declined.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  harness().settle();
  EXPECT_EQ(stage.sent, std::vector<ResponseStatus>{ResponseStatus::declined});
  EXPECT_EQ(stage.dismissed, 1);
}

TEST(ResponseStatusSelectorView, SnapshotsInLightAndDark) {
  // Keeps a folder set by the caller and otherwise picks one beside the test program.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/components").toLocal8Bit());
  }
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SelectorStage stage(ResponseStatus::tentative, appearance);
    const std::string name = std::string("response-selector-") + (appearance == ZelCore::Appearance::light ? "light" : "dark");
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name)));
  }
}

}  // namespace
}  // namespace Vorna::Testing
