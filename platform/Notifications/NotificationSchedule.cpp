/*
 * Keeps the pending requests in the order they were added and sorts out which are due at a given
 * moment. Due dates are not stored: each query asks the entries again with the calendar it is
 * given, so a changed calendar takes effect at once. takeDue is the central step, splitting due
 * requests by lateness and moving repeating ones on to their next occurrence. There is no locking
 * here, so the owner must serialise access.
 */
#include "platform/Notifications/NotificationSchedule.hpp"

#include <algorithm>

namespace Platform {

void NotificationSchedule::add(NotificationRequest request, Date now) {
  PendingNotification entry{std::move(request), now};
  const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingNotification& pending) {
    return pending.request.identifier == entry.request.identifier;
  });
  // Replacing in place keeps the old position, which decides the order among requests due at the
  // same moment. The reference restarts at `now`, so an interval counts afresh.
  if (it != pending_.end()) {
    *it = std::move(entry);
  } else {
    pending_.push_back(std::move(entry));
  }
}

bool NotificationSchedule::remove(std::string_view identifier) {
  return std::erase_if(pending_, [&](const PendingNotification& pending) {
           return pending.request.identifier == identifier;
         }) > 0;
}

std::vector<NotificationRequest> NotificationSchedule::requests() const {
  std::vector<NotificationRequest> out;
  out.reserve(pending_.size());
  for (const auto& pending : pending_) out.push_back(pending.request);
  return out;
}

std::optional<Date> NotificationSchedule::nextDueDate(const Calendar& calendar) const {
  std::optional<Date> earliest;
  for (const auto& pending : pending_) {
    const auto due = pending.dueDate(calendar);
    if (due && (!earliest || *due < *earliest)) earliest = due;
  }
  return earliest;
}

NotificationSchedule::DuePass NotificationSchedule::takeDue(Date now, const Calendar& calendar) {
  struct Due {
    std::size_t index;
    Date date;
  };
  std::vector<Due> due;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const auto date = pending_[i].dueDate(calendar);
    if (date && *date <= now) due.push_back({i, *date});
  }
  // Delivered in the order they fell due; equal moments in the order they were added.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.date < b.date; });

  DuePass pass;
  std::vector<bool> taken(pending_.size(), false);
  for (const auto& [index, date] : due) {
    auto& entry = pending_[index];
    // 60 s late is still on time, 61 s is missed and 86400 s is dropped. Notifications carry
    // `now`, the moment of delivery, rather than the due date.
    const double late = now.timeIntervalSince(date);
    if (late <= onTimeTolerance) {
      pass.onTime.push_back({now, entry.request});
    } else if (late < missedWindow) {
      pass.missed.push_back({now, entry.request});
    } else {
      pass.dropped.push_back({entry.request, date});
    }
    // With an hourly interval due at 11:00, a pass at 11:00:30 sets the reference to 11:00 and the
    // next moment is 12:00. A pass at 14:20 sets it to 14:20, so the next is 15:20.
    if (entry.request.trigger && repeats(*entry.request.trigger)) {
      // The next occurrence counts from this one when it was on time, else from now, so a
      // repeating request that was missed many times is delivered once and then goes on.
      entry.reference = late <= onTimeTolerance ? date : now;
    } else {
      // Only marked here, because erasing now would shift the indexes still held in `due`.
      taken[index] = true;
    }
  }
  std::vector<PendingNotification> kept;
  kept.reserve(pending_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (!taken[i]) kept.push_back(std::move(pending_[i]));
  }
  pending_ = std::move(kept);
  return pass;
}

std::vector<std::string> NotificationSchedule::removeUnreachable(const Calendar& calendar) {
  std::vector<std::string> removed;
  std::erase_if(pending_, [&](const PendingNotification& pending) {
    if (pending.dueDate(calendar)) return false;
    removed.push_back(pending.request.identifier);
    return true;
  });
  return removed;
}

}  // namespace Platform
