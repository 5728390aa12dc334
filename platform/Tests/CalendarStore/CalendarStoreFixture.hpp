/*
 * Gives the store tests their text builders and a fixture that owns one store, built on first use,
 * over folders of its own. A test usually puts files in place and then asks for the store, or
 * hands changed options to restart, so that construction meets files that already exist. The
 * helpers, the options and the store all work from the same folder paths and zone text.
 */
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include "platform/Base/AppPaths.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"

namespace Platform::Testing {

// An instant given as UTC wall-clock fields.
inline Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // std::tm counts years from 1900 and months from 0, and timegm reads the fields as UTC whatever
  // zone the process runs in.
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return Date::fromTimeIntervalSince1970(static_cast<double>(timegm(&fields)));
}

// The lines of a VCALENDAR around the given body.
inline std::string calendarText(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A store over a fresh folder of its own, with the zone fixed to Europe/Berlin (daylight saving
// changes on 31 March and 27 October 2024) unless a test picks another.
class CalendarStoreTest : public ::testing::Test {
 public:
  CalendarStoreTest() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The counter keeps the folders apart when one test runs repeatedly in the same process, as
    // with --gtest_repeat.
    base_ = AppPaths::dataDirectory() / (std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                                         std::to_string(++counter));
    std::filesystem::create_directories(base_);
    root_ = base_ / "calendars";
    history_ = base_ / "history";
  }

  CalendarStore::Options options() {
    CalendarStore::Options result;
    result.root = root_;
    result.historyRoot = history_;
    result.watch = false;
    // Reads zone_ at each call, so a test can change the zone under a live store. The captured
    // pointer requires the fixture to outlive that store.
    result.currentTimeZone = [this] { return *TimeZone::fromIdentifier(zone_); };
    result.ownerAddresses = {"Me@Example.org"};
    return result;
  }

  CalendarStore& store() {
    if (!store_) {
      store_ = std::make_unique<CalendarStore>(options(), strand_);
    }
    return *store_;
  }

  void restart(CalendarStore::Options withOptions) {
    // The old store is destroyed before the new one is built, so the two never work on the same
    // folders at once.
    store_.reset();
    store_ = std::make_unique<CalendarStore>(std::move(withOptions), strand_);
  }

  std::filesystem::path calendarFolder(const std::string& calendar) {
    const auto folder = root_ / calendar;
    std::filesystem::create_directories(folder);
    return folder;
  }

  std::filesystem::path put(const std::string& calendar, const std::string& name, const std::string& text) {
    const auto path = calendarFolder(calendar) / name;
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::vector<StoreEvent> events(Date from, Date to) {
    return store().eventsMatching(store().predicateForEvents(from, to, std::nullopt));
  }

  std::vector<std::filesystem::path> historyFiles() {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(history_)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(history_)) {
        if (entry.is_regular_file()) {
          files.push_back(entry.path());
        }
      }
    }
    return files;
  }

  std::string zone_ = "Europe/Berlin";
  std::filesystem::path base_, root_, history_;
  // Members are destroyed in reverse order: the store goes before the strand it was given, and the
  // strand before its context.
  asio::io_context io_;
  asio::strand<asio::io_context::executor_type> strand_ = asio::make_strand(io_);
  std::unique_ptr<CalendarStore> store_;
};

}  // namespace Platform::Testing
