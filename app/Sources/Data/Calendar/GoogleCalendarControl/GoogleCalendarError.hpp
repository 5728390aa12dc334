#pragma once

#include <stdexcept>
#include <string_view>

namespace Vorna {

// The errors of the Google calendar provider.
class GoogleCalendarError : public std::runtime_error {
 public:
  enum class Case { failedToFetchEvents, failedToUpdateEvent, noAccountsAvailable, failedToDeleteEvent, noAccountEmailInEvent,
                    invalidRecurrenceRule };

  explicit GoogleCalendarError(Case errorCase);

  Case errorCase() const { return case_; }
  // The case's name ("noAccountsAvailable").
  static std::string_view name(Case errorCase);

  bool operator==(const GoogleCalendarError& other) const { return case_ == other.case_; }

 private:
  Case case_;
};

}  // namespace Vorna
