/*
 * Checks printf-style formatting in which each argument carries its own type. Valid formats must
 * give exact text that does not depend on the C locale, and a specifier that doesn't fit its
 * argument must raise a FormatError instead of reading the value as something else.
 */
#include <gmock/gmock.h>

#include <clocale>
#include <limits>

#include "platform/Base/StringFormat.hpp"

namespace Platform {
namespace {

TEST(StringFormat, FillsSpecifiersFromTypedArguments) {
  struct Case {
    std::string expected;
    std::string actual;
  };
  // Precision counts digits for whole numbers: 5 under "%5.3d" becomes 005 and is then padded to
  // five places, and -5 under "%.2d" becomes -05, the sign not counted. For text it counts bytes:
  // "é" fills both bytes of "%.2@", so the "!" is cut off.
  const Case cases[] = {
      {"3 days due", stringWithFormat("%lld days due", 3)},
      {"-42|42|42", stringWithFormat("%d|%ld|%i", -42, 42L, std::int64_t{42})},
      {"9223372036854775807", stringWithFormat("%lld", std::numeric_limits<std::int64_t>::max())},
      {"2.500000 2.5 0.3", stringWithFormat("%lf %.1f %.1f", 2.5, 2.5, 0.1 + 0.2)},
      {"03-15", stringWithFormat("%02d-%d", 3, 15)},
      {"12--1Friday", stringWithFormat("%02d-%d%@", 12, -1, "Friday")},
      {"100% sure", stringWithFormat("%d%% sure", 100)},
      {"[  ab][ab  ][007][+7][ff][FF]",
       stringWithFormat("[%4@][%-4@][%03d][%+d][%x][%X]", "ab", "ab", 7, 7, 255, 255)},
      {"[  005][-05]", stringWithFormat("[%5.3d][%.2d]", 5, -5)},
      {"1.5e+03 1500 inf",
       stringWithFormat("%.1e %g %f", 1500.0, 1500.0, std::numeric_limits<double>::infinity())},
      {"Ana invited Bo", stringWithFormat("%2$@ invited %1$@", "Bo", "Ana")},
      {"no arguments", stringWithFormat("no arguments")},
      {"unused is fine", stringWithFormat("unused is fine", 1, "x")},
      {"é", stringWithFormat("%.2@", "é!")},  // cut at a character boundary
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(StringFormat, DecimalMarkIsAPointWhateverTheCLocale) {
  // German writes a decimal comma, so a formatter that followed the C locale would give "2,5".
  // setlocale returns null where this locale is not installed; nothing has changed then, and
  // nothing needs restoring.
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(stringWithFormat("%.1f", 2.5), "2.5");
  if (german != nullptr)
    std::setlocale(LC_NUMERIC, "C");
}

TEST(StringFormat, MissingOrMistypedArgumentsAreErrorsNotGarbage) {
  struct Case {
    const char* format;
    std::vector<FormatArg> arguments;
    const char* messagePart;
  };
  // Numbers are not converted between kinds: %f refuses the integer 3, and %d refuses 2.5.
  // Messages name the conversion without its length, so a wrong argument for "%lld" is reported
  // against %d. Argument numbers start at 1, and taking a width from the arguments with * is
  // refused.
  const std::vector<Case> cases = {
      {"%lld days", {}, "needs argument 1"},
      {"%@ and %@", {FormatArg("one")}, "needs argument 2"},
      {"%lld days", {FormatArg("three")}, "argument 1 is a text, but %d needs a whole number"},
      {"%@", {FormatArg(3)}, "needs a text"},
      {"%f", {FormatArg(3)}, "needs a floating-point number"},
      {"%d", {FormatArg(2.5)}, "needs a whole number"},
      {"%3$@", {FormatArg("a"), FormatArg("b")}, "needs argument 3"},
      {"%0$@", {FormatArg("a")}, "count from 1"},
      {"%*d", {FormatArg(1), FormatArg(2)}, "not supported"},
      {"%n", {FormatArg(1)}, "unsupported conversion"},
      {"50%", {}, "ends after '%'"},
      {"%ll", {FormatArg(1)}, "ends inside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    try {
      formatWithArguments(c.format, c.arguments);
      ADD_FAILURE() << "no error";
    } catch (const FormatError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.messagePart));
      // The message quotes the whole format, so the faulty string can be found from the error
      // alone.
      EXPECT_THAT(error.what(), testing::HasSubstr(c.format));
    }
  }
}

}  // namespace
}  // namespace Platform
