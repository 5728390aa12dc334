/*
 * Lists the leaf paths of a map as a field mask, and applies a patch to a map by such a mask. {a:
 * {b: 1, c: {}}} gives the paths a.b and a.c.
 */
#include "platform/Cloud/UpdateMask.hpp"

#include "platform/Cloud/FieldPath.hpp"
#include "platform/Cloud/QueryMatcher.hpp"

namespace Platform::Cloud::UpdateMask {

namespace {

void walk(const Map& fields, std::vector<std::string>& prefix, std::vector<std::string>& out) {
  for (const auto& [key, value] : fields) {
    // `prefix` is shared by the whole recursion, so each push needs its pop.
    prefix.push_back(key);
    const Map* nested = value.get<Map>();
    if (nested && !nested->empty()) {
      walk(*nested, prefix, out);
    } else {
      out.push_back(joinFieldPath(prefix));
    }
    prefix.pop_back();
  }
}

}  // namespace

std::vector<std::string> of(const Map& fields) {
  std::vector<std::string> out;
  std::vector<std::string> prefix;
  walk(fields, prefix, out);
  return out;
}

void merge(Map& base, const Map& patch, const std::vector<std::string>& mask) {
  for (const auto& path : mask) {
    const auto segments = splitFieldPath(path);
    const Value* value = QueryMatcher::fieldValue(patch, segments);
    Map* level = &base;
    for (std::size_t i = 0; i + 1 < segments.size() && level; ++i) {
      auto entry = level->find(segments[i]);
      if (entry == level->end() || !entry->second.is<Map>()) {
        // Below a missing map there is nothing to remove. With a value to set, the missing or
        // non-map entry becomes an empty map: base {a: 1}, path a.b and value 2 end as {a: {b:
        // 2}}.
        if (!value) {
          level = nullptr;
          break;
        }
        entry = level->insert_or_assign(segments[i], Value(Map{})).first;
      }
      level = std::get_if<Map>(&entry->second.kind);
    }
    if (!level) {
      continue;
    }
    if (value) {
      level->insert_or_assign(segments.back(), *value);
    } else {
      const auto entry = level->find(segments.back());
      if (entry != level->end()) {
        level->erase(entry);
      }
    }
  }
}

}  // namespace Platform::Cloud::UpdateMask
