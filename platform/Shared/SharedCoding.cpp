/*
 * Does the JSON library's work for the coding templates, which handle Json by reference alone.
 * Setters replace the node they are given, while `pushBack` and `member` return a child for the
 * caller to encode into. Containers are walked by the caller, one element at a time.
 */
#include "platform/Shared/SharedCoding.hpp"

#include "platform/Base/Json.hpp"

namespace Platform::detail::sharedJson {

// The top-level value and the elements of arrays and maps carry no key of their own; errors get
// their place from the enclosing reader (decodeNested).
constexpr std::string_view here{};

void setNull(Json& out) { out = nullptr; }
void setBool(Json& out, bool value) { out = value; }
void setInteger(Json& out, std::int64_t value) { out = value; }
void setUnsigned(Json& out, std::uint64_t value) { out = value; }
void setDouble(Json& out, double value) { out = value; }
void setString(Json& out, std::string_view value) { out = std::string(value); }
void makeArray(Json& out) { out = Json::array(); }
// The null is a placeholder to encode over. A later push may move the elements, so finish with the
// returned reference first.
Json& pushBack(Json& array) {
  array.push_back(nullptr);
  return array.back();
}
void makeObject(Json& out) { out = Json::object(); }
Json& member(Json& object, std::string_view key) { return object[std::string(key)]; }

bool isNull(const Json& in) { return in.is_null(); }
bool readBool(const Json& in) { return JsonReader<bool>::read(in, here); }
std::int64_t readInteger(const Json& in) { return JsonReader<std::int64_t>::read(in, here); }
std::uint64_t readUnsigned(const Json& in) { return JsonReader<std::uint64_t>::read(in, here); }
double readDouble(const Json& in) { return JsonReader<double>::read(in, here); }
std::string readString(const Json& in) { return JsonReader<std::string>::read(in, here); }

std::size_t arraySize(const Json& in) {
  // Needed because size() also answers for other types: null has size 0 and would pass for an
  // empty array.
  if (!in.is_array()) detail::throwWrongType(here, "an array", in);
  return in.size();
}
const Json& arrayElement(const Json& in, std::size_t index) { return in.at(index); }

// Keys are copied but the value pointers lead into `in`, which must outlive the result unchanged.
std::vector<std::pair<std::string, const Json*>> objectMembers(const Json& in) {
  if (!in.is_object()) detail::throwWrongType(here, "an object", in);
  std::vector<std::pair<std::string, const Json*>> members;
  members.reserve(in.size());
  for (const auto& [key, value] : in.items()) members.emplace_back(key, &value);
  return members;
}

// Reached when an integer reads well but does not fit the caller's type, such as 300 for an 8-bit
// one.
void outOfRange(const Json& in) { detail::throwWrongType(here, "an integer in range", in); }

}  // namespace Platform::detail::sharedJson
