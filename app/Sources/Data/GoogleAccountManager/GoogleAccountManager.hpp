#pragma once

// The connected Google accounts: their one keyring item ("google_accounts", or
// "google_accounts.fake" while the run uses the local fake service, so a fake run never touches
// the real list), the browser sign-in that adds one, the refresh of an account's tokens and the
// purge of a removed account's calendars and events. Nothing is cached: every operation reads the
// item anew, and every change writes the whole list. E-mails are always compared normalised
// (trimmed, lower case); a record keeps the text the ID token gave.
//
// A keyring that is locked or cannot be reached is an error (Platform::KeychainError), never an
// empty list, and so is a write that failed: an operation that fails has written nothing.
//
// Every Google Calendar call of an account first makes sure of the account (its errors come before
// any request), then waits its turn in the request queue; when the queue starts it, the account's
// token is taken as it is at that moment, so no request carries another account's token or one
// that ran out while it waited. Google's answers pass on unchanged (GoogleApi::ApiError with the
// HTTP status as code, transport failures as HttpError); a reply of the wrong kind and a request
// the queue dropped end in GoogleCalendarError failedToFetchEvents.
// Reached through the key `googleAccountManager`.

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarEventField.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccount.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManagerKey.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleCalendarIncrementalSyncOutcome.hpp"
#include "app/Sources/Data/Models/GoogleCalendarColors.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/GoogleApi/CalendarListEntry.hpp"
#include "platform/GoogleApi/Event.hpp"
#include "platform/GoogleApi/EventsPage.hpp"
#include "platform/GoogleApi/Query.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/OAuth/AuthorizationRequest.hpp"
#include "platform/OAuth/AuthorizationSession.hpp"
#include "platform/OAuth/OAuthAuthState.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"

namespace Platform {
class Calendar;
}

namespace Vorna {

class EventCacheManager;
struct GoogleServiceSettings;

class GoogleAccountManager : public Platform::Actor, public std::enable_shared_from_this<GoogleAccountManager> {
 public:
  static constexpr std::string_view accountsKey = "google_accounts";
  static constexpr std::string_view fakeAccountsKey = "google_accounts.fake";
  // A token that expires within this many seconds counts as expired, so no request leaves with a
  // token that runs out on its way.
  static constexpr double expiryMarginSeconds = 60;

  GoogleAccountManager() = default;
  virtual ~GoogleAccountManager() = default;
  GoogleAccountManager(const GoogleAccountManager&) = delete;
  GoogleAccountManager& operator=(const GoogleAccountManager&) = delete;

  // -- the list

  // The stored accounts in stored order; none without an item. A list with damaged elements is
  // rewritten with the ones that still read (the rewrite's own failure is logged); a list of which
  // nothing reads throws its JsonError and stays as it is.
  [[nodiscard]] virtual Platform::Async<std::vector<GoogleAccount>> loadAccounts();
  // The e-mails of the stored accounts, read without the actor and without repairing the list
  // (the elements that still read count); none, logged, when the item cannot be read. The local
  // calendars take them as the user's addresses when they open.
  static std::vector<std::string> storedAccountEmails();
  // Replaces the first stored account with the same e-mail, or appends the record.
  [[nodiscard]] virtual Platform::Async<void> upsertAccount(GoogleAccount account);
  // Replaces the stored account with the same e-mail; false (nothing written) when there is none.
  [[nodiscard]] virtual Platform::Async<bool> updateExistingAccount(GoogleAccount account);
  // Removes every account with that e-mail and writes the list (also when none was stored); with
  // `purgeData`, then removes its calendars and events from the program (purgeAccountData).
  [[nodiscard]] virtual Platform::Async<void> removeAccount(std::string email, bool purgeData);
  // Takes the account's calendars out of "allCalendars" and its events (by their source account,
  // and Google events in its calendars) out of "allEvents", the selection, the highlight, the
  // pending creations and the event cache, and clears "defaultCalendarID" naming one of those
  // calendars. Never fails.
  [[nodiscard]] virtual Platform::Async<void> purgeAccountData(std::string email);

  // -- sign-in

