/*
 * Joins a Google event id to its account's address, takes the address off again, and upgrades an
 * event's bare id in place. All of it rests on one prefix test, so scoping a scoped key or
 * stripping a bare id changes nothing and either call can be repeated.
 */
#include "core/Sources/Models/GoogleEventKey.hpp"

#include "core/Sources/Models/Event.hpp"

namespace ZelCore {

namespace {

constexpr char separator = '/';

bool hasScope(std::string_view accountEmail, std::string_view key) {
  // The size test comes first so that the index behind the address exists: with a five-character
  // address the key needs at least six.
  return key.size() > accountEmail.size() && key.starts_with(accountEmail) && key[accountEmail.size()] == separator;
}

}  // namespace

std::string googleEventKey(std::string_view accountEmail, std::string_view googleEventID) {
  // A key handed in again stays the key it is.
  if (hasScope(accountEmail, googleEventID)) return std::string(googleEventID);
  std::string key;
  key.reserve(accountEmail.size() + 1 + googleEventID.size());
  key.append(accountEmail).push_back(separator);
  key.append(googleEventID);
  return key;
}

std::string googleEventID(std::string_view accountEmail, std::string_view keyOrID) {
  if (hasScope(accountEmail, keyOrID)) return std::string(keyOrID.substr(accountEmail.size() + 1));
  return std::string(keyOrID);
}

std::string googleEventID(const Event& event) {
  if (!event.source.isGoogle()) return event.id;
  return googleEventID(event.source.email().value_or(""), event.id);
}

bool scopeGoogleEventKey(Event& event) {
  if (!event.source.isGoogle() || event.id.empty()) return false;
  const std::string& email = event.source.email().value_or("");
  if (hasScope(email, event.id)) return false;
  event.id = googleEventKey(email, event.id);
  return true;
}

}  // namespace ZelCore
