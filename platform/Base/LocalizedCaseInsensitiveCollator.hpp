#pragma once

#include <compare>
#include <memory>
#include <string_view>

#include "platform/Base/Locale.hpp"

namespace Platform::Text {

// The order of localizedCaseInsensitiveCompare in a locale, with the locale and its collator looked
// up once when made: for many comparisons in a row, as a sort makes. Used by one thread at a time.
class LocalizedCaseInsensitiveCollator {
 public:
  explicit LocalizedCaseInsensitiveCollator(const Locale& locale = Locale::autoupdatingCurrent());
  ~LocalizedCaseInsensitiveCollator();
  LocalizedCaseInsensitiveCollator(LocalizedCaseInsensitiveCollator&&) noexcept;
  LocalizedCaseInsensitiveCollator& operator=(LocalizedCaseInsensitiveCollator&&) noexcept;

  std::weak_ordering operator()(std::string_view a, std::string_view b) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform::Text
