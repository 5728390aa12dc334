#pragma once

#include "platform/Base/Date.hpp"

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Platform::Cloud {

// An instant as the service keeps it: seconds since 1970 and nanoseconds within the second
// (never negative, below 1e9).
struct Timestamp {
  std::int64_t seconds = 0;
  std::int32_t nanos = 0;

  // The instants the service takes: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999999999Z.
  static constexpr std::int64_t earliestSeconds = -62'135'596'800;
  static constexpr std::int64_t latestSeconds = 253'402'300'799;
  bool isWithinRange() const {
    return seconds >= earliestSeconds && seconds <= latestSeconds && nanos >= 0 && nanos < 1'000'000'000;
  }

  // The whole microsecond at or before this instant (the service keeps microseconds).
  Timestamp truncatedToMicroseconds() const { return {seconds, nanos / 1000 * 1000}; }
  // Since 1970; an instant beyond what 64 bits of microseconds hold gives the nearest they hold.
  std::int64_t microseconds() const;
  static Timestamp fromMicroseconds(std::int64_t micros);
  // The whole microsecond at or before `date`, exact for every microsecond a Date can carry.
  static Timestamp fromDate(Date date);
  Date date() const;

  auto operator<=>(const Timestamp&) const = default;
};

// Raw bytes, told apart from text.
struct Bytes {
  std::string data;
  auto operator<=>(const Bytes&) const = default;
};

// A reference to another document. Kept so that no value of another client is lost; our readers
// take it as a wrong type.
struct Reference {
  std::string name;
  auto operator<=>(const Reference&) const = default;
};

// A point on the globe; kept and refused like a reference.
struct GeoPoint {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const GeoPoint&) const = default;
};

struct Value;
using Map = std::map<std::string, Value, std::less<>>;
using Array = std::vector<Value>;

// One value of a document. Integers stay integers: nothing turns one into a double.
struct Value {
  using Kind = std::variant<std::nullptr_t, bool, std::int64_t, double, Timestamp, std::string, Bytes, Reference,
                            GeoPoint, Array, Map>;
  Kind kind;

  Value() : kind(nullptr) {}
  Value(std::nullptr_t) : kind(nullptr) {}
  Value(bool value) : kind(value) {}
  Value(int value) : kind(std::int64_t{value}) {}
  Value(std::int64_t value) : kind(value) {}
  Value(double value) : kind(value) {}
  Value(Timestamp value) : kind(value) {}
  Value(std::string value) : kind(std::move(value)) {}
  Value(const char* value) : kind(std::string(value)) {}
  Value(Bytes value) : kind(std::move(value)) {}
  Value(Reference value) : kind(std::move(value)) {}
  Value(GeoPoint value) : kind(value) {}
  Value(Array value) : kind(std::move(value)) {}
  Value(Map value) : kind(std::move(value)) {}

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(kind);
  }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&kind);
  }

  bool operator==(const Value& other) const;
};

}  // namespace Platform::Cloud
