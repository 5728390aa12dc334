/*
 * Accepts notification requests, waits for their moments and hands what falls due to the desktop
 * presenter. Adding a request restarts waitLoop, which naps until the earliest due date and calls
 * runPass; the due entries then go through present, where a delegate may choose the options, to
 * show. Shown notifications are tracked by token so that clicks, dismissals and removals can find
 * them. Shared state sits in Impl under one mutex, released before the presenter, the delegate or
 * a completion is called. Pending requests, authorisation status and badge are saved by a
 * background writer.
 */
#include "platform/Concurrency/Asio.hpp"

#include "platform/Notifications/UserNotificationCenter.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>

#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Notifications/NotificationSchedule.hpp"

namespace Platform {

namespace {

constexpr int fileVersion = 1;
// Waits are cut into naps of at most a minute, so a changed wall clock (the machine slept, the
// user set the time, the zone changed) is noticed within a minute.
constexpr double longestNap = 60.0;
constexpr std::size_t summaryLines = 5;
// Seen by the delegate's willPresent and by the desktop. The delivered list keeps the members
// under their own identifiers instead.
constexpr std::string_view summaryIdentifier = "missed-notifications";

std::string_view rawValue(NotificationAuthorizationStatus status) {
  switch (status) {
    case NotificationAuthorizationStatus::notDetermined:
      return "notDetermined";
    case NotificationAuthorizationStatus::denied:
      return "denied";
    case NotificationAuthorizationStatus::authorized:
      return "authorized";
    case NotificationAuthorizationStatus::provisional:
      return "provisional";
    case NotificationAuthorizationStatus::ephemeral:
      return "ephemeral";
  }
  return "notDetermined";
}

// Leaves notDetermined out of the search because it is also the answer for unknown text.
NotificationAuthorizationStatus authorizationFromRawValue(std::string_view raw) {
  for (const auto status : {NotificationAuthorizationStatus::denied, NotificationAuthorizationStatus::authorized,
                            NotificationAuthorizationStatus::provisional, NotificationAuthorizationStatus::ephemeral}) {
    if (rawValue(status) == raw) return status;
  }
  return NotificationAuthorizationStatus::notDetermined;
}

std::string isoText(Date date) { return ISO8601DateFormatter().string(date); }

// Runs the job before returning when already on the main actor. Jobs here lock the centre's mutex,
// so callers must not hold it.
void onMain(std::function<void()> job) {
  if (MainActor::isCurrent()) {
    job();
  } else {
    MainActor::post(std::move(job));
  }
}

Duration napLength(double seconds) {
  // Rounds up so that a tiny remainder still sleeps for at least one tick instead of spinning. 90
  // s left gives a 60 s nap, after which the loop measures again; 0.25 s gives 250,000,000 ticks.
  return Duration(static_cast<Duration::rep>(std::ceil(std::min(seconds, longestNap) * 1e9)));
}

// One notification standing for several that were missed while the program was not running.
Notification missedSummary(const std::vector<Notification>& missed, Date now) {
  NotificationContent content;
  content.title = localized("Missed notifications");
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < missed.size() && i < summaryLines; ++i) {
    lines.push_back(missed[i].request.content.title);
  }
  // Seven missed notifications give five titles and "and 2 more", six lines in all.
  if (missed.size() > summaryLines) {
    lines.push_back(localizedFormat("and %lld more", static_cast<long long>(missed.size() - summaryLines)));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) content.body += "\n";
    content.body += lines[i];
  }
  // Starts at the lowest level so that the maximum taken below ends at the most urgent member.
  // That relies on the enumerators being declared from least to most urgent.
  content.interruptionLevel = NotificationInterruptionLevel::passive;
  for (const auto& notification : missed) {
    const auto& member = notification.request.content;
    if (member.sound && !content.sound) content.sound = NotificationSound::defaultSound();
    // The largest badge wins; if no member has one, the summary leaves the badge alone.
    if (member.badge && (!content.badge || *member.badge > *content.badge)) content.badge = member.badge;
    content.interruptionLevel = std::max(content.interruptionLevel, member.interruptionLevel);
  }
  return {now, {std::string(summaryIdentifier), std::move(content), std::nullopt}};
}

}  // namespace

std::filesystem::path defaultPendingNotificationsFile() {
  return AppPaths::dataDirectory() / "pending-notifications.json";
}

