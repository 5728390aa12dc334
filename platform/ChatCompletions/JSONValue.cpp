/*
 * Holds a JSON value as a variant and copies it into a Json tree on `write()`. The factories pick
 * the alternative, objects and arrays recurse into their contents, and a number JSON cannot
 * express ends the whole write with an exception.
 */
#include "platform/ChatCompletions/JSONValue.hpp"

#include <cmath>

#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"

namespace Platform {

// Null is named explicitly because a default-made variant would hold its first alternative, an
// empty object. These members are defined here since Member, which contains a JSONValue, is still
// incomplete inside the class.
JSONValue::JSONValue() : value(Null{}) {}
JSONValue::JSONValue(Value payload) : value(std::move(payload)) {}
JSONValue::JSONValue(const JSONValue&) = default;
JSONValue::JSONValue(JSONValue&&) noexcept = default;
JSONValue& JSONValue::operator=(const JSONValue&) = default;
JSONValue& JSONValue::operator=(JSONValue&&) noexcept = default;
JSONValue::~JSONValue() = default;

JSONValue JSONValue::object(Object members) { return JSONValue(Value(std::move(members))); }
JSONValue JSONValue::array(Array elements) { return JSONValue(Value(std::move(elements))); }
JSONValue JSONValue::string(std::string text) { return JSONValue(Value(std::move(text))); }
JSONValue JSONValue::number(double number) { return JSONValue(Value(number)); }
// Kept apart from `number` so that large values stay exact; a double represents all whole numbers
// only up to 2^53.
JSONValue JSONValue::integer(std::int64_t number) { return JSONValue(Value(number)); }
JSONValue JSONValue::boolean(bool flag) { return JSONValue(Value(flag)); }
JSONValue JSONValue::null() { return JSONValue(); }

// The alternative counts as well as the content: `integer(1)` differs from `number(1)`, and so do
// objects whose members are in another order.
bool JSONValue::operator==(const JSONValue& other) const { return value == other.value; }

void JSONValue::write(Json& out) const {
  std::visit(
      [&out](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Object>) {
          out = Json::object();
          for (const auto& member : payload) {
            Json written;
            member.value.write(written);
            out[member.key] = std::move(written);
          }
        } else if constexpr (std::is_same_v<T, Array>) {
          out = Json::array();
          for (const auto& element : payload) {
            Json written;
            element.write(written);
            out.push_back(std::move(written));
          }
        } else if constexpr (std::is_same_v<T, double>) {
          if (!std::isfinite(payload)) throw ChatCompletionsEncodingError("A JSON number must be finite.");
          out = payload;
        } else if constexpr (std::is_same_v<T, Null>) {
          out = nullptr;
        } else {
          out = payload;
        }
      },
      value);
}

}  // namespace Platform
