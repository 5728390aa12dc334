#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Base/JsonFwd.hpp"

namespace Platform {

// Any JSON value, written only: the parameter schema of a tool declaration. An object keeps its
// members in the order given, so a schema reads as it was declared.
struct JSONValue {
  struct Member;
  using Object = std::vector<Member>;
  using Array = std::vector<JSONValue>;
  struct Null {
    bool operator==(const Null&) const = default;
  };

  using Value = std::variant<Object, Array, std::string, double, std::int64_t, bool, Null>;
  Value value;

  JSONValue();  // null
  explicit JSONValue(Value payload);
  JSONValue(const JSONValue&);
  JSONValue(JSONValue&&) noexcept;
  JSONValue& operator=(const JSONValue&);
  JSONValue& operator=(JSONValue&&) noexcept;
  ~JSONValue();

  static JSONValue object(Object members);
  static JSONValue array(Array elements);
  static JSONValue string(std::string text);
  static JSONValue number(double number);
  static JSONValue integer(std::int64_t number);
  static JSONValue boolean(bool flag);
  static JSONValue null();

  bool operator==(const JSONValue&) const;

  // Throws ChatCompletionsEncodingError for a number that is not finite.
  void write(Json& out) const;
};

struct JSONValue::Member {
  std::string key;
  JSONValue value;
  bool operator==(const Member&) const = default;
};

}  // namespace Platform