  // Runs the browser sign-in and stores the account it gives, with its refresh token (or the one
  // already stored for that e-mail when Google sends none). Throws GoogleAccountError
  // configurationError before anything else when Google is not set up, authenticationFailed when
  // no window shows or the reply names no account, an OAuthError as the sign-in ended, and what
  // loading or storing the list threw. Then passes every account's e-mail to the local calendars.
  [[nodiscard]] virtual Platform::Async<GoogleAccount> authenticateNewAccount();
  // Cancels the sign-in in progress (it ends with OAuthError cancelled); nothing without one.
  [[nodiscard]] virtual Platform::Async<void> cancelSignIn();
  // Whether a sign-in is in progress.
  [[nodiscard]] Platform::Async<bool> isSigningIn();

  // -- account access

  // The stored account of that e-mail with an access token that holds for more than
  // expiryMarginSeconds, refreshed and stored anew first when it did not. Throws accountNotFound
  // (also when the account was removed while its token was refreshed), authenticationFailed
  // (no stored state), refreshTokenMissing, tokenExpired (the refresh gave no token or expiry),
  // configurationError, or the OAuthError of the refresh (invalidGrant for a revoked one).
  [[nodiscard]] virtual Platform::Async<GoogleAccount> getValidAccount(std::string email);
  // The stored OAuth state of the account; nothing without the account or a state. Throws
  // OAuthError invalidState for bytes that are not one.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::OAuthAuthState>> restoreAuthState(std::string email);

  // -- Google Calendar requests

  // Queues the query for the account and waits for its reply, checked to be of the kind the query
  // expects. The account's token is taken with getValidAccount when the queue starts the request;
  // if that fails, "Missing Google Calendar authorizer for <label>" is logged and the caller gets
  // that error. `callingFunction` names the caller in every log line.
  [[nodiscard]] Platform::Async<Platform::Json> enqueueCalendarQuery(Platform::GoogleApi::Query query, std::string email,
                                                                     int quotaUnits,
                                                                     GoogleCalendarRequestPriority priority,
                                                                     std::string callingFunction);
  // The same for a query whose reply carries nothing (a deletion): any 2xx reply is success.
  [[nodiscard]] Platform::Async<void> enqueueCalendarQueryVoid(Platform::GoogleApi::Query query, std::string email,
                                                               int quotaUnits, GoogleCalendarRequestPriority priority,
                                                               std::string callingFunction);
  // Whether Google answered that the thing asked for is not there: an ApiError with status 404, or
  // whose message, lower-cased, has "not found" or "resource has been deleted". A transport or
  // account error never is.
  static bool isNotFoundOrDeletedError(const std::exception& error);

  // -- calendars

  // Stores Google's colour palette in "googleCalendarColors.json" (one for every account; each
  // fetch replaces it whole). At priority normal.
  [[nodiscard]] virtual Platform::Async<void> fetchCalendarColors(std::string email);
  // Refreshes the palette, then reads every page of the account's calendar list at `priority` and
  // records each entry in "allCalendars" (a new one visible, a known one keeping its visibility).
  // After the complete list, this account's calendars it no longer has leave "allCalendars" (and
  // "defaultCalendarID" when it named one). Returns every entry in the server's order, those
  // without an id included; such an entry is not stored. A failure stores nothing more.
  [[nodiscard]] virtual Platform::Async<std::vector<Platform::GoogleApi::CalendarListEntry>> fetchCalendarList(
      std::string email, GoogleCalendarRequestPriority priority);

  // The calendar an entry of `email`'s list is recorded as, its colour from the palette's
  // calendar colours (the accent colour without one); visible.
  static ZelCore::UserCalendar userCalendar(const Platform::GoogleApi::CalendarListEntry& entry,
                                            const std::string& email,
                                            const std::optional<GoogleCalendarColors>& palette);
  // Records the calendar in "allCalendars": in the place of the one with its id, keeping that
  // one's visibility, else at the end.
  static void upsertGoogleCalendar(ZelCore::UserCalendar calendar);
  // The palette as stored from a colors reply: kind "calendar#colors", "updated" in RFC 3339 (empty
  // without one), and each palette that is a map of colour ids to maps of texts (else empty).
  static GoogleCalendarColors storedColors(const Platform::Json& reply);

