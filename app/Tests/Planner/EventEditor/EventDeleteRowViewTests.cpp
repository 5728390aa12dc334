/*
 * Drives the editor's delete row on a staged window, from the trash button through the
 * confirmation to the callback that reports the deletion. Confirming a single event raises a
 * count, while confirming a repeating one passes on the option chosen in the scope view;
 * cancelling reports nothing. The callbacks write into a record that each test holds. The harness
 * has to settle after a click, confirm or cancel before a test looks for the confirmation or
 * expects it gone.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <optional>
#include <vector>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/RecurringEventDeletionView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Planner/EventEditor/EventDeleteRowView.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorViewTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/OverlayHost.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;

// A count and a list rather than flags, so that a deletion sent twice or in the wrong order is
// noticed. The row's callbacks hold a reference to it, so it has to live as long as they can fire.
struct Deletions {
  int single = 0;
  std::vector<RecurringDeletionOption> recurring;
};

// Both callbacks are given whatever the kind of event, so a deletion sent through the wrong one is
// recorded too.
std::unique_ptr<EventDeleteRowView> deleteRow(Deletions& sent, bool repeating, EventDeletionConfirmationContext context = {}) {
  return std::make_unique<EventDeleteRowView>(EventDeleteRowView::Props{
      .deletionContext = context,
      .eventTitle = "Standup",
      .isRepeating = repeating,
      .eventSource = ZelCore::CalendarSource::googleCalendar("me@x.org"),
      .onDelete = [&sent] { ++sent.single; },
      .onDeleteRecurring = [&sent](RecurringDeletionOption option) { sent.recurring.push_back(option); }});
}

// Null means either no open confirmation or one without a scope choice, so a test expecting null
// has to assert first that the confirmation is open.
RecurringEventDeletionView* scope(const EventDeleteRowView& row) {
  return row.confirmation() ? row.confirmation()->findChild<RecurringEventDeletionView*>() : nullptr;
}

void openConfirmation(EventDeleteRowView& row) {
  UI::Testing::click(row.trashButton());
  harness().settle();
}

TEST(EventDeleteRowView, ASingleEventIsDeletedAfterItsConfirmation) {
  EditorStage stage;
  Deletions sent;
  auto& row = stage.place(deleteRow(sent, false, {.hasOtherParticipants = true, .isOwner = true}));
  EXPECT_EQ(row.trashButton().accessibleName(), "Delete event");
  openConfirmation(row);
  ASSERT_NE(row.confirmation(), nullptr);
  const QStringList texts = UI::Testing::Harness::texts(*row.confirmation());
  EXPECT_TRUE(texts.contains("Delete this event?"));
  // Others take part and the user is the owner, which selects the owner wording. It is looked up
  // by key so that a new wording does not break the test.
  EXPECT_TRUE(texts.contains(QString::fromStdString(
      LocalizedStringKey("event_editor.delete_confirmation.description.owner").localizedText().value_or(""))));
  EXPECT_EQ(scope(row), nullptr);  // no scope for a single event
  UI::Testing::click(UI::Testing::Harness::find(*row.confirmation(), "Cancel"));
  harness().settle();
  EXPECT_EQ(row.confirmation(), nullptr);
  EXPECT_EQ(sent.single, 0);

  // The second opening also shows that a cancelled confirmation leaves the row usable.
  openConfirmation(row);
  row.confirmation()->confirm();
  harness().settle();
  EXPECT_EQ(sent.single, 1);
  EXPECT_TRUE(sent.recurring.empty());
  EXPECT_EQ(row.confirmation(), nullptr);  // it closes with the send
}

TEST(EventDeleteRowView, ARepeatingEventsScopeStartsAtThisEventEachTimeItOpens) {
  EditorStage stage;
  Deletions sent;
  auto& row = stage.place(deleteRow(sent, true));
  openConfirmation(row);
  ASSERT_NE(scope(row), nullptr);
  EXPECT_TRUE(UI::Testing::Harness::texts(*row.confirmation()).contains("Delete repeating \"Standup\" event?"));
  // The choice is moved off its default before cancelling, so that a selection surviving the close
  // would show at the next opening.
  scope(row)->choose(RecurringDeletionOption::allEvents);
  row.confirmation()->cancel();
  harness().settle();
  EXPECT_TRUE(sent.recurring.empty());

  openConfirmation(row);  // reopened: this event again
  EXPECT_EQ(scope(row)->selectedOption(), RecurringDeletionOption::thisEvent);
  // Confirmed without touching the scope, so the default option is what gets sent.
  row.confirmation()->confirm();
  harness().settle();
  openConfirmation(row);
  scope(row)->choose(RecurringDeletionOption::thisAndFollowing);
  row.confirmation()->confirm();
  harness().settle();
  EXPECT_EQ(sent.recurring,
            (std::vector<RecurringDeletionOption>{RecurringDeletionOption::thisEvent, RecurringDeletionOption::thisAndFollowing}));
  EXPECT_EQ(sent.single, 0);
}

TEST(EventDeleteRowView, SnapshotsOfTheConfirmation) {
  // The font factor is shared beyond this test, which is why it goes back to 1.0 at the end.
  Platform::Shared factor(ZelCore::fontFactor);
  for (const double scale : {1.0, 1.4}) {
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      EditorStage stage(appearance);
      Deletions sent;
      // The stage grows with the font, from 460 by 520 to 644 by 728 at 1.4, so that the larger
      // text has room.
      auto& row = stage.place(deleteRow(sent, true, {.hasOtherParticipants = true, .isOwner = false}),
                              {static_cast<int>(460 * scale), static_cast<int>(520 * scale)});
      openConfirmation(row);
      EXPECT_TRUE(QFile::exists(harness().snapshot(
          stage.window, std::string("delete-confirmation-") + EditorStage::name(appearance) + (scale > 1 ? "-1.4" : ""))));
      row.confirmation()->cancel();
      harness().settle();
    }
  }
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
