#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Notifications/Notification.hpp"
#include "platform/Notifications/PendingNotification.hpp"

namespace Platform {

// The pending requests and the rule that decides what is delivered when: a plain value without
// clocks or threads; the centre owns one and asks it at each wake-up.
class NotificationSchedule {
 public:
  // A request is on time when it is delivered at most this long after its moment; later than
  // that it was missed (the program was not running, or the machine slept).
  static constexpr double onTimeTolerance = 60.0;
  // Missed requests younger than this are still delivered (once, coalesced); older ones dropped.
  static constexpr double missedWindow = 24.0 * 60.0 * 60.0;

  NotificationSchedule() = default;
  explicit NotificationSchedule(std::vector<PendingNotification> pending) : pending_(std::move(pending)) {}

  // Adds the request as of `now`; a pending request with the same identifier is replaced in place.
  void add(NotificationRequest request, Date now);
  // Removes the pending request with the identifier; false when there was none.
  bool remove(std::string_view identifier);

  const std::vector<PendingNotification>& pending() const { return pending_; }
  std::vector<NotificationRequest> requests() const;

  // The earliest moment any pending request falls due.
  std::optional<Date> nextDueDate(const Calendar& calendar) const;

  // What is due by `now`, taken out of the schedule (a repeating request stays, counted from now).
  struct DuePass {
    std::vector<Notification> onTime;   // deliver one by one
    std::vector<Notification> missed;   // fell due less than a day ago: deliver once, together
    struct Dropped {
      NotificationRequest request;
      Date dueDate;
    };
    std::vector<Dropped> dropped;       // fell due a day ago or more: not delivered
    bool empty() const { return onTime.empty() && missed.empty() && dropped.empty(); }
  };
  DuePass takeDue(Date now, const Calendar& calendar);

  // Removes the requests that can never fire (added after their moment had passed, not
  // repeating) and returns their identifiers. Run when the schedule is read back at start.
  std::vector<std::string> removeUnreachable(const Calendar& calendar);

  bool operator==(const NotificationSchedule&) const = default;

 private:
  std::vector<PendingNotification> pending_;
};

}  // namespace Platform