  // -- events (every request at priority high)
  //
  // An `eventID` is Google's id of the event or the planner's key of it in this account
  // (ZelCore::googleEventKey): Google is sent its own id, "allEvents" is changed under the key.

  // Creates the event in the calendar and adds Google's copy to "allEvents" (unless an event of its
  // id is there) and to the event cache; a reply that does not read as an event is still returned.
  // Throws GoogleCalendarError invalidRecurrenceRule before any request for a repeat rule line
  // that is not well formed (GoogleRecurrenceLines).
  [[nodiscard]] virtual Platform::Async<Platform::GoogleApi::Event> createCalendarEvent(std::string email,
                                                                                       std::string calendarID,
                                                                                       Platform::GoogleApi::Event event,
                                                                                       std::string sendUpdates);
  // Deletes the event and its local copies (the cache's instances of a series with it). An event
  // Google no longer has (404, "Resource has been deleted") counts as deleted. Throws
  // accountNotFound before any request for an e-mail without an account.
  [[nodiscard]] virtual Platform::Async<void> deleteCalendarEvent(std::string email, std::string calendarID,
                                                                  std::string eventID, std::string sendUpdates);
  // The event as Google has it; nothing local changes.
  [[nodiscard]] virtual Platform::Async<Platform::GoogleApi::Event> fetchCalendarEvent(std::string email,
                                                                                      std::string calendarID,
                                                                                      std::string eventID);
  // Reads the event, applies the changes (the copy in "allEvents" at once) and sends what changed
  // as a patch; with nothing changed, returns the event as read. When Google refuses the patch,
  // the copy in "allEvents" goes back to what it was, unless something replaced it meanwhile.
  // A repeat rule line that is not well formed ends it with GoogleCalendarError
  // invalidRecurrenceRule before any request, as it ends a creation.
  [[nodiscard]] virtual Platform::Async<Platform::GoogleApi::Event> updateCalendarEvent(
      std::string email, std::string calendarID, std::string eventID, std::vector<GoogleCalendarEventField> updates,
      std::string sendUpdates);
  // Asks Google for a Meet conference on the event; an event with a video link already is
  // returned as read. The local copies are left to the next sync.
  [[nodiscard]] virtual Platform::Async<Platform::GoogleApi::Event> addGoogleMeetConference(std::string email,
                                                                                           std::string calendarID,
                                                                                           std::string eventID,
                                                                                           std::string sendUpdates);
  // Moves a plain event to another calendar of the account and its copy in "allEvents" with it.
  // Throws destinationCalendarNotFound (not in the account's list), insufficientCalendarAccess (no
  // owner or writer there) or invalidEventTypeForMove (not a "default" event) before the move.
  [[nodiscard]] virtual Platform::Async<Platform::GoogleApi::Event> moveCalendarEvent(std::string email,
                                                                                     std::string sourceCalendarID,
                                                                                     std::string eventID,
                                                                                     std::string destinationCalendarID,
                                                                                     std::string sendUpdates);

  // Writes the changes, in order, into the Google event and into its copy in "allEvents" under the
  // key `eventKey` (when it holds one). Dates go as all-day dates (EventUtils::allDayDate in the
  // current zone) when the event is all-day; a new bound keeps the zone of the old one, and a timed
  // bound without one gets the current zone, which Google asks of repeating events.
  static void applyEventUpdates(Platform::GoogleApi::Event& event, const std::string& eventKey,
                                const std::vector<GoogleCalendarEventField>& updates);
  // The attendee Google is sent for a participant; an unanswered one "needsAction".
  static Platform::GoogleApi::EventAttendee makeGoogleAttendee(const ZelCore::Participant& participant);

  // -- reading events

  using FetchProgress = std::function<void(const std::string& email, int finished, int total)>;
  using FetchOutcomes = std::vector<std::pair<std::string, GoogleCalendarIncrementalSyncOutcome>>;

