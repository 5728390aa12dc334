#pragma once

// What the picker tests share: a pinned zone and locale, a pinned "now" for the views made in a
// scope, civil dates in the pinned zone, and a window with an overlay host to open panels in.

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <optional>
#include <string>

#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna::Testing {

// The process's zone and locale, while it lives.
struct PinnedZone {
  explicit PinnedZone(const char* zone, const char* locale = "en_GB") {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(zone));
    Platform::Locale::setProcessDefault(Platform::Locale(locale));
  }
  ~PinnedZone() {
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }
  PinnedZone(const PinnedZone&) = delete;
  PinnedZone& operator=(const PinnedZone&) = delete;
};

// The wall time in the current calendar (of the pinned zone).
inline Platform::Date civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  Platform::DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  return *Platform::Calendar::current().dateFrom(c);
}

// Views made while it lives read `now` as the time.
struct PinnedNow {
  explicit PinnedNow(Platform::Date now)
      : scope(withDate(now)) {}
  static Platform::DependencyValues withDate(Platform::Date now) {
    auto values = Platform::DependencyValues::current();
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(now));
    return values;
  }
  Platform::DependencyScope scope;
};

inline void press(QWidget& w, Qt::Key key) {
  QTest::keyClick(&w, key);
  harness().flush();
}

}  // namespace Vorna::Testing
