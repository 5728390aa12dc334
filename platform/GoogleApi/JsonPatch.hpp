#pragma once

#include "platform/Base/Json.hpp"

namespace Platform::GoogleApi {

// The body of a PATCH that turns the object as read into the object as edited: each member whose
// value changed, nested objects compared member by member (only their changed members are sent,
// an unchanged one not at all), arrays and other values sent whole; a member the edited object
// lacks is sent as null, one only it has with its value. Member order does not count as a change.
// An empty object means there is nothing to send. Both must be objects (JsonError otherwise).
struct JsonPatch {
  static Json diff(const Json& asRead, const Json& edited);
  // Equality that ignores the order of object members (arrays keep theirs).
  static bool sameValue(const Json& a, const Json& b);
};

}  // namespace Platform::GoogleApi
