#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

// A Secret Service of the test's own: a private session bus (no activatable services, so nothing
// of the user's session is reached) and a GNOME Keyring on it whose login keyring is created
// unlocked in a temporary folder. While it lives, DBUS_SESSION_BUS_ADDRESS points at it. Both
// processes are stopped and reaped when it is destroyed, and die with the test process if that
// ends first.
class PrivateSecretService {
 public:
  PrivateSecretService();
  ~PrivateSecretService();
  PrivateSecretService(const PrivateSecretService&) = delete;
  PrivateSecretService& operator=(const PrivateSecretService&) = delete;

  // Empty when the service is up; otherwise why it could not be started.
  const std::string& unavailableReason() const { return reason_; }

  // Locks the login keyring, as the desktop does when the screen locks. False when it could not.
  bool lockDefaultCollection();

 private:
  void start();
  void stop();

  std::string reason_;
  std::filesystem::path folder_;
  pid_t bus_ = -1;
  pid_t keyring_ = -1;
  std::optional<std::string> previousAddress_;
  bool addressSet_ = false;
};