  // Every calendar of the account's list, in its order, by calendar id ("primary" for an entry
  // without one): an incremental sync from the stored token, else a full sync of
  // defaultSyncWindow; a token Google no longer takes gives `TokenExpired` with a full sync. A
  // calendar Google refuses the account (403, 404) is skipped with an error line; any other failure
  // fails the whole fetch. Stores no token: each result carries its own. `progress`, when given,
  // hears (email, calendars done, calendars).
  [[nodiscard]] virtual Platform::Async<FetchOutcomes> fetchEvents(std::string email,
                                                                   GoogleCalendarRequestPriority priority,
                                                                   FetchProgress progress = {});
  // Every event of the calendar in the range, page by page, and the token the last page gave.
  [[nodiscard]] virtual Platform::Async<GoogleCalendarIncrementalSyncResult> fullSyncOneCalendar(
      std::string email, std::string calendarId, Platform::GoogleApi::CalendarListEntry calendarEntry,
      CalendarFetchRange range, GoogleCalendarRequestPriority priority);
  // What changed since the token: events, cancelled ids and the next token. When Google no longer
  // takes the token (410) it is removed from the store and GoogleAccountError syncTokenExpired
  // (with the calendar and the account) is thrown; other errors leave it.
  [[nodiscard]] virtual Platform::Async<GoogleCalendarIncrementalSyncResult> fetchCalendarEventsIncrementalWithToken(
      std::string storedToken, std::string email, std::string calendarId,
      Platform::GoogleApi::CalendarListEntry calendarEntry, GoogleCalendarRequestPriority priority);
  // Another person's events in the range, read with the account's access to their calendar (named
  // by their trimmed, lower-cased address) and shown in their overlay colour. Nothing is stored.
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::Event>> fetchParticipantCalendarEvents(
      std::string email, std::string participantEmail, CalendarFetchRange range, GoogleCalendarRequestPriority priority);
  // Two years back to three years on, in whole years of `calendar`; from now to now where it
  // cannot count them.
  static CalendarFetchRange defaultSyncWindow(Platform::Date now, const Platform::Calendar& calendar);

  // -- other Google APIs

  // Sends the request with the account's token (refreshed first when it runs out) and gives the
  // body of a 2xx reply; any other reply throws its GooglePeopleError, a transport failure its
  // HttpError. A body goes as JSON.
  [[nodiscard]] virtual Platform::Async<std::string> authorizedRequest(std::string email, std::string url,
                                                                       std::string method,
                                                                       std::optional<std::string> body = std::nullopt);

  // -- pure helpers

  // The sign-in's scopes (calendar, e-mail, contacts, other contacts, directory) and
  // access_type=offline, prompt=consent.
  static Platform::AuthorizationRequest makeAuthorizationRequest();
  // The "email" claim of an ID token's payload (its middle part, base64url, padded or not);
  // nothing unless the token has three parts and the payload is a JSON object with a string there.
  static std::optional<std::string> emailFromIDToken(std::string_view idToken);

