#pragma once

// The cloud platform's configuration, read from app-storage settings. Nothing of a deployment is
// built into the program: the deployment's own values (API key, client and project identifiers,
// storage bucket) are empty until the settings hold them.

#include <string>

namespace Vorna {

struct GoogleServiceInfo {
  std::string apiKey;
  std::string bundleID = "com.kobrant";
  std::string clientID;
  std::string gcmSenderID;
  std::string googleAppID;
  bool isAdsEnabled = false;
  bool isAnalyticsEnabled = false;
  bool isAppInviteEnabled = true;
  bool isGCMEnabled = true;
  bool isSignInEnabled = true;
  std::string plistVersion = "1";
  std::string projectID;
  std::string reversedClientID;
  std::string storageBucket;

  bool operator==(const GoogleServiceInfo&) const = default;

  // The settings "cloud.apiKey", "cloud.clientID", "cloud.gcmSenderID", "cloud.googleAppID",
  // "cloud.projectID", "cloud.reversedClientID" and "cloud.storageBucket" over the defaults above.
  static GoogleServiceInfo current();
  // True when the values a cloud connection needs are all set.
  bool isConfigured() const { return !apiKey.empty() && !projectID.empty() && !googleAppID.empty(); }
};

}  // namespace Vorna