// Held by shared_ptr so that background jobs and callbacks can keep weak references. They may
// briefly outlast the centre, which is why `stopped` exists as well.
struct UserNotificationCenter::Impl : std::enable_shared_from_this<UserNotificationCenter::Impl> {
  explicit Impl(UserNotificationCenterConfiguration configuration)
      : config(std::move(configuration)), writer(Executors::makeSerial(TaskPriority::utility)) {}

  // One delivered notification; the members of a summary share its token.
  struct Delivered {
    std::uint64_t token;
    Notification notification;
  };

  UserNotificationCenterConfiguration config;
  const Logger logger{"UserNotificationCenter"};
  // Serial and low priority, so saving neither blocks callers nor runs two queued writes at once.
  Executor writer;

  // Guards the members from `schedule` to `waiting`. It is not recursive, so a callback that
  // re-enters the centre while it is held would deadlock.
  mutable std::mutex mutex;
  NotificationSchedule schedule;
  NotificationAuthorizationStatus authorization = NotificationAuthorizationStatus::notDetermined;
  int badge = 0;
  // Kept in memory only: it is not part of the saved data, so it starts empty on each launch.
  std::vector<Delivered> delivered;
  // Grows with each notification shown, so a lower token is an older one.
  std::uint64_t nextToken = 1;
  std::weak_ptr<UserNotificationCenterDelegate> delegate;
  // True while memory holds changes that the pending file does not.
  bool dirty = false;
  // True while a write job is queued; further changes ride along with it instead of queueing more.
  bool writeScheduled = false;
  bool serviceWarningLogged = false;
  bool stopped = false;
  ScopedTask waiting;

  // Serialises whole writes. Where both are needed it is taken before `mutex`; the reverse order
  // could deadlock.
  std::mutex fileMutex;

  // --- the pending file ---

  void load() {
    // Runs from make before the centre is shared, so it takes no lock. No configured file means
    // nothing is loaded or saved.
    if (!config.pendingFile) return;
    const auto& path = *config.pendingFile;
    std::optional<std::string> text;
    try {
      text = readFileIfExists(path);
    } catch (const FileError& error) {
      // The file may be intact but unreadable just now, so it is left where it is, unlike one with
      // broken content.
      logger.error("Could not read the pending notifications: {}", priv(error.what()));
      return;
    }
    if (!text) return;
    Json json;
    try {
      json = parseJson(*text);
      requireObject(json);
    } catch (const JsonError& error) {
      setAside(path, error.what());
      return;
    }
    bool damaged = false;
    std::vector<PendingNotification> pending;
    try {
      // A missing or unknown status becomes notDetermined. Both values stay in effect even if the
      // pending list below turns out to have the wrong type.
      authorization = authorizationFromRawValue(valueOr<std::string>(json, "authorizationStatus", {}));
      badge = valueOr<int>(json, "badge", 0);
      const auto it = json.find("pending");
      if (it != json.end() && !it->is_array()) throw JsonError(JsonError::Kind::wrongType, "pending");
      if (it != json.end()) {
        for (std::size_t i = 0; i < it->size(); ++i) {
          // Caught per entry, so one bad request costs only itself and not the whole list.
          try {
            pending.push_back(PendingNotification::decode((*it)[i]));
          } catch (const JsonError& error) {
            logger.error("Skipped unreadable pending notification {}: {}", pub(i), priv(error.what()));
            damaged = true;
          }
        }
      }
    } catch (const JsonError& error) {
      setAside(path, error.what());
      return;
    }
    schedule = NotificationSchedule(std::move(pending));
    if (damaged) {
      // The readable requests stay; the file as it was is kept beside them.
      moveAsideLogged(path);
      // Only a flag here; make turns it into a write, which recreates the file from the entries
      // that were readable.
      dirty = true;
    }
  }

  void setAside(const std::filesystem::path& path, const std::string& reason) {
    logger.error("The pending notifications could not be read: {}", priv(reason));
    moveAsideLogged(path);
  }

  // A failed move is logged and otherwise ignored, so it does not keep the centre from starting.
  void moveAsideLogged(const std::filesystem::path& path) {
    try {
      const auto aside = moveAside(path);
      logger.notice("Kept the unreadable pending notifications file as {}", priv(aside.string()));
    } catch (const FileError& error) {
      logger.error("Could not move the unreadable pending notifications aside: {}", priv(error.what()));
    }
  }

