/*
 * Computes when a waiting request falls due and stores it as the request's own JSON object with
 * one extra "reference" key.
 */
#include "platform/Notifications/PendingNotification.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {

std::optional<Date> PendingNotification::dueDate(const Calendar& calendar) const {
  if (!request.trigger) return reference;
  // The reference serves both as the interval's origin and as the lower bound of the search.
  return nextTriggerDate(*request.trigger, reference, reference, calendar);
}

Json PendingNotification::toJson() const {
  Json json = request.toJson();
  json["reference"] = Platform::toJson(reference);
  return json;
}

PendingNotification PendingNotification::decode(const Json& json) {
  return {NotificationRequest::decode(json), require<Date>(json, "reference")};
}

}  // namespace Platform
