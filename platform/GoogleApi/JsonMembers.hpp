#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/CivilDate.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Json.hpp"

namespace Platform::GoogleApi {

// Typed reads and writes of the members of a received resource. A read gives nothing for a member
// that is absent or null and throws JsonError (naming the key) for one of another type; the checks
// are the same reads without a result, so a resource checked once reads without throwing. A write
// of nothing removes the member; a value replaces it where it stands, or comes last when new.
struct JsonMembers {
  static std::optional<std::string> text(const Json& object, std::string_view key);
  static std::optional<bool> flag(const Json& object, std::string_view key);
  static std::optional<long long> integer(const Json& object, std::string_view key);
  static std::optional<std::vector<std::string>> texts(const Json& object, std::string_view key);
  // An RFC 3339 date-time text; a full-date text.
  static std::optional<Date> instant(const Json& object, std::string_view key);
  static std::optional<CivilDate> day(const Json& object, std::string_view key);
  // An object member as it stands.
  static const Json* object(const Json& object, std::string_view key);
  // An array member whose elements are all objects.
  static const Json* objects(const Json& object, std::string_view key);

  static void checkText(const Json& object, std::string_view key) { (void)text(object, key); }
  static void checkFlag(const Json& object, std::string_view key) { (void)flag(object, key); }
  static void checkInteger(const Json& object, std::string_view key) { (void)integer(object, key); }
  static void checkTexts(const Json& object, std::string_view key);
  static void checkInstant(const Json& object, std::string_view key) { (void)instant(object, key); }
  static void checkDay(const Json& object, std::string_view key) { (void)day(object, key); }
  // Each of a resource's checks, its JsonError named inside `key`.
  template <class Check>
  static void checkNested(const Json& object, std::string_view key, Check check) {
    const Json* nested = JsonMembers::object(object, key);
    if (nested == nullptr)
      return;
    try {
      check(*nested);
    } catch (const JsonError& error) {
      throw error.nestedIn(std::string(key));
    }
  }
  template <class Check>
  static void checkEach(const Json& object, std::string_view key, Check check) {
    const Json* list = objects(object, key);
    if (list == nullptr)
      return;
    for (std::size_t i = 0; i < list->size(); ++i) {
      try {
        check((*list)[i]);
      } catch (const JsonError& error) {
        throw error.nestedIn(std::string(key) + "[" + std::to_string(i) + "]");
      }
    }
  }
  // The "kind" member, when present, must be `expected`.
  static void checkKind(const Json& object, std::string_view expected);

  static void set(Json& object, std::string_view key, std::optional<Json> value);
  static void setText(Json& object, std::string_view key, const std::optional<std::string>& value);
  static void setFlag(Json& object, std::string_view key, std::optional<bool> value);
  static void setTexts(Json& object, std::string_view key,
                       const std::optional<std::vector<std::string>>& value);
};

}  // namespace Platform::GoogleApi
