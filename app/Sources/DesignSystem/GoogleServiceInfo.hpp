#pragma once

// The cloud platform's configuration, read from app-storage settings. Nothing of a deployment is
// built into the program: the deployment's own values (API key, client and project identifiers,
// storage bucket) are empty until the settings hold them. The four service addresses default to
// the platform's public ones; an address is used only when a password or token may go to it
// (https with a host, or http to this computer), so a planted setting cannot send one in clear.
//
// VORNA_CLOUD_SERVICE=http://127.0.0.1:<port> points the identity, token and storage addresses of
// that run at a local fake service (project, API key and bucket "vorna-fake-cloud"), writing
// nothing; a value that is not a loopback address is refused with one line on standard error and
// the settings hold. VORNA_CLOUD_DATABASE=http://127.0.0.1:<port> is the fake's database for that
// run; a fake run without it (or with another address) has no database address at all, so the
// fake's tokens never go to the public one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorna {

struct GoogleServiceInfo {
  static constexpr std::string_view fakeServiceVariable = "VORNA_CLOUD_SERVICE";
  static constexpr std::string_view fakeServiceName = "vorna-fake-cloud";
  static constexpr std::string_view fakeDatabaseVariable = "VORNA_CLOUD_DATABASE";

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

  // Where the services answer ("cloud.authURL", "cloud.tokenURL", "cloud.databaseURL",
  // "cloud.storageURL"); request paths are relative to them. The database address is a gRPC
  // target, port 443 unless it names one.
  std::string authURL = "https://identitytoolkit.googleapis.com";
  std::string tokenURL = "https://securetoken.googleapis.com";
  std::string databaseURL = "https://firestore.googleapis.com";
  std::string storageURL = "https://firebasestorage.googleapis.com";
  bool fakeService = false;

  bool operator==(const GoogleServiceInfo&) const = default;

  // The fake service when VORNA_CLOUD_SERVICE names a loopback address, else the settings
  // "cloud.apiKey", "cloud.clientID", "cloud.gcmSenderID", "cloud.googleAppID", "cloud.projectID",
  // "cloud.reversedClientID", "cloud.storageBucket" and the four addresses over the defaults above.
  static GoogleServiceInfo current();
  // The settings with the identity, token and storage addresses below `baseURL` and the fake's
  // project; none unless `baseURL` is a loopback address.
  static std::optional<GoogleServiceInfo> forFakeService(std::string_view baseURL);

  // The settings keys that are empty or refused, in the order apiKey, projectID, authURL,
  // tokenURL, databaseURL, storageURL, storageBucket.
  std::vector<std::string> missingSettings() const;
  // Accounts and the database can be used: none of apiKey, projectID and the first three
  // addresses is listed.
  bool isConfigured() const;
  // File storage can be used too: neither the storage address nor the bucket is listed either.
  bool isStorageConfigured() const { return missingSettings().empty(); }
  // The first listed key as a sentence that says where to set it; empty when none is listed.
  std::string configurationProblem() const;
  // This run's accounts belong to the local fake service.
  bool isFakeService() const { return fakeService; }
};

}  // namespace Vorna
