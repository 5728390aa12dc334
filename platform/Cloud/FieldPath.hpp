#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform::Cloud {

// Dotted field paths as the service writes them: a segment that is not a plain identifier
// (letters, digits and "_", not starting with a digit) is back-quoted, "`" and "\" escaped.
std::string quoteSegment(std::string_view segment);
std::string joinFieldPath(const std::vector<std::string>& segments);
// Throws CloudError(invalidArgument) on an empty segment or an unclosed quote.
std::vector<std::string> splitFieldPath(std::string_view path);

}  // namespace Platform::Cloud
