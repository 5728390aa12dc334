/*
 * Keeps header fields as a plain list searched from the front, so order and repeated names
 * survive. Lookup and removal share one comparison that ignores case, and replacing a field is a
 * removal followed by an append.
 */
#include "platform/Http/HttpHeaders.hpp"

#include <algorithm>

namespace Platform {

// Folds only A to Z, whatever the locale; other bytes must match exactly. The sizes are compared
// first because std::equal reads as many characters of `b` as `a` has.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) : fields_(fields) {}

void HttpHeaders::add(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

// The new field goes to the end, not to the old one's place: setting A in A, B gives B, A.
void HttpHeaders::set(std::string name, std::string value) {
  remove(name);
  add(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Field& field) { return equalsIgnoringCase(field.first, name); });
}

std::optional<std::string> HttpHeaders::value(std::string_view name) const {
  const auto found = std::ranges::find_if(fields_, [&](const Field& field) { return equalsIgnoringCase(field.first, name); });
  if (found == fields_.end()) return std::nullopt;
  return found->second;
}

}  // namespace Platform
