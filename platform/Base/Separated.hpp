#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The pieces of a list written with one separator (OAuth's blank-separated scopes), empty pieces
// left out: "a  b" at ' ' gives "a", "b".
inline std::vector<std::string> separatedPieces(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The pieces written with `separator` between them.
inline std::string joinedPieces(const std::vector<std::string>& pieces, char separator) {
  std::string text;
  for (const auto& piece : pieces) {
    if (!text.empty()) text.push_back(separator);
    text += piece;
  }
  return text;
}

}  // namespace Platform
