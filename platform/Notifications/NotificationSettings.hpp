#pragma once

namespace Platform {

// Whether the program may show notifications. On this desktop the permission is granted once the
// desktop's notification service has answered an authorisation request; before that it is not
// determined.
enum class NotificationAuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

struct NotificationSettings {
  NotificationAuthorizationStatus authorizationStatus = NotificationAuthorizationStatus::notDetermined;

  bool operator==(const NotificationSettings&) const = default;
};

// What an authorisation request asks for.
struct NotificationAuthorizationOptions {
  bool alert = false;
  bool sound = false;
  bool badge = false;

  bool operator==(const NotificationAuthorizationOptions&) const = default;
};

// How a notification is presented while the program runs: as a banner, kept in the desktop's
// notification list, with its sound, setting the badge. Neither banner nor list: not shown.
struct NotificationPresentationOptions {
  bool banner = false;
  bool list = false;
  bool sound = false;
  bool badge = false;

  bool operator==(const NotificationPresentationOptions&) const = default;
};

}  // namespace Platform