  // Reads shared state, so it must be called with `mutex` held.
  std::string serialise() const {
    Json json = Json::object();
    json["version"] = fileVersion;
    json["authorizationStatus"] = std::string(rawValue(authorization));
    json["badge"] = badge;
    Json pending = Json::array();
    for (const auto& entry : schedule.pending()) pending.push_back(entry.toJson());
    json["pending"] = std::move(pending);
    return json.dump(2);
  }

  // Called with `mutex` held.
  void markDirtyLocked() {
    if (!config.pendingFile) return;
    dirty = true;
    // After the stop no job is queued, but the flag stays set so that the destructor's final write
    // picks the change up.
    if (writeScheduled || stopped) return;
    writeScheduled = true;
    // The weak reference lets Impl go while the job is still queued.
    auto job = [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->writePending();
    };
    spawn(writer, std::move(job));
  }

  void writePending() {
    if (!config.pendingFile) return;
    // Held across the snapshot and the write, so an older snapshot never overwrites a newer one.
    const std::lock_guard fileLock(fileMutex);
    std::string text;
    {
      const std::lock_guard lock(mutex);
      // Cleared together with the snapshot, under one lock: a change made during the disk write
      // then queues a new job instead of being lost.
      writeScheduled = false;
      if (!dirty) return;
      text = serialise();
      dirty = false;
    }
    try {
      writeFileAtomically(*config.pendingFile, text);
    } catch (const FileError& error) {
      logger.error("Could not save the pending notifications: {}", priv(error.what()));
      const std::lock_guard lock(mutex);
      dirty = true;  // the next change tries again
    }
  }

  // --- waiting and delivering ---

  std::optional<Date> nextDue() const {
    const std::lock_guard lock(mutex);
    if (stopped) return std::nullopt;
    // The calendar is fetched anew on each call, so a time zone change moves calendar triggers to
    // their new moment.
    return schedule.nextDueDate(config.calendar());
  }

  // Restarts the wait for the next request due; called after every change to the schedule.
  void rearm() {
    auto loop = waitLoop(weak_from_this(), config.clock, config.now);
    auto task = spawn(Executors::pool(TaskPriority::utility), std::move(loop));
    const std::lock_guard lock(mutex);
    // The centre may have been stopped between the spawn and the lock; storing the task then would
    // leave it with no one to end it.
    if (stopped) {
      task.cancel();
      return;
    }
    waiting = ScopedTask(std::move(task));
  }

  // Static, with clock and time source passed by value, so that the loop can sleep without keeping
  // Impl alive.
  static Async<void> waitLoop(std::weak_ptr<Impl> weak, ClockRef clock, std::function<Date()> now) {
    for (;;) {
      double remaining = 0;
      {
        auto self = weak.lock();
        if (!self) co_return;
        const auto due = self->nextDue();
        // Ends when nothing is pending; the next add starts a new loop through rearm.
        if (!due) co_return;
        remaining = due->timeIntervalSince(now());
        if (remaining <= 0) {
          self->runPass();
          // Looks again at once, since repeating requests have just received a new moment.
          continue;
        }
      }
      // The strong reference went out of scope above, so the centre can be destroyed during the
      // nap.
      auto sleeping = clock->sleep(napLength(remaining));
      co_await std::move(sleeping);
    }
  }

  void runPass() {
    NotificationSchedule::DuePass pass;
    {
      const std::lock_guard lock(mutex);
      if (stopped) return;
      // Taken under the lock, so two overlapping loops cannot both deliver the same occurrence.
      pass = schedule.takeDue(config.now(), config.calendar());
      if (pass.empty()) return;
      markDirtyLocked();
    }
    for (const auto& dropped : pass.dropped) {
      logger.notice("Dropped notification {} that fell due at {}, more than a day ago",
                    priv(dropped.request.identifier), pub(isoText(dropped.dueDate)));
    }
    if (pass.onTime.empty() && pass.missed.empty()) return;
    onMain([weak = weak_from_this(), pass = std::move(pass)] {
      auto self = weak.lock();
      if (!self) return;
      for (const auto& notification : pass.onTime) self->present({notification}, notification);
      // A single missed notification is shown as itself; a summary is built only from two upwards.
      if (pass.missed.size() == 1) {
        self->present(pass.missed, pass.missed.front());
      } else if (pass.missed.size() > 1) {
        // takeDue stamps all missed entries with the same moment, so the first one's date is the
        // time of the pass.
        self->present(pass.missed, missedSummary(pass.missed, pass.missed.front().date));
      }
    });
  }

