#pragma once

// The text search and title order the intents' queries share.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Text.hpp"

namespace Vorna::IntentSearch {

// The text trimmed of white space and line breaks and lower-cased, ready for `matches`.
inline std::string needle(std::string_view text) {
  return Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(text));
}

// A plain substring test on the lower-cased title; an empty needle matches nothing.
inline bool matches(std::string_view title, const std::string& needle) {
  return !needle.empty() && Platform::Text::lowercased(title).find(needle) != std::string::npos;
}

// Sorted by title in the user's case-insensitive order; equal titles keep their order.
template <class T>
void sortByTitle(std::vector<T>& items) {
  std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) {
    return Platform::Text::localizedCaseInsensitiveCompare(a.title, b.title) < 0;
  });
}

}  // namespace Vorna::IntentSearch
