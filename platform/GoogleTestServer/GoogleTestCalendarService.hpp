#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/Json.hpp"
#include "platform/GoogleTestServer/GoogleTestCaller.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Platform {

// The Calendar v3 part of the fake Google service: the requests below "/calendar/v3", answered
// for the caller their token names, in Google's shapes, kinds and error bodies.
//
// Calendars have one owner each (an account's primary calendar has its e-mail as id) and appear
// in calendar lists with an access role; a calendar may also be shared with an account, without
// being listed, as "reader" (full items) or "freeBusyReader" (only id, status, start and end).
// Every write counts up a change sequence per calendar; a sync token names a point of it, and a
// listing with one returns what changed since (deletions as "cancelled"). Recurring events are
// expanded with libical when singleEvents asks for instances; moved and cancelled instances are
// exceptions stored beside their series. Safe to use from the server's threads.
class GoogleTestCalendarService {
 public:
  struct Calendar {
    std::string id;
    std::string summary;
    std::string colorId = "1";
    std::string timeZone = "UTC";
    std::string description;
  };

  // `now` stamps created and updated and bounds the expansion of endless series (four years on).
  explicit GoogleTestCalendarService(std::function<Date()> now);
  ~GoogleTestCalendarService();
  GoogleTestCalendarService(const GoogleTestCalendarService&) = delete;
  GoogleTestCalendarService& operator=(const GoogleTestCalendarService&) = delete;

  // A calendar owned by `ownerEmail`, listed for it with the role "owner"; with `primary` its id
  // is the owner's e-mail whatever `calendar.id` says. Returns the id.
  std::string addCalendar(const std::string& ownerEmail, Calendar calendar, bool primary = false);
  // Lists a calendar for another account with a role: "writer", "reader" or "freeBusyReader".
  void listCalendar(const std::string& email, const std::string& calendarID, const std::string& accessRole);
  // Lets `email` read a calendar without listing it ("reader" or "freeBusyReader"), as a
  // colleague's primary calendar is read by giving the colleague's e-mail as calendar id.
  void shareCalendar(const std::string& calendarID, const std::string& email, const std::string& accessRole);
  // Stores an event as an insert would (id, kind, etag, iCalUID, times filled in when missing);
  // returns its id. An event with recurringEventId and originalStartTime is an exception of that
  // series: a moved instance, or with status "cancelled" a deleted one.
  std::string addEvent(const std::string& calendarID, Json event);
  // Every sync token given so far answers 410 from now on.
  void invalidateSyncTokens();
  // The stored event (an exception included), as the store holds it.
  std::optional<Json> storedEvent(const std::string& calendarID, const std::string& eventID) const;

  // Answers a request routed below "/calendar/v3" (its segments are the rest of the path).
  TestResponse answer(const RecordedRequest& request, const GoogleTestCaller& caller);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