  // On the main actor: asks the delegate, then shows `shown` standing for `members`.
  void present(std::vector<Notification> members, Notification shown) {
    std::shared_ptr<UserNotificationCenterDelegate> current;
    {
      const std::lock_guard lock(mutex);
      current = delegate.lock();
    }
    if (!current) {
      // With no delegate, banner, list, sound and badge are all switched on.
      show(std::move(members), std::move(shown), {true, true, true, true});
      return;
    }
    // Shared by all copies of the callback, so that only the first answer counts. A second would
    // find `members` and `shown` already moved away.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // A separate copy, because `shown` is moved into the callback in the same call that passes the
    // notification to the delegate.
    const Notification asked = shown;
    current->willPresent(asked, [weak = weak_from_this(), members = std::move(members), shown = std::move(shown),
                                 answered](NotificationPresentationOptions options) mutable {
      if (answered->exchange(true)) return;
      // The delegate may answer from another thread, while the presenter must be called on the
      // main actor.
      onMain([weak, members = std::move(members), shown = std::move(shown), options]() mutable {
        if (auto self = weak.lock()) self->show(std::move(members), std::move(shown), options);
      });
    });
  }

  void show(std::vector<Notification> members, Notification shown, NotificationPresentationOptions options) {
    // Not shown at all means no token, no delivered entry and no badge change either.
    if (!options.banner && !options.list) return;
    PresentedNotification presented;
    std::vector<std::uint64_t> freed;
    {
      const std::lock_guard lock(mutex);
      if (stopped) return;
      presented.token = nextToken++;
      presented.identifier = shown.request.identifier;
      presented.content = shown.request.content;
      presented.playSound = options.sound && shown.request.content.sound.has_value();
      // Earlier notifications with a member's identifier give way to this one. If A is on screen
      // as token 3 and B as 4, a summary of both gets token 5, replaces 3 and closes 4.
      for (const auto& member : members) {
        auto tokens = removeDeliveredLocked(member.request.identifier);
        freed.insert(freed.end(), tokens.begin(), tokens.end());
      }
      if (!freed.empty()) {
        presented.replacing = freed.front();
        freed.erase(freed.begin());
      }
      // Recorded before the presenter is called, because its completion may run at once and must
      // find the entries to undo them on failure.
      for (auto& member : members) delivered.push_back({presented.token, std::move(member)});
      if (options.badge && shown.request.content.badge && badge != *shown.request.content.badge) {
        badge = *shown.request.content.badge;
        markDirtyLocked();
      }
    }
    for (const auto token : freed) config.presenter->close(token);
    const auto token = presented.token;
    // Called without the lock, since finishedShowing takes it and may run before show returns.
    config.presenter->show(presented, [weak = weak_from_this(), token](std::optional<NotificationError> error) {
      if (auto self = weak.lock()) self->finishedShowing(token, std::move(error));
    });
  }

  void finishedShowing(std::uint64_t token, std::optional<NotificationError> error) {
    const std::lock_guard lock(mutex);
    if (!error) {
      // The service is back, so a later outage is logged again; during one outage only the first
      // failure is.
      serviceWarningLogged = false;
      return;
    }
    // A refused notification is not on screen, so all entries under its token are withdrawn.
    std::erase_if(delivered, [&](const Delivered& entry) { return entry.token == token; });
    if (error->code() == NotificationError::Code::serviceUnavailable) {
      if (serviceWarningLogged) return;
      serviceWarningLogged = true;
      logger.notice("No desktop notification service is reachable; notifications stay scheduled: {}",
                    priv(error->localizedDescription()));
    } else {
      logger.error("The desktop did not show a notification: {}", priv(error->localizedDescription()));
    }
  }

  // Removes the delivered entries with the identifier; returns the tokens nothing uses any more.
  std::vector<std::uint64_t> removeDeliveredLocked(std::string_view identifier) {
    // A set drops duplicates and sorts the tokens, so the oldest comes first and is the one show
    // replaces.
    std::set<std::uint64_t> touched;
    std::erase_if(delivered, [&](const Delivered& entry) {
      if (entry.notification.request.identifier != identifier) return false;
      touched.insert(entry.token);
      return true;
    });
    std::vector<std::uint64_t> freed;
    for (const auto token : touched) {
      // A summary stays up while any member remains. If token 7 stands for A and B, removing A
      // frees nothing and removing B then frees 7.
      const bool used = std::any_of(delivered.begin(), delivered.end(),
                                    [&](const Delivered& entry) { return entry.token == token; });
      if (!used) freed.push_back(token);
    }
    return freed;
  }

