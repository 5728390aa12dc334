#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Tests/CalendarStore/CalendarStoreFixture.hpp"

namespace Platform::Testing {
namespace {

const std::string oneEvent = calendarText(
    "BEGIN:VEVENT\r\nUID:one\r\nDTSTART:20240610T100000Z\r\nDTEND:20240610T110000Z\r\nSUMMARY:One\r\nEND:VEVENT\r\n");

// The store on a TestMainLoop: its strand and the main actor are the test's thread, so signals and
// watcher reads happen only inside runUntilIdle.
class CalendarStoreWatchTest : public CalendarStoreTest {
 public:
  CalendarStoreWatchTest()
      : observation_(NotificationCenter::defaultCenter().observe(
            std::string(CalendarStore::changedSignalName), [this, thread = std::this_thread::get_id()](const Signal&) {
              // This store's signals come through the loop, on this thread; those of stores of
              // earlier cases in the process can still reach the centre on the pool's threads.
              if (std::this_thread::get_id() == thread) ++signals_;
            })) {}

  // The store's timers and watcher live on the loop, so the store goes first.
  ~CalendarStoreWatchTest() override { store_.reset(); }

  void open(bool watch) {
    auto withWatch = options();
    withWatch.watch = watch;
    withWatch.debounce = std::chrono::milliseconds(20);
    store_ = std::make_unique<CalendarStore>(withWatch, loop_.executor());
    store_->calendarsForEvents();
    loop_.runUntilIdle();
    signals_ = 0;
  }