 private:
  std::vector<GoogleAccount> loadNow();
  void storeNow(const std::vector<GoogleAccount>& accounts);
  void upsertNow(GoogleAccount account);
  bool updateExistingNow(GoogleAccount account);
  void purgeNow(const std::string& email);
  [[nodiscard]] Platform::Async<GoogleAccount> signIn(GoogleServiceSettings settings);
  [[nodiscard]] Platform::Async<GoogleAccount> validAccount(std::string email);
  [[nodiscard]] Platform::Async<void> refreshOwnerAddresses();
  // What each calendar operation does before its first request: the settings are complete, the
  // account's token holds (refreshed if needed) and it has a stored sign-in state.
  [[nodiscard]] Platform::Async<GoogleAccount> authenticate(std::string email);
  [[nodiscard]] Platform::Async<Platform::Json> enqueueNow(Platform::GoogleApi::Query query, std::string email,
                                                           int quotaUnits, GoogleCalendarRequestPriority priority,
                                                           std::string callingFunction);
  // The waiting caller's one-shot reply, and what the queue runs.
  struct CalendarReplySlot;
  static Platform::Async<void> startCalendarQuery(std::weak_ptr<GoogleAccountManager> weak,
                                                  Platform::GoogleApi::Query query, std::string email,
                                                  std::string callingFunction,
                                                  std::shared_ptr<CalendarReplySlot> slot,
                                                  std::shared_ptr<const void> answerGuard);
  static Platform::Async<void> sendCalendarQuery(std::shared_ptr<GoogleAccountManager> manager,
                                                 Platform::GoogleApi::Query query, Platform::OAuthAuthorizer authorizer,
                                                 std::string callingFunction, std::shared_ptr<CalendarReplySlot> slot,
                                                 std::shared_ptr<const void> answerGuard);
  void logFailure(bool isVoid, const std::string& callingFunction, const std::exception& error) const;
  [[nodiscard]] Platform::Async<void> fetchCalendarColorsNow(std::string email);
  Platform::GoogleApi::Event eventReply(Platform::Json reply, const char* callingFunction) const;
  Platform::GoogleApi::EventsPage eventsReply(Platform::Json reply, const char* callingFunction) const;
  [[nodiscard]] Platform::Async<Platform::GoogleApi::Event> createNow(std::string email, std::string calendarID,
                                                                     Platform::GoogleApi::Event event,
                                                                     std::string sendUpdates);
  [[nodiscard]] Platform::Async<Platform::GoogleApi::Event> fetchEventNow(std::string email, std::string calendarID,
                                                                         std::string eventID);
  [[nodiscard]] Platform::Async<void> deleteNow(std::string email, std::string calendarID, std::string eventID,
                                                std::string sendUpdates);
  // Takes the account's copy of the Google event (and, from the cache, the account's instances of
  // a series of that id) away.
  void removeLocalEvent(const std::string& email, const std::string& eventID);
  static Platform::Async<void> removeThenSave(std::shared_ptr<EventCacheManager> cache, std::string email,
                                              std::string eventID);
  [[nodiscard]] Platform::Async<Platform::GoogleApi::Event> updateNow(std::string email, std::string calendarID,
                                                                     std::string eventID,
                                                                     std::vector<GoogleCalendarEventField> updates,
                                                                     std::string sendUpdates);
  [[nodiscard]] Platform::Async<Platform::GoogleApi::Event> conferenceNow(std::string email, std::string calendarID,
                                                                         std::string eventID, std::string sendUpdates);
  [[nodiscard]] Platform::Async<Platform::GoogleApi::Event> moveNow(std::string email, std::string sourceCalendarID,
                                                                   std::string eventID,
                                                                   std::string destinationCalendarID,
                                                                   std::string sendUpdates);
  [[nodiscard]] Platform::Async<FetchOutcomes> fetchEventsNow(std::string email, GoogleCalendarRequestPriority priority,
                                                              FetchProgress progress);
  [[nodiscard]] Platform::Async<GoogleCalendarIncrementalSyncResult> fullSyncNow(
      std::string email, std::string calendarId, Platform::GoogleApi::CalendarListEntry calendarEntry,
      CalendarFetchRange range, GoogleCalendarRequestPriority priority);
  [[nodiscard]] Platform::Async<GoogleCalendarIncrementalSyncResult> incrementalNow(
      std::string storedToken, std::string email, std::string calendarId,
      Platform::GoogleApi::CalendarListEntry calendarEntry, GoogleCalendarRequestPriority priority);
  [[nodiscard]] Platform::Async<std::vector<ZelCore::Event>> participantEventsNow(std::string email,
                                                                                 std::string participantEmail,
                                                                                 CalendarFetchRange range,
                                                                                 GoogleCalendarRequestPriority priority);
  [[nodiscard]] Platform::Async<std::string> authorizedRequestNow(std::string email, std::string url, std::string method,
                                                                  std::optional<std::string> body);
  [[nodiscard]] Platform::Async<std::vector<Platform::GoogleApi::CalendarListEntry>> fetchCalendarListNow(
      std::string email, GoogleCalendarRequestPriority priority);

  Platform::HttpClient http_;
  Platform::Logger logger_{"GoogleAccountManager"};
  std::optional<Platform::AuthorizationSession> currentAuthSession_;  // on the strand
  std::uint64_t signInGeneration_ = 0;  // which sign-in set currentAuthSession_
};

}  // namespace Vorna
