#pragma once

// JSON helpers the stored record classes share. Include from sources only: it brings in the JSON
// library.

#include <optional>
#include <string>

#include "platform/Base/Json.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna::SDRecordCoding {

inline Platform::Json value(const std::string& text) { return Platform::Json(text); }
inline Platform::Json value(bool flag) { return Platform::Json(flag); }
inline Platform::Json value(std::int64_t number) { return Platform::Json(number); }
inline Platform::Json value(Platform::Date date) { return Platform::toJson(date); }

// Absent values are written as null, never left out.
template <class T>
Platform::Json orNull(const std::optional<T>& optional) {
  return optional ? value(*optional) : Platform::Json(nullptr);
}

inline std::string newUUIDText() { return Platform::UUID().uuidString(); }

}  // namespace Vorna::SDRecordCoding
