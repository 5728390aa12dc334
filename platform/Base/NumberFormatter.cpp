/*
 * Writes a 64-bit whole number as text through an ICU formatter chosen by style and locale. The
 * formatter comes from a per-thread cache, is built on the first request for its style and locale,
 * and is reused by later calls on that thread. A null cache entry records a failed build and
 * becomes an empty optional.
 */
#include "platform/Base/NumberFormatter.hpp"

#include <unicode/numfmt.h>
#include <unicode/rbnf.h>

#include <memory>
#include <unordered_map>

#include "platform/Base/IcuSupport.hpp"

namespace Platform {

namespace {

std::unique_ptr<icu::NumberFormat> makeFormat(NumberFormatter::Style style,
                                              const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale(locale.c_str());
  std::unique_ptr<icu::NumberFormat> format;
  switch (style) {
    case NumberFormatter::Style::ordinal:
      format = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_ORDINAL, icuLocale, status);
      break;
    case NumberFormatter::Style::decimal:
      format.reset(icu::NumberFormat::createInstance(icuLocale, status));
      break;
    case NumberFormatter::Style::none:
      format.reset(icu::NumberFormat::createInstance(icuLocale, status));
      // createInstance can yield null on failure, so the pointer is tested here, before status is.
      if (format)
        format->setGroupingUsed(false);
      break;
  }
  if (U_FAILURE(status))
    return nullptr;
  return format;
}

}  // namespace

std::optional<std::string> NumberFormatter::string(std::int64_t number) const {
  // ICU formatters are costly to make and not safe to share: one per thread, style and locale.
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::NumberFormat>> cache;
  const std::string locale = locale_.identifier();
  std::string key = locale;
  // The style is one trailing digit: "de_DE" with ordinal, the third enumerator, gives "de_DE2".
  key += static_cast<char>('0' + static_cast<int>(style_));
  auto it = cache.find(key);
  if (it == cache.end()) {
    // Clearing invalidates `it`; the emplace below sets it again.
    if (cache.size() >= 32)
      cache.clear();
    it = cache.emplace(std::move(key), makeFormat(style_, locale)).first;
  }
  if (!it->second)
    return std::nullopt;
  icu::UnicodeString text;
  it->second->format(static_cast<int64_t>(number), text);
  if (text.isEmpty())
    return std::nullopt;
  return Icu::toUtf8(text);
}

}  // namespace Platform