  // On the main actor: the desktop reports a click or a dismissal.
  void onPresenterEvent(const PresenterEvent& event) {
    std::optional<Notification> clicked;
    std::shared_ptr<UserNotificationCenterDelegate> current;
    {
      const std::lock_guard lock(mutex);
      // Runs on without a break so that the last match wins; summary members are stored in the
      // order they fell due.
      for (const auto& entry : delivered) {
        if (entry.token == event.token) clicked = entry.notification;  // the newest member
      }
      // The token may be gone already, when the notification was removed or replaced before the
      // event arrived.
      if (!clicked) return;
      // The desktop takes a clicked or dismissed notification away.
      std::erase_if(delivered, [&](const Delivered& entry) { return entry.token == event.token; });
      current = delegate.lock();
    }
    // Dismissals end here: the list is updated but the delegate is not told.
    if (event.kind != PresenterEvent::Kind::activated) return;
    if (!current) {
      logger.debug("A notification was clicked with no one to receive it");
      return;
    }
    NotificationResponse response{std::move(*clicked), event.actionIdentifier.empty()
                                                           ? std::string(NotificationResponse::defaultActionIdentifier)
                                                           : event.actionIdentifier};
    // The lock is released by now, so the delegate may call the centre from here.
    current->didReceive(response, [] {});
  }
};

UserNotificationCenter::UserNotificationCenter(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::make(UserNotificationCenterConfiguration configuration) {
  if (!configuration.presenter) throw std::invalid_argument("a notification centre needs a presenter");
  auto impl = std::make_shared<Impl>(std::move(configuration));
  // Loading waits until Impl is owned by a shared_ptr, because the write that may follow needs
  // weak_from_this.
  impl->load();
  {
    const std::lock_guard lock(impl->mutex);
    const auto unreachable = impl->schedule.removeUnreachable(impl->config.calendar());
    for (const auto& identifier : unreachable) {
      impl->logger.debug("Removed notification {} whose moment had passed when it was added", priv(identifier));
    }
    // Saves the list without the unreachable entries, or recreates a file that load moved aside.
    if (!unreachable.empty() || impl->dirty) impl->markDirtyLocked();
  }
  // Set before the pass below, which may show notifications at once. When make runs on the main
  // actor they are presented before it returns, so no delegate can have been set yet.
  impl->config.presenter->setEventHandler([weak = std::weak_ptr<Impl>(impl)](const PresenterEvent& event) {
    if (auto self = weak.lock()) self->onPresenterEvent(event);
  });
  // What fell due while the program was not running.
  impl->runPass();
  // Comes after the pass, so the loop starts with overdue requests already dealt with.
  impl->rearm();
  // A local subclass whose public constructor make_shared can call.
  struct Made : UserNotificationCenter {
    explicit Made(std::shared_ptr<Impl> made) : UserNotificationCenter(std::move(made)) {}
  };
  return std::make_shared<Made>(std::move(impl));
}

UserNotificationCenter::~UserNotificationCenter() {
  // Declared outside the locked block so that the task is let go only after the mutex has been
  // released.
  ScopedTask waiting;
  {
    const std::lock_guard lock(impl_->mutex);
    impl_->stopped = true;
    waiting = std::move(impl_->waiting);
  }
  impl_->config.presenter->setEventHandler({});
  // Saves on the calling thread whatever is still unsaved; with `stopped` set no later job would
  // do it.
  impl_->writePending();
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
  const std::lock_guard lock(impl_->mutex);
  impl_->delegate = std::move(delegate);
}

void UserNotificationCenter::add(NotificationRequest request, AddCompletion completion) {
  std::optional<NotificationError> refusal;
  // Calendar triggers are accepted unchecked; only the identifier and time intervals are tested.
  if (request.identifier.empty()) {
    refusal = NotificationError(NotificationError::Code::invalidIdentifier, "A notification needs an identifier.");
  } else if (const auto* interval = request.trigger ? std::get_if<TimeIntervalNotificationTrigger>(&*request.trigger)
                                                    : nullptr) {
    // The negated comparison also refuses NaN, and the second test refuses infinity.
    if (!(interval->timeInterval > 0) || !std::isfinite(interval->timeInterval)) {
      refusal = NotificationError(NotificationError::Code::invalidTrigger,
                                  "A time interval must be greater than zero.");
    } else if (interval->repeats && interval->timeInterval < 60) {
      refusal = NotificationError(NotificationError::Code::invalidTrigger,
                                  "A repeating time interval must be at least 60 seconds.");
    }
  }
  if (!refusal) {
    {
      const std::lock_guard lock(impl_->mutex);
      impl_->schedule.add(std::move(request), impl_->config.now());
      impl_->markDirtyLocked();
    }
    // The new request may fall due before the one being waited for. One without a trigger is due
    // already and is picked up by the new loop, not delivered from here.
    impl_->rearm();
  }
  // Runs on the caller's thread. An empty result means the request was scheduled, not that it was
  // shown.
  if (completion) completion(std::move(refusal));
}

std::vector<NotificationRequest> UserNotificationCenter::pendingNotificationRequests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->schedule.requests();
}

void UserNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers) {
  bool changed = false;
  {
    const std::lock_guard lock(impl_->mutex);
    // remove stands first so that it still runs once `changed` is true; the other way round, only
    // the first match would be removed.
    for (const auto& identifier : identifiers) changed = impl_->schedule.remove(identifier) || changed;
    if (changed) impl_->markDirtyLocked();
  }
  if (changed) impl_->rearm();
}

std::vector<Notification> UserNotificationCenter::deliveredNotifications() const {
  const std::lock_guard lock(impl_->mutex);
  std::vector<Notification> out;
  out.reserve(impl_->delivered.size());
  // Lists the members behind a summary one by one, so three missed notifications give three
  // entries.
  for (const auto& entry : impl_->delivered) out.push_back(entry.notification);
  return out;
}

void UserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers) {
  std::vector<std::uint64_t> freed;
  {
    const std::lock_guard lock(impl_->mutex);
    for (const auto& identifier : identifiers) {
      auto tokens = impl_->removeDeliveredLocked(identifier);
      freed.insert(freed.end(), tokens.begin(), tokens.end());
    }
  }
  // Entries may have been removed even so, when their summary still stands for others and has to
  // stay on screen.
  if (freed.empty()) return;
  onMain([weak = std::weak_ptr<Impl>(impl_), freed = std::move(freed)] {
    if (auto self = weak.lock()) {
      for (const auto token : freed) self->config.presenter->close(token);
    }
  });
}

void UserNotificationCenter::requestAuthorization(NotificationAuthorizationOptions, AuthorizationCompletion completion) {
  onMain([weak = std::weak_ptr<Impl>(impl_), completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->config.presenter->checkAvailability([weak, completion = std::move(completion)](bool available) {
      auto center = weak.lock();
      bool granted = false;
      if (center) {
        const std::lock_guard lock(center->mutex);
        // A grant is saved once and then kept: if the service is unreachable at a later request,
        // the answer is still yes.
        if (available && center->authorization != NotificationAuthorizationStatus::authorized) {
          center->authorization = NotificationAuthorizationStatus::authorized;
          center->markDirtyLocked();
        }
        granted = center->authorization == NotificationAuthorizationStatus::authorized;
      }
      if (!completion) return;
      if (granted) {
        completion(true, std::nullopt);
      } else {
        completion(false, NotificationError(NotificationError::Code::serviceUnavailable,
                                            "No desktop notification service is reachable."));
      }
    });
  });
}

Async<bool> UserNotificationCenter::requestAuthorization(NotificationAuthorizationOptions options) {
  // Shared with the callback, which may still run after a cancelled caller has gone and its
  // coroutine frame with it.
  auto waiter = std::make_shared<Waiter>();
  auto granted = std::make_shared<std::atomic<bool>>(false);
  requestAuthorization(options, [waiter, granted](bool answer, std::optional<NotificationError>) {
    // Stored before the wake, so the resumed coroutine reads the real answer.
    granted->store(answer);
    waiter->wake();
  });
  auto waiting = waiter->wait();
  const bool woken = co_await std::move(waiting);
  // Woken without an answer means the wait was cancelled.
  if (!woken) throw CancellationError();
  co_return granted->load();
}

NotificationSettings UserNotificationCenter::notificationSettings() const {
  const std::lock_guard lock(impl_->mutex);
  return {impl_->authorization};
}

void UserNotificationCenter::setBadgeCount(int count) {
  const std::lock_guard lock(impl_->mutex);
  // An unchanged count causes no write.
  if (impl_->badge == count) return;
  impl_->badge = count;
  impl_->markDirtyLocked();
}

int UserNotificationCenter::badgeCount() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->badge;
}

// Writes on the calling thread, after any write in progress has finished, and does nothing when no
// change is waiting.
void UserNotificationCenter::flush() { impl_->writePending(); }

}  // namespace Platform
