#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Vorna {

// A link the user pastes as an attachment: an absolute URL whose scheme is http or https (in any
// case of letters), taken as it stands, without trimming.
struct TaskEditorLink {
  std::string text;  // the whole link
  std::string host;  // empty when the link has none ("https:notes")

  // Nothing for text that is no URL (spaces and other characters a URL cannot hold, no scheme)
  // and for any other scheme.
  static std::optional<TaskEditorLink> parse(std::string_view text);
};

}  // namespace Vorna
