/*
 * Builds the errors that strict JSON reading reports and supplies its readers for UUIDs and dates.
 * Failures become a JsonError with a kind, a key path and a detail, and nestedIn puts the outer
 * key in front as the error passes outward. The date functions check for an object, then for the
 * key and null, and last hand the value to readDate, which picks between a number and ISO 8601
 * text.
 */
#include "platform/Base/Json.hpp"

#include <fmt/format.h>

#include "platform/Base/ISO8601DateFormatter.hpp"

namespace Platform {

// The base class is initialised before the members, so the message is formatted while key and
// detail are still whole; the moves come after.
JsonError::JsonError(Kind kind, std::string key, std::string detail)
    : std::runtime_error(
          detail.empty() ? fmt::format("'{}' is {}", key, describe(kind))
                         : fmt::format("'{}' is {}: {}", key, describe(kind), detail)),
      kind_(kind),
      key_(std::move(key)),
      detail_(std::move(detail)) {}

JsonError JsonError::nestedIn(const std::string& outerKey) const {
  if (outerKey.empty()) return *this;
  // requireObject called without a name throws with an empty key, and the enclosing reader's key
  // then takes its place.
  if (key_.empty()) return JsonError(kind_, outerKey, detail_);
  // An index joins without a dot: "[2].title" in "tasks" gives "tasks[2].title".
  const bool index = key_.front() == '[';
  return JsonError(kind_, outerKey + (index ? "" : ".") + key_, detail_);
}

std::string describe(JsonError::Kind kind) {
  switch (kind) {
    case JsonError::Kind::missing:
      return "missing";
    case JsonError::Kind::null:
      return "null";
    case JsonError::Kind::wrongType:
      return "of the wrong type";
    case JsonError::Kind::malformed:
      return "malformed";
  }
  return "invalid";
}

namespace detail {

void throwWrongType(std::string_view key, std::string_view expected, const Json& got) {
  throw JsonError(JsonError::Kind::wrongType, std::string(key),
                  fmt::format("expected {}, found {}", expected, got.type_name()));
}

}  // namespace detail

Json parseJson(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    // A parse error, or a number beyond a double's range (which the library reports apart).
    throw JsonError(JsonError::Kind::malformed, "", error.what());
  }
}

void requireObject(const Json& object, std::string_view what) {
  if (!object.is_object()) detail::throwWrongType(what, "an object", object);
}

UUID JsonReader<UUID>::read(const Json& value, std::string_view key) {
  const auto text = JsonReader<std::string>::read(value, key);
  auto uuid = UUID::fromString(text);
  if (!uuid) throw JsonError(JsonError::Kind::malformed, std::string(key), "not a UUID");
  return *uuid;
}

namespace {

Date readDate(const Json& value, std::string_view key, JsonDateForm form) {
  if (form == JsonDateForm::referenceSeconds) return JsonReader<Date>::read(value, key);
  if (!value.is_string()) detail::throwWrongType(key, "an ISO 8601 date", value);
  // The default formatter refuses fraction digits. Text it cannot read counts as wrongType,
  // whereas a bad UUID is malformed.
  const auto date = ISO8601DateFormatter().date(value.get_ref<const std::string&>());
  if (!date) detail::throwWrongType(key, "an ISO 8601 date", value);
  return *date;
}

}  // namespace

Json toJson(Date date, JsonDateForm form) {
  if (form == JsonDateForm::referenceSeconds) return toJson(date);
  return Json(ISO8601DateFormatter().string(date));
}

Date requireDate(const Json& object, std::string_view key, JsonDateForm form) {
  // find on a non-object gives end(), so without this check an array would be reported as a
  // missing key.
  requireObject(object);
  const auto it = object.find(key);
  if (it == object.end()) throw JsonError(JsonError::Kind::missing, std::string(key));
  if (it->is_null()) throw JsonError(JsonError::Kind::null, std::string(key));
  return readDate(*it, key, form);
}

std::optional<Date> optionalDate(const Json& object, std::string_view key, JsonDateForm form) {
  requireObject(object);
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return readDate(*it, key, form);
}

}  // namespace Platform
