#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vorna {

struct EventSearchHit;

// How much a coming event matters for a nudge: keyword categories with weights, phrases that
// exclude an event, and the score. Keywords are localisation keys, looked up once per process.
namespace EventScoringConfig {

struct Category {
  std::string_view name;
  std::int64_t weight = 0;
  std::vector<std::string> keywords;  // in the current locale's words
};

// The seven categories in the order the score visits them.
std::span<const Category> categories();
// Never localised: "focus time", "out of office", "ooo", "busy", "block", "blocked".
std::span<const std::string_view> excludedPhrases();

// 0 for an event whose lower-cased title, notes or location holds an excluded phrase; otherwise
// each category's weight once when the text holds one of its keywords, plus one each for a
// location, a tag and a length of at least 45 minutes; at most 45.
std::int64_t score(const EventSearchHit& event);

}  // namespace EventScoringConfig

}  // namespace Vorna
