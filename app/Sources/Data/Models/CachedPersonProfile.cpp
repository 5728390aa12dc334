#include "app/Sources/Data/Models/CachedPersonProfile.hpp"

#include <algorithm>

#include "platform/Base/Json.hpp"

namespace Vorna {

namespace {
// A URL reference in the sense of RFC 3986: not empty, and only characters a URL may carry
// (percent escapes included). Spaces, quotes, angle brackets and control characters are not.
bool isURLText(std::string_view text) {
  if (text.empty()) return false;
  constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
  return std::ranges::all_of(text, [&](char c) { return allowed.find(c) != std::string_view::npos; });
}
}  // namespace

Platform::Json CachedPersonProfile::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["displayName"] = displayName;
  json["email"] = email;
  if (remoteAvatarURL) json["remoteAvatarURL"] = *remoteAvatarURL;
  json["lastUpdated"] = Platform::toJson(lastUpdated);
  return json;
}

void CachedPersonProfile::encode(Platform::Json& out) const { out = toJson(); }

CachedPersonProfile CachedPersonProfile::decode(const Platform::Json& json) {
  auto avatar = Platform::optional<std::string>(json, "remoteAvatarURL");
  if (avatar && !isURLText(*avatar)) {
    throw Platform::JsonError(Platform::JsonError::Kind::malformed, "remoteAvatarURL", "not a URL");
  }
  return CachedPersonProfile(Platform::require<std::string>(json, "displayName"),
                             Platform::require<std::string>(json, "email"), std::move(avatar),
                             Platform::require<Platform::Date>(json, "lastUpdated"));
}

}  // namespace Vorna
