/*
 * Rates a password in one pass over its code points for the digit and capital checks, then by its
 * length in graphemes. The level is derived from those results, and label and barLength turn it
 * into display values.
 */
#include "app/Sources/Settings/Account/PasswordStrength.hpp"

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

namespace Vorna {

namespace {

// Counts boundaries after the start until the finder returns -1. An "e" followed by a combining
// accent counts as 1, and an empty text as 0.
int graphemeCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

}  // namespace

PasswordStrength PasswordStrength::rate(std::string_view password) {
  const QString text = QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size()));
  PasswordStrength rated;
  // Goes by code points, so a character outside the basic plane is classified whole and not as two
  // surrogates.
  for (const char32_t code : text.toUcs4()) {
    switch (QChar::category(code)) {
      case QChar::Number_DecimalDigit: rated.hasNumber = true; break;
      case QChar::Letter_Uppercase:
      case QChar::Letter_Titlecase: rated.hasUppercaseChar = true; break;
      default: break;
    }
  }
  const int length = graphemeCount(text);
  rated.hasMinCharacters = length >= 5;
  // "Abc12" passes all checks with 5 characters and is medium; "abcdefghijk1" has 12 but no
  // capital, so it stays poor.
  if (!rated.hasMinCharacters || !rated.hasNumber || !rated.hasUppercaseChar) {
    rated.level = Level::poor;
  } else if (length == 5) {
    rated.level = Level::medium;
  } else if (length > 11) {
    rated.level = Level::excellent;
  } else {
    rated.level = Level::good;
  }
  return rated;
}

std::string_view PasswordStrength::label(Level level) {
  switch (level) {
    case Level::poor: return "Poor";
    case Level::medium: return "Medium";
    case Level::good: return "Good!";
    case Level::excellent: return "Wow, excellent!";
  }
  // Reached only with a value outside the enum.
  return "Poor";
}

double PasswordStrength::barLength(Level level) {
  switch (level) {
    case Level::poor: return 0.2;
    case Level::medium: return 0.5;
    case Level::good: return 0.75;
    case Level::excellent: return 1.0;
  }
  return 0.2;
}

}  // namespace Vorna
