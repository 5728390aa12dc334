/*
 * Looks up one member of a JSON object and converts it, or writes it back. The reads go through
 * member(), which decides what counts as absent, and the writes end in set(), which decides
 * between storing and erasing. No state is kept here: the caller owns the object, and returned
 * pointers lead into it.
 */
#include "platform/GoogleApi/JsonMembers.hpp"

#include "platform/GoogleApi/DateTimeText.hpp"

namespace Platform::GoogleApi {
namespace {

// Treats an explicit null like a missing key, so callers test one pointer for both. Throws when
// the outer value is not an object.
const Json* member(const Json& object, std::string_view key) {
  requireObject(object);
  const auto found = object.find(key);
  if (found == object.end() || found->is_null())
    return nullptr;
  return &*found;
}

}  // namespace

std::optional<std::string> JsonMembers::text(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr)
    return std::nullopt;
  return JsonReader<std::string>::read(*value, key);
}

std::optional<bool> JsonMembers::flag(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr)
    return std::nullopt;
  return JsonReader<bool>::read(*value, key);
}

std::optional<long long> JsonMembers::integer(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr)
    return std::nullopt;
  return JsonReader<long long>::read(*value, key);
}

std::optional<std::vector<std::string>> JsonMembers::texts(const Json& object,
                                                           std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr)
    return std::nullopt;
  return JsonReader<std::vector<std::string>>::read(*value, key);
}

// Checks the elements in place instead of building the vector that texts() would return. A number
// as second element is reported under a name such as "recurrence[1]".
void JsonMembers::checkTexts(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr)
    return;
  if (!value->is_array())
    detail::throwWrongType(key, "an array", *value);
  for (std::size_t i = 0; i < value->size(); ++i) {
    if (!(*value)[i].is_string())
      detail::throwWrongType(std::string(key) + "[" + std::to_string(i) + "]", "a string",
                             (*value)[i]);
  }
}

// Two kinds of failure are kept apart: a member that is no string fails in JsonReader, while a
// string that cannot be parsed throws `malformed` here.
std::optional<Date> JsonMembers::instant(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr)
    return std::nullopt;
  const std::string& text = JsonReader<std::string>::read(*value, key);
  if (auto instant = DateTimeText::readDateTime(text))
    return instant;
  throw JsonError(JsonError::Kind::malformed, std::string(key), "not an RFC 3339 date-time");
}

std::optional<CivilDate> JsonMembers::day(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr)
    return std::nullopt;
  const std::string& text = JsonReader<std::string>::read(*value, key);
  if (auto day = DateTimeText::readDate(text))
    return day;
  throw JsonError(JsonError::Kind::malformed, std::string(key), "not a date (YYYY-MM-DD)");
}

const Json* JsonMembers::object(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value != nullptr && !value->is_object())
    detail::throwWrongType(key, "an object", *value);
  return value;
}

// Looks at every element before returning, so callers can loop over the list without testing
// types. An empty array passes and gives a non-null pointer; only an absent or null member gives
// nullptr.
const Json* JsonMembers::objects(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr)
    return nullptr;
  if (!value->is_array())
    detail::throwWrongType(key, "an array", *value);
  for (std::size_t i = 0; i < value->size(); ++i) {
    if (!(*value)[i].is_object())
      detail::throwWrongType(std::string(key) + "[" + std::to_string(i) + "]", "an object",
                             (*value)[i]);
  }
  return value;
}

// Reads "kind" through text(), so a kind that is not a string throws as well.
void JsonMembers::checkKind(const Json& object, std::string_view expected) {
  const auto kind = text(object, "kind");
  if (kind && *kind != expected) {
    throw JsonError(JsonError::Kind::wrongType, "kind",
                    "\"" + *kind + "\" where \"" + std::string(expected) + "\" belongs");
  }
}

// std::nullopt and a Json null differ: the first erases the key, the second stores null, which is
// then sent along with the object.
void JsonMembers::set(Json& object, std::string_view key, std::optional<Json> value) {
  requireObject(object);
  if (!value) {
    // Erasing a key that is not there does nothing, so clearing twice is harmless.
    object.erase(std::string(key));
    return;
  }
  object[std::string(key)] = std::move(*value);
}

// The explicit std::optional<Json> gives both branches one type. An empty string is a value and is
// stored, not removed.
void JsonMembers::setText(Json& object, std::string_view key,
                          const std::optional<std::string>& value) {
  set(object, key, value ? std::optional<Json>(*value) : std::nullopt);
}

void JsonMembers::setFlag(Json& object, std::string_view key, std::optional<bool> value) {
  set(object, key, value ? std::optional<Json>(*value) : std::nullopt);
}

// An empty vector is stored as an empty array.
void JsonMembers::setTexts(Json& object, std::string_view key,
                           const std::optional<std::vector<std::string>>& value) {
  set(object, key, value ? std::optional<Json>(*value) : std::nullopt);
}

}  // namespace Platform::GoogleApi
