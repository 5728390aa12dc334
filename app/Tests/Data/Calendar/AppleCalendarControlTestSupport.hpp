#pragma once

// The local calendar control over a real store on a calendar folder of the test's own, in Berlin
// time, with "now" a value the test moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Tests/CalendarStore/CalendarStoreFixture.hpp"

namespace Vorna::Testing {

// An instant written as iCalendar UTC text ("20240610T100000Z"), and back.
inline std::string icalUTC(Platform::Date date) {
  const auto seconds = static_cast<std::time_t>(date.timeIntervalSince1970());
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                     fields.tm_hour, fields.tm_min, fields.tm_sec);
}

using Platform::Testing::utc;

inline std::string vcalendar(const std::string& body) { return Platform::Testing::calendarText(body); }

// One VEVENT titled `summary` (else its UID); `extra` holds further lines, each ending in CRLF.
inline std::string vevent(const std::string& uid, Platform::Date start, double hours, const std::string& extra = "",
                          const std::string& summary = "") {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:" + icalUTC(start) +
         "\r\nDTEND:" + icalUTC(start.addingTimeInterval(hours * 3600)) + "\r\nSUMMARY:" +
         (summary.empty() ? uid : summary) + "\r\n" + extra + "END:VEVENT\r\n";
}

class AppleCalendarControlTest : public Platform::FeatureTest {
 public:
  // Wednesday 12 June 2024, noon UTC (14:00 in Berlin).
  static constexpr Platform::Date start = Platform::Date::fromTimeIntervalSince1970(1'718'193'600);

  AppleCalendarControlTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator([now = now_] { return *now; }));
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~AppleCalendarControlTest() override {
    control_.reset();
    loop.runUntilIdle();
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }

  AppleCalendarControl::StoreSettings settings() const {
    AppleCalendarControl::StoreSettings result;
    result.root = root();
    result.historyRoot = home.path() / "history";
    result.watch = false;
    return result;
  }
  std::filesystem::path root() const { return home.path() / "calendars"; }

  AppleCalendarControl& control() {
    if (!control_) control_ = std::make_shared<AppleCalendarControl>(settings());
    return *control_;
  }
  void restart(AppleCalendarControl::StoreSettings withSettings) {
    control_.reset();
    loop.runUntilIdle();
    control_ = std::make_shared<AppleCalendarControl>(std::move(withSettings));
  }
  std::shared_ptr<AppleCalendarControl> shared() {
    control();
    return control_;
  }

  std::filesystem::path put(const std::string& calendar, const std::string& file, const std::string& text) const {
    const auto folder = root() / calendar;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / file, std::ios::binary) << text;
    return folder / file;
  }

  template <class T>
  T run(Platform::Async<T> operation) {
    return loop.runToCompletion(std::move(operation));
  }
  void run(Platform::Async<void> operation) { loop.runToCompletion(std::move(operation)); }

  std::vector<ZelCore::Event> allEvents() const {
    const auto events = Platform::Shared(SharedKeys::allEvents).value();
    return {events.begin(), events.end()};
  }
  void setAllEvents(const std::vector<ZelCore::Event>& events) const {
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(events));
  }
  // Runs the loop until "allEvents" holds an event of that title, in real time for the folder
  // watcher (which waits 0.3 s for a burst of changes to end), for at most `limit`.
  bool waitForTitle(const std::string& title, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      loop.runUntilIdle();
      const auto events = allEvents();
      if (std::ranges::any_of(events, [&](const ZelCore::Event& e) { return e.title == title; })) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Moves "now" (the `date` dependency) and the test clock together.
  void advance(double seconds) {
    *now_ = now_->addingTimeInterval(seconds);
    loop.advance(*clock, std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
  }

 private:
  std::shared_ptr<Platform::Date> now_ = std::make_shared<Platform::Date>(start);
  std::shared_ptr<AppleCalendarControl> control_;
};

}  // namespace Vorna::Testing
