#include <gtest/gtest.h>

#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"

using Vorna::MeetingLinkDisplayInfo;

TEST(MeetingLinkDisplayInfo, onlyTheMeetHostsNewPathIsThePlaceholderOfAConferenceBeingMade) {
  struct Row {
    const char* url;
    bool pending;
  };
  const Row links[] = {
      {"https://meet.google.com/new", true},
      {"https://MEET.google.com/NEW/", true},
      {"https://meet.google.com//new//", true},
      {"https://meet.google.com/abc-defg-hij", false},
      {"https://meet.google.com/new/abc", false},
      {"https://meet.google.com/", false},
      {"https://zoom.us/new", false},
      {"https://meet.google.com.example.org/new", false},
      {"new", false},
      {"", false},
  };
  for (const Row& row : links) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(MeetingLinkDisplayInfo::isPendingMeetPlaceholder(row.url), row.pending);
  }
}
