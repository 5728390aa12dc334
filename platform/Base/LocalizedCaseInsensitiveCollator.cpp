#include "platform/Base/LocalizedCaseInsensitiveCollator.hpp"

#include "platform/Base/IcuSupport.hpp"

namespace Platform::Text {

// A copy of the thread's cached collator: the cache may drop its own while this one is kept.
struct LocalizedCaseInsensitiveCollator::State {
  std::unique_ptr<icu::Collator> collator;
};

LocalizedCaseInsensitiveCollator::LocalizedCaseInsensitiveCollator(const Locale& locale)
    : state_(std::make_unique<State>()) {
  if (const auto* shared = Icu::collator(locale, icu::Collator::SECONDARY)) state_->collator.reset(shared->clone());
}

LocalizedCaseInsensitiveCollator::~LocalizedCaseInsensitiveCollator() = default;
LocalizedCaseInsensitiveCollator::LocalizedCaseInsensitiveCollator(LocalizedCaseInsensitiveCollator&&) noexcept = default;
LocalizedCaseInsensitiveCollator& LocalizedCaseInsensitiveCollator::operator=(LocalizedCaseInsensitiveCollator&&) noexcept =
    default;

std::weak_ordering LocalizedCaseInsensitiveCollator::operator()(std::string_view a, std::string_view b) const {
  return Icu::compareWith(state_->collator.get(), a, b);
}

}  // namespace Platform::Text
