/*
 * Checks when the attendees row offers its reply control and how it words the guest count, calling
 * both static functions with plain values so that no view is needed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesRowContent.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna {
namespace {

using ZelCore::Participant;

// Only the address and the self mark vary between invitees; the name is empty and the reply is
// accepted.
Participant invitee(std::string email, bool isSelf) {
  return Participant(std::nullopt, std::nullopt, "", std::move(email), isSelf, ZelCore::ResponseStatus::accepted);
}

TEST(AttendeesRowContent, TheReplyControlShowsOnlyForAUserInvitedWithOthers) {
  const std::vector<Participant> invitedWithOthers{invitee("me@x.org", true), invitee("a@x.org", false)};
  EXPECT_TRUE(AttendeesRowContent::showsReplyControl(invitedWithOthers, 1));
  EXPECT_FALSE(AttendeesRowContent::showsReplyControl({invitee("me@x.org", true)}, 0));  // alone
  // The second argument is 1 as in the passing case, so only the missing self entry can turn the
  // answer to false.
  EXPECT_FALSE(AttendeesRowContent::showsReplyControl({invitee("a@x.org", false)}, 1));   // not invited
  EXPECT_FALSE(AttendeesRowContent::showsReplyControl({}, 0));
}

TEST(AttendeesRowContent, TheGuestCountIsWordedForOneAndForMany) {
  // The words come from the string catalogue, so it must be loaded before the first call, and it
  // is cleared at the end so that later tests do not find it filled.
  loadEnglishStrings();
  EXPECT_EQ(AttendeesRowContent::guestsText(0), "Add Participants");
  EXPECT_EQ(AttendeesRowContent::guestsText(1), "1 guest");
  EXPECT_EQ(AttendeesRowContent::guestsText(2), "2 guests");
  Platform::StringCatalogue::clear();
}

}  // namespace
}  // namespace Vorna
