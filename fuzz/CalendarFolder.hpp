#pragma once

// The set-up of the calendar targets: one calendar folder below the private data folder, the input
// as its one file, and a fresh store over it for every input (a store reads a file again only
// when its signature changes, which two inputs of one size within a second would not do).

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"

namespace Vorna::Fuzz {

class CalendarFolder {
 public:
  static constexpr std::string_view itemIdentifier = "personal/event.ics";

  // The one folder of a run, made on first use (a target asks for it in LLVMFuzzerInitialize).
  static CalendarFolder& ofThisRun() {
    static CalendarFolder folder;
    return folder;
  }

  // The input as the calendar's one file, and a store that has read it.
  Platform::CalendarStore& storeHolding(std::string_view text) {
    store_.reset();
    loop_.runUntilIdle();  // the last input's change notices, on this thread
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    std::filesystem::remove_all(history_, ignored);
    std::filesystem::create_directories(root_ / "personal");
    Vorna::Fuzz::writeFile(file(), text);
    Platform::CalendarStore::Options options;
    options.root = root_;
    options.historyRoot = history_;
    options.watch = false;
    options.currentTimeZone = [] { return *Platform::TimeZone::fromIdentifier("Europe/Berlin"); };
    options.ownerAddresses = {"me@example.org"};
    store_ = std::make_unique<Platform::CalendarStore>(std::move(options), strand_);
    store_->checkForChanges();
    return *store_;
  }

  std::filesystem::path file() const { return root_ / "personal" / "event.ics"; }
  std::optional<std::string> fileText() const { return Platform::readFileIfExists(file()); }

  // Whether the store lists the file among those it will not touch.
  bool isProblem() const {
    for (const auto& problem : store_->problems()) {
      if (problem.calendarItemIdentifier == itemIdentifier) return true;
    }
    return false;
  }

  // The first event of the file, none when it holds none.
  std::optional<Platform::StoreEvent> firstEvent() const {
    const auto item = store_->calendarItemWithIdentifier(itemIdentifier);
    if (!item) return std::nullopt;
    if (const auto* event = std::get_if<Platform::StoreEvent>(&*item)) return *event;
    return std::nullopt;
  }

 private:
  CalendarFolder() : root_(privateHome() / "calendars"), history_(privateHome() / "history") {}

  // Made before the folder, so it outlives the last input's change notice, which the loop
  // delivers as it goes at exit.
  Platform::NotificationCenter& center_ = Platform::NotificationCenter::defaultCenter();
  // The main actor while the run lasts: the store posts its change notices there, and they are
  // delivered here between inputs rather than on a pool thread racing the end of the process.
  Platform::TestMainLoop loop_;
  std::filesystem::path root_, history_;
  asio::io_context io_;
  asio::strand<asio::io_context::executor_type> strand_ = asio::make_strand(io_);
  std::unique_ptr<Platform::CalendarStore> store_;
};

}  // namespace Vorna::Fuzz
