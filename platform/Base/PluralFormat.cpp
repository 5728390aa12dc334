#include "platform/Base/PluralFormat.hpp"

#include <unicode/msgfmt.h>

#include "platform/Base/IcuSupport.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Platform {

std::string localizedPlural(std::string_view key, std::int64_t count, const Locale& locale) {
  const std::string text = StringCatalogue::lookup(key);
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale rules(locale.identifier().c_str());
  // A locale without a language ("C") counts by the English rules the keys are written in.
  if (rules.getLanguage()[0] == '\0') rules = icu::Locale("en");
  icu::MessageFormat format(Icu::fromUtf8(text), rules, status);
  if (U_FAILURE(status)) return text;
  const icu::UnicodeString names[] = {"count"};
  const icu::Formattable values[] = {icu::Formattable(static_cast<int64_t>(count))};
  icu::UnicodeString out;
  format.format(names, values, 1, out, status);
  if (U_FAILURE(status)) return text;
  return Icu::toUtf8(out);
}

}  // namespace Platform
