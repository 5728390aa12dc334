/*
 * Gives a suggestion's kind as text, "task" or "event".
 */
#include "app/Sources/Search/SearchSuggestion.hpp"

namespace Vorna {

std::string_view rawValue(SearchSuggestion::Kind kind) { return kind == SearchSuggestion::Kind::task ? "task" : "event"; }

}  // namespace Vorna