  // Runs the loop until a signal arrives or a bounded time passes (the real inotify path only).
  void waitForSignal(int atLeast = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (signals_ < atLeast && std::chrono::steady_clock::now() < deadline) {
      loop_.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Then past the debounce once more, to see that nothing else follows.
    const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < quiet) {
      loop_.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  TestMainLoop loop_;
  int signals_ = 0;
  NotificationCenter::Observation observation_;
};

// A store that follows its folders hears of every change from the watcher: a reset (every access
// request and change signal asks for one) lists and measures no file again, and the watcher still
// brings the change. A store that does not follow them reads what changed at the reset.
TEST_F(CalendarStoreWatchTest, AResetOfAFollowedStoreLeavesTheChangesToTheWatcher) {
  const std::string renamed = calendarText(
      "BEGIN:VEVENT\r\nUID:one\r\nDTSTART:20240610T100000Z\r\nDTEND:20240610T110000Z\r\nSUMMARY:Renamed\r\n"
      "END:VEVENT\r\n");
  const auto title = [this] { return store_->eventWithIdentifier("one")->title; };
  put("cal", "one.ics", oneEvent);
  open(true);
  put("cal", "one.ics", renamed);
  store_->reset();
  EXPECT_EQ(title(), "One") << "the reset read nothing again";
  waitForSignal();
  EXPECT_EQ(title(), "Renamed");
  EXPECT_EQ(signals_, 1);

  put("cal", "one.ics", oneEvent);
  open(false);
  put("cal", "one.ics", renamed);
  store_->reset();
  EXPECT_EQ(title(), "Renamed");
}

TEST_F(CalendarStoreWatchTest, NewOwnerAddressesReReadWhoTheUserIsAndSignalOnce) {
  put("cal", "invite.ics",
      calendarText("BEGIN:VEVENT\r\nUID:invite\r\nDTSTART:20240610T100000Z\r\nDTEND:20240610T110000Z\r\n"
                   "ATTENDEE;PARTSTAT=DECLINED:mailto:work@example.com\r\nEND:VEVENT\r\n"));
  open(false);
  const auto isUser = [this] { return store_->eventWithIdentifier("invite")->attendees().at(0).isCurrentUser; };
  ASSERT_FALSE(isUser());
  store_->setOwnerAddresses({" ignored ", "MAILTO:Work@Example.com"});
  loop_.runUntilIdle();
  EXPECT_TRUE(isUser());
  EXPECT_EQ(signals_, 1);
  store_->setOwnerAddresses({"mailto:work@example.com", " ignored "});  // the same set, normalised
  store_->setOwnerAddresses({"ignored ", "work@example.com"});
  loop_.runUntilIdle();
  EXPECT_EQ(signals_, 2) << "only a changed set re-reads";
}

// Who the user is among the attendees is decided when a value is handed out: an address that
// arrives after the full read (a signed-in user's, once the workspace is read) reads no file
// again. Shown by a file changed behind the back of a store that does not follow its folders: the
// new addresses answer at once and the old text stays until the store is told to look.
TEST_F(CalendarStoreWatchTest, NewOwnerAddressesReadNoFileAgain) {
  const auto invite = [](const char* title) {
    return calendarText(std::string("BEGIN:VEVENT\r\nUID:invite\r\nDTSTART:20240610T100000Z\r\nDTEND:20240610T110000Z\r\n"
                                    "SUMMARY:") +
                        title +
                        "\r\nORGANIZER:mailto:boss@example.com\r\n"
                        "ATTENDEE;PARTSTAT=ACCEPTED:mailto:Work@Example.com\r\nEND:VEVENT\r\n");
  };
  put("cal", "invite.ics", invite("Read first"));
  open(false);
  put("cal", "invite.ics", invite("Changed behind the store"));
  store_->setOwnerAddresses({"work@example.com"});
  loop_.runUntilIdle();
  const auto event = store_->eventWithIdentifier("invite");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->title, "Read first") << "the new addresses read the files again";
  ASSERT_EQ(event->attendees().size(), 1u);
  EXPECT_TRUE(event->attendees()[0].isCurrentUser);
  EXPECT_FALSE(event->organizer()->isCurrentUser);
  EXPECT_EQ(signals_, 1);
  store_->setOwnerAddresses({"boss@example.com"});
  loop_.runUntilIdle();
  EXPECT_FALSE(store_->eventWithIdentifier("invite")->attendees()[0].isCurrentUser);
  EXPECT_TRUE(store_->eventWithIdentifier("invite")->organizer()->isCurrentUser);
  EXPECT_EQ(signals_, 2);
  store_->reset();
  EXPECT_EQ(store_->eventWithIdentifier("invite")->title, "Changed behind the store");
}

TEST_F(CalendarStoreWatchTest, ChecksFindChangesMadeByOtherPrograms) {
  put("cal", "one.ics", oneEvent);
  open(false);
  struct Step {
    const char* name;
    std::function<void()> change;
    bool changes;
  };
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"a file written elsewhere and renamed in",
       [&] {
         put("cal", ".partial", calendarText("BEGIN:VEVENT\r\nUID:two\r\nDTSTART:20240611T100000Z\r\nEND:VEVENT\r\n"));
         std::filesystem::rename(root_ / "cal" / ".partial", root_ / "cal" / "two.ics");
       },
       true},
      {"a file rewritten in place", [&] { put("cal", "one.ics", oneEvent + "\r\n"); }, true},
      {"a temporary file of another tool", [&] { put("cal", "x.ics.tmp", "junk"); }, false},
      {"a new calendar folder", [&] { calendarFolder("new"); }, true},
      {"a changed color file", [&] { put("new", "color", "#FF0000"); }, true},
      {"a deleted file", [&] { std::filesystem::remove(root_ / "cal" / "two.ics"); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(store().checkForChanges(), step.changes);
    loop_.runUntilIdle();
    EXPECT_EQ(signals_, step.changes ? 1 : 0);
    signals_ = 0;
  }
  EXPECT_EQ(store().calendarWithIdentifier("new")->color, (StoreColor{255, 0, 0, 255}));
  EXPECT_FALSE(store().eventWithIdentifier("two").has_value());
}

TEST_F(CalendarStoreWatchTest, OwnWritesSignalOnceAndOverflowRescans) {
  put("cal", "one.ics", oneEvent);
  open(false);
  StoreEvent event = *store().eventWithIdentifier("one");
  event.title = "Renamed";
  store().saveEvent(event, CalendarSpan::thisEvent);
  EXPECT_FALSE(store().checkForChanges());  // the store knows its own write
  loop_.runUntilIdle();
  EXPECT_EQ(signals_, 1);
  signals_ = 0;
  store().handleWatchOverflow();
  loop_.runUntilIdle();
  EXPECT_EQ(signals_, 1);
  EXPECT_EQ(store().eventWithIdentifier("one")->title, "Renamed");
}

TEST_F(CalendarStoreWatchTest, AChangeOfTheCurrentZoneRereadsFloatingTimes) {
  put("cal", "f.ics", calendarText("BEGIN:VEVENT\r\nUID:f\r\nDTSTART:20240110T090000\r\nEND:VEVENT\r\n"));
  open(false);
  EXPECT_EQ(store().eventWithIdentifier("f")->startDate, utc(2024, 1, 10, 8));
  zone_ = "America/New_York";
  EXPECT_EQ(store().eventWithIdentifier("f")->startDate, utc(2024, 1, 10, 14));
  loop_.runUntilIdle();
  EXPECT_EQ(signals_, 1);
}

TEST_F(CalendarStoreWatchTest, InotifyReportsAForeignChangeOnceAfterTheDebounce) {
  put("cal", "one.ics", oneEvent);
  open(true);
  if (!store().isWatching()) {
    GTEST_SKIP() << "inotify is not available here";
  }
  put("cal", "two.ics", calendarText("BEGIN:VEVENT\r\nUID:two\r\nDTSTART:20240611T100000Z\r\nEND:VEVENT\r\n"));
  put("cal", "three.ics", calendarText("BEGIN:VEVENT\r\nUID:three\r\nDTSTART:20240611T100000Z\r\nEND:VEVENT\r\n"));
  waitForSignal();
  EXPECT_EQ(signals_, 1);
  EXPECT_TRUE(store().eventWithIdentifier("three").has_value());
  // The store's own write: one signal, and the watcher's rescan finds nothing new.
  signals_ = 0;
  StoreEvent event = *store().eventWithIdentifier("one");
  event.title = "Mine";
  store().saveEvent(event, CalendarSpan::thisEvent);
  waitForSignal();
  EXPECT_EQ(signals_, 1);
}

class CalendarStoreAccessTest : public CalendarStoreTest {};

TEST_F(CalendarStoreAccessTest, RequestCreatesTheRootAndAPersonalCalendarOnce) {
  EXPECT_EQ(store().authorizationStatus(), CalendarAuthorizationStatus::notDetermined);
  EXPECT_TRUE(store().calendarsForEvents().empty());
  EXPECT_TRUE(store().requestFullAccessToEvents());
  EXPECT_EQ(store().authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
  EXPECT_EQ(std::filesystem::status(root_).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  const auto calendars = store().calendarsForEvents();
  ASSERT_EQ(calendars.size(), 1u);
  EXPECT_EQ(calendars[0].calendarIdentifier, "personal");
  EXPECT_EQ(calendars[0].title, "Personal");
  EXPECT_TRUE(calendars[0].allowsContentModifications);
  EXPECT_TRUE(store().requestFullAccessToEvents());
  EXPECT_EQ(store().calendarsForEvents().size(), 1u);
}

TEST_F(CalendarStoreAccessTest, AnExistingCalendarIsNotJoinedByAnother) {
  calendarFolder("work");
  EXPECT_EQ(store().authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
  EXPECT_TRUE(store().requestFullAccessToEvents());
  EXPECT_FALSE(std::filesystem::exists(root_ / "personal"));
}

TEST_F(CalendarStoreAccessTest, AnInaccessibleRootIsDeniedAndAFileRestricted) {
  calendarFolder("work");
  auto refused = options();
  refused.canAccess = [](const std::filesystem::path&, int) { return false; };
  restart(refused);
  EXPECT_EQ(store().authorizationStatus(), CalendarAuthorizationStatus::denied);
  EXPECT_FALSE(store().requestFullAccessToEvents());
  std::filesystem::remove_all(root_);
  std::ofstream(root_) << "not a folder";
  restart(options());
  EXPECT_EQ(store().authorizationStatus(), CalendarAuthorizationStatus::restricted);
  EXPECT_FALSE(store().requestFullAccessToEvents());
}

}  // namespace
}  // namespace Platform::Testing
