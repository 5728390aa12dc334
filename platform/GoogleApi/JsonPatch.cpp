/*
 * Compares two JSON objects and collects what has to be sent to turn one into the other; diff()
 * recurses into nested objects and leaves other comparisons to sameValue().
 */
#include "platform/GoogleApi/JsonPatch.hpp"

namespace Platform::GoogleApi {

bool JsonPatch::sameValue(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    // With equal sizes, finding each key of `a` in `b` proves that the key sets match.
    if (a.size() != b.size())
      return false;
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end() || !sameValue(value, *other))
        return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size())
      return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!sameValue(a[i], b[i]))
        return false;
    }
    return true;
  }
  return a == b;
}

Json JsonPatch::diff(const Json& asRead, const Json& edited) {
  requireObject(asRead, "asRead");
  requireObject(edited, "edited");
  Json patch = Json::object();
  for (const auto& [key, value] : edited.items()) {
    const auto before = asRead.find(key);
    if (before == asRead.end()) {
      patch[key] = value;
    } else if (before->is_object() && value.is_object()) {
      // If {"x":1,"y":2} becomes {"x":1,"y":3}, only {"y":3} is kept.
      Json nested = diff(*before, value);
      if (!nested.empty())
        patch[key] = std::move(nested);
    } else if (!sameValue(*before, value)) {
      patch[key] = value;
    }
  }
  // The first loop sees only keys that are still there, so removed ones need this second pass.
  for (const auto& [key, value] : asRead.items()) {
    if (!edited.contains(key))
      patch[key] = nullptr;
  }
  return patch;
}

}  // namespace Platform::GoogleApi
