#pragma once

#include <optional>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// What is known about another person (a meeting attendee, say), kept in the profile cache.
struct CachedPersonProfile {
  std::string displayName;  // may be empty
  std::string email;
  std::optional<std::string> remoteAvatarURL;  // an absolute or relative URL text
  Platform::Date lastUpdated;

  CachedPersonProfile(std::string name, std::string address, std::optional<std::string> avatarURL,
                      Platform::Date updated)
      : displayName(std::move(name)), email(std::move(address)), remoteAvatarURL(std::move(avatarURL)), lastUpdated(updated) {}

  bool operator==(const CachedPersonProfile&) const = default;

  // Keys "displayName", "email", "remoteAvatarURL" (only when present; a text that is not a URL
  // fails) and "lastUpdated".
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static CachedPersonProfile decode(const Platform::Json& json);
};

}  // namespace Vorna
