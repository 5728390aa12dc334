/*
 * Turns a list of field names into one dotted path and back. joinFieldPath quotes the segments
 * that need it, and splitFieldPath undoes quotes and escapes in a single pass, so a dot inside a
 * quoted name does not separate.
 */
#include "platform/Cloud/FieldPath.hpp"

#include "platform/Cloud/CloudError.hpp"

namespace Platform::Cloud {

namespace {

bool isIdentifier(std::string_view segment) {
  if (segment.empty() || (segment.front() >= '0' && segment.front() <= '9')) {
    return false;
  }
  for (const char c : segment) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) {
      return false;
    }
  }
  return true;
}

[[noreturn]] void badPath(std::string_view path) {
  throw CloudError(CloudError::Code::invalidArgument, "The field path \"" + std::string(path) + "\" is not valid.");
}

}  // namespace

std::string quoteSegment(std::string_view segment) {
  if (isIdentifier(segment)) {
    return std::string(segment);
  }
  std::string quoted = "`";
  for (const char c : segment) {
    if (c == '`' || c == '\\') {
      quoted.push_back('\\');
    }
    quoted.push_back(c);
  }
  quoted.push_back('`');
  return quoted;
}

std::string joinFieldPath(const std::vector<std::string>& segments) {
  std::string path;
  for (const auto& segment : segments) {
    // An empty segment is written as two back-quotes, so path is empty only before the first
    // segment.
    if (!path.empty()) {
      path.push_back('.');
    }
    path += quoteSegment(segment);
  }
  return path;
}

std::vector<std::string> splitFieldPath(std::string_view path) {
  std::vector<std::string> segments;
  std::string current;
  bool quoted = false;
  // Tells a quoted empty segment, which is accepted, from a missing one as in "a..b".
  bool wasQuoted = false;
  for (std::size_t at = 0; at < path.size(); ++at) {
    const char c = path[at];
    if (quoted) {
      if (c == '\\' && at + 1 < path.size()) {
        // Taken as it stands, so an escaped back-quote does not close the quote.
        current.push_back(path[++at]);
      } else if (c == '`') {
        quoted = false;
      } else {
        current.push_back(c);
      }
    } else if (c == '`') {
      quoted = true;
      wasQuoted = true;
    } else if (c == '.') {
      if (current.empty() && !wasQuoted) {
        badPath(path);
      }
      segments.push_back(std::move(current));
      current.clear();
      wasQuoted = false;
    } else {
      current.push_back(c);
    }
  }
  // No dot follows the last segment, so it is checked here; this also refuses an empty path and a
  // trailing dot.
  if (quoted || (current.empty() && !wasQuoted)) {
    badPath(path);
  }
  segments.push_back(std::move(current));
  return segments;
}

}  // namespace Platform::Cloud
