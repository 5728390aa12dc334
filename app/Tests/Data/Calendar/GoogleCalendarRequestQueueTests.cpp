#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestQueue.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna {
namespace {

using namespace std::chrono_literals;

struct Journal {
  std::vector<std::string> lines;
};

// A call that takes a second on the test clock and fails when asked to.
Platform::Async<void> call(std::shared_ptr<Journal> journal, std::shared_ptr<Platform::TestClock> clock, std::string name,
                           bool fails) {
  journal->lines.push_back("start " + name);
  co_await clock->sleep(1s);
  journal->lines.push_back("end " + name);
  if (fails) throw std::runtime_error("refused");
}

class GoogleCalendarRequestQueueTest : public ::testing::Test {
 protected:
  GoogleCalendarRequest request(std::string name, int units = 1, bool fails = false) {
    GoogleCalendarRequest made;
    made.quotaUnits = units;
    made.operation = [journal = journal, clock = clock, name, fails] { return call(journal, clock, name, fails); };
    made.onRejected = [journal = journal, name](std::string_view reason) {
      journal->lines.push_back("rejected " + name + ": " + std::string(reason));
    };
    return made;
  }

  Platform::TestMainLoop loop;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<GoogleCalendarRequestQueue> queue = GoogleCalendarRequestQueueKey::testValue();
};

TEST_F(GoogleCalendarRequestQueueTest, RunsOneAtATimeInArrivalOrderPastFailures) {
  const Platform::LogRecorder log;
  GoogleCalendarRequest low = request("low", 1, true);
  low.priority = GoogleCalendarRequestPriority::low;
  loop.runToCompletion(queue->enqueue(std::move(low)));
  loop.runToCompletion(queue->enqueue(request("user")));
  loop.runToCompletion(queue->enqueue(request("third")));
  loop.advance(*clock, 5s);
  EXPECT_EQ(journal->lines, (std::vector<std::string>{"start low", "end low", "start user", "end user", "start third",
                                                      "end third"}));
  EXPECT_EQ(log.entries("GoogleCalendarRequestQueue").size(), 1u);

  loop.runToCompletion(queue->enqueue(request("later")));
  loop.advance(*clock, 1s);
  EXPECT_EQ(journal->lines.back(), "end later");
}

TEST_F(GoogleCalendarRequestQueueTest, DropsRequestsOutsideTheQuotaRange) {
  struct Row {
    const char* name;
    int units;
    bool runs;
  };
  const std::vector<Row> rows{{"zero", 0, false}, {"one", 1, true}, {"five hundred", 500, true},
                              {"five hundred one", 501, false}, {"negative", -3, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    journal->lines.clear();
    const Platform::LogRecorder log;
    GoogleCalendarRequest made = request(row.name, row.units);
    const std::string id = made.id.uuidString();
    loop.runToCompletion(queue->enqueue(std::move(made)));
    loop.advance(*clock, 1s);
    const std::string reason = "Invalid quota units for request " + id + ": " + std::to_string(row.units);
    if (row.runs) {
      EXPECT_EQ(journal->lines, (std::vector<std::string>{"start " + std::string(row.name), "end " + std::string(row.name)}));
    } else {
      EXPECT_EQ(journal->lines, (std::vector<std::string>{"rejected " + std::string(row.name) + ": " + reason}));
      EXPECT_EQ(log.entries("GoogleCalendarRequestQueue"),
                (std::vector<Platform::LogEntry>{{Platform::LogLevel::error, "GoogleCalendarRequestQueue", reason}}));
    }
  }
}

}  // namespace
}  // namespace Vorna
