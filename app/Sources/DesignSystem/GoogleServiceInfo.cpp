/*
 * Collects seven text settings from app storage into one plain value. Each call reads them again,
 * and the result is a snapshot that does not follow later changes.
 */
#include "app/Sources/DesignSystem/GoogleServiceInfo.hpp"

#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {
// These names are what the stored values are found under: renaming one leaves an already saved
// value unread.
inline constexpr auto apiKeyKey = Platform::SharedKey<std::string>::appStorage("cloud.apiKey");
inline constexpr auto clientIDKey = Platform::SharedKey<std::string>::appStorage("cloud.clientID");
inline constexpr auto gcmSenderIDKey = Platform::SharedKey<std::string>::appStorage("cloud.gcmSenderID");
inline constexpr auto googleAppIDKey = Platform::SharedKey<std::string>::appStorage("cloud.googleAppID");
inline constexpr auto projectIDKey = Platform::SharedKey<std::string>::appStorage("cloud.projectID");
inline constexpr auto reversedClientIDKey = Platform::SharedKey<std::string>::appStorage("cloud.reversedClientID");
inline constexpr auto storageBucketKey = Platform::SharedKey<std::string>::appStorage("cloud.storageBucket");

std::string read(const Platform::SharedKey<std::string>& key) { return Platform::Shared<std::string>(key).value(); }
}  // namespace

GoogleServiceInfo GoogleServiceInfo::current() {
  // Starts from the member initialisers, so whatever is not assigned below keeps its default, such
  // as bundleID or isSignInEnabled.
  GoogleServiceInfo info;
  info.apiKey = read(apiKeyKey);
  info.clientID = read(clientIDKey);
  info.gcmSenderID = read(gcmSenderIDKey);
  info.googleAppID = read(googleAppIDKey);
  info.projectID = read(projectIDKey);
  info.reversedClientID = read(reversedClientIDKey);
  info.storageBucket = read(storageBucketKey);
  return info;
}

}  // namespace Vorna
