/*
 * Runs the web search tool and the two notification tools on JSON arguments and checks the text
 * they answer or the error they end with. The search tests point the tool at a local HTTP server
 * with a canned page and look at both the results and the requests the server recorded. The
 * notification tests put a notification manager and a settable current time into the process-wide
 * dependency values, then read back what a tool scheduled. Their time zone is pinned per test,
 * because the follow-up rules work in local time.
 */
#include "app/Tests/Intelligence/OpenAI/OpenAITools/OpenAIToolsTestSupport.hpp"

#include <thread>

#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateAiNotificationOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateChatNotificationOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/WebSearchOpenAITool.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Notifications/NotificationRequest.hpp"
#include "platform/Notifications/NotificationTrigger.hpp"
#include "platform/ChatCompletionsTestServer/ChatCompletionsTestServer.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpError.hpp"

namespace Vorna::Testing {
namespace {

using Platform::Json;

// The line breaks matter, since the scan goes line by line: two anchors share one line, one href
// has no closing quote, and a blank line sits between the last results. Six lines hold a usable
// anchor, one more than the tool returns at most.
constexpr const char* resultsPage =
    "<html><body>\n"
    "<div><a rel=\"nofollow\" class=\"result__a\" href=\"//example.org/a?x=1&amp;y=2\">Hello <b>World</b></a></div>\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://one.example\">One</a> <a rel=\"nofollow\" class=\"result__a\" "
    "href=\"https://two.example\">Two</a>\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://broken.example\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://third.example\">Caf\xC3\xA9 &amp; more</a>\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://fourth.example\">Four</a>\n"
    "\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://fifth.example\">Five</a>\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://sixth.example\">Six</a>\n";

class WebSearchTest : public OpenAIToolsTest {
 protected:
  Platform::ChatCompletionsTestServer server;
  std::shared_ptr<Platform::HttpClient> http = std::make_shared<Platform::HttpClient>();
  // Read anew whenever the tool asks for its settings, so a test can change it between searches.
  // Left empty, it stands for a search that is not set up.
  std::string address;

  WebSearchOpenAITool tool() {
    return WebSearchOpenAITool(http, [this] {
      AssistantServiceSettings settings;
      settings.webSearchServiceURL = address;
      return settings;
    });
  }

  // Network work goes on outside the test loop, so the loop can be idle while the task is still
  // unfinished. The helper therefore keeps pumping, sleeping a millisecond when nothing ran, where
  // call() pumps just once. The tool stays in a local so that it outlives the task.
  std::string search(const std::string& arguments) {
    const auto searching = tool();
    auto task = Platform::spawn(loop.executor(), searching.call(Json::parse(arguments)));
    while (!task.isFinished()) {
      if (loop.runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return task.resultNow();
  }
};

TEST_F(WebSearchTest, WithoutAnAddressNothingIsSentAndTheModelIsToldWhereToSetItUp) {
  try {
    (void)search(R"({"query":"weather"})");
    // Reached when the search did not throw; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Web search is not set up. Its address can be set in Settings → Connections → Assistant.");
  }
  address = "http://search.example.org";
  EXPECT_THROW((void)search(R"({"query":"weather"})"), std::runtime_error);  // refused address
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebSearchTest, ResultsAreCutOutOfThePageLineByLine) {
  // The trailing slash must not double up: the request path below is still /html/, as it is joined
  // from the address.
  address = server.baseURL() + "/";
  server.setResultsPage(Platform::TestResponse::bytes(resultsPage, "text/html; charset=utf-8"));
  // The query is trimmed before it is percent-encoded, so "  a&b c  " goes out as a%26b%20c.
  // Asking for 10 results gives 5, the upper limit.
  const auto results = Json::parse(search(R"({"query":"  a&b c  ","maxResults":10})"));
  const auto request = server.requests().back();
  EXPECT_EQ(request.path, "/html/");
  EXPECT_EQ(request.target, "/html/?q=a%26b%20c");
  EXPECT_EQ(request.queryItem("q"), "a&b c");
  ASSERT_EQ(results.size(), 5U);
  // A tag turns into a space and the ends are trimmed, so the space before the bold tag and the
  // tag itself leave two spaces between the words. Entities such as &amp; stay undecoded, in the
  // url too.
  EXPECT_EQ(results[0], (Json{{"title", "Hello  World"}, {"url", "//example.org/a?x=1&amp;y=2"}, {"snippet", "Hello  World"}}));
  EXPECT_EQ(results[1]["url"], "https://one.example");  // one result a line, the first anchor
  EXPECT_EQ(results[2]["title"], "Café &amp; more");       // the line without a closing quote gave none
  EXPECT_EQ(results[4]["url"], "https://fifth.example");

  struct Case {
    const char* arguments;
    std::size_t count;
  };
  // The count is held between 1 and 5 and is 3 when absent: 0 and -3 both become 1, 4 stays 4. The
  // string "9" is not taken as a number, so it counts as absent.
  for (const Case c : {Case{R"({"query":"x"})", 3}, Case{R"({"query":"x","maxResults":0})", 1}, Case{R"({"query":"x","maxResults":-3})", 1},
                       Case{R"({"query":"x","maxResults":4})", 4}, Case{R"({"query":"x","maxResults":"9"})", 3}}) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(Json::parse(search(c.arguments)).size(), c.count);
  }
  // A query of nothing but whitespace answers an empty list without a request, which the unchanged
  // count shows.
  const auto before = server.requests().size();
  EXPECT_EQ(search(R"({"query":" \n "})"), "[]");
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(WebSearchTest, AFailedPageIsNoResultAndALostConnectionFailsTheCall) {
  address = server.baseURL();
  // The body holds good results on purpose: an error status must give an empty list even so.
  for (const int status : {404, 503}) {
    server.setResultsPage(Platform::TestResponse::withStatus(status, resultsPage));
    EXPECT_EQ(search(R"({"query":"x"})"), "[]");
  }
  // The anchor itself is well formed, but the byte FF cannot occur in UTF-8, and such a page gives
  // no results.
  server.setResultsPage(Platform::TestResponse::bytes("<a rel=\"nofollow\" class=\"result__a\" href=\"x\">\xFF</a>", "text/html"));
  EXPECT_EQ(search(R"({"query":"x"})"), "[]");
  // Nothing is expected to listen on this port, so the connection itself fails. That surfaces as
  // an exception, unlike an error status.
  address = "http://127.0.0.1:1";
  EXPECT_THROW((void)search(R"({"query":"x"})"), Platform::HttpError);
}

TEST(WebSearchScan, LongTextsAreCutToTitleAndSnippet) {
  const std::string text(200, 'w');
  // Title and snippet come from the same 200 letters and differ just in their limits, 80 and 160.
  const auto results = WebSearchOpenAITool::scan(
      "<a rel=\"nofollow\" class=\"result__a\" href=\"u\">" + text + "</a>", 5);
  ASSERT_EQ(results.size(), 1U);
  EXPECT_EQ(results[0].title, std::string(80, 'w'));
  EXPECT_EQ(results[0].snippet, std::string(160, 'w'));
  // Compared as text, because the order of the keys and the escaped slashes are part of the
  // output.
  EXPECT_EQ(WebSearchOpenAITool::encode({{"a/b", "https://x/y", ""}}), R"([{"title":"a\/b","url":"https:\/\/x\/y","snippet":""}])");
}

class NotificationToolsTest : public OpenAIToolsTest {
 protected:
  std::shared_ptr<NotificationManager> manager = NotificationManagerProvider::testValue();
  // Builds on the values the base constructor has already installed, so the chat client and thread
  // saver stay in place. The date generator reads the member at each call, which lets a test move
  // time by assigning to now.
  NotificationToolsTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<NotificationManagerProvider>(manager);
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    Platform::DependencyValues::setProcessDefault(values);
  }
  // The loop runs first so that scheduling work still queued is done before the requests are read.
  std::vector<Platform::NotificationRequest> pending() {
    loop.runUntilIdle();
    return manager->center()->pendingNotificationRequests();
  }
  Platform::Date now = utc("2025-03-10T12:00:00Z");
};

TEST_F(NotificationToolsTest, FollowUpsKeepToTheHorizonTheDaytimeWindowAndTheDailyCap) {
  const ScopedTimeZone berlin("Europe/Berlin");  // 13:00 local on 10 March
  const CreateAiNotificationOpenAITool tool;
  struct Case {
    const char* deliverAt;
    const char* result;
    std::optional<const char*> fire;
  };
  const Case cases[] = {
      {"2025-03-11T06:30:00Z", "true", "2025-03-11T08:00:00Z"},   // 07:30 local moves to 09:00
      {"2025-03-11T22:00:00Z", "true", "2025-03-11T20:00:00Z"},   // 23:00 local moves to 21:00
      {"2025-03-12T09:00:00Z", "false", std::nullopt},            // the day after tomorrow
      {"2025-03-11", "true", "2025-03-11T08:00:00Z"},             // that local day's start, moved to 09:00
  };
  // Counts the accepted cases, so a refused one can be shown to have added nothing.
  std::size_t scheduled = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deliverAt);
    EXPECT_EQ(call(tool, std::string(R"({"title":" Check in ","deliverAtISO8601":")") + c.deliverAt + "\"}"), c.result);
    const auto requests = pending();
    if (!c.fire) {
      EXPECT_EQ(requests.size(), scheduled);
      continue;
    }
    ASSERT_EQ(requests.size(), ++scheduled);
    const auto& request = requests.back();
    EXPECT_TRUE(request.identifier.starts_with("ai-followup-"));
    EXPECT_EQ(request.content.title, "Check in");
    EXPECT_EQ(request.content.interruptionLevel, Platform::NotificationInterruptionLevel::active);
    // Without a body the message is the trimmed title alone; with one, the two are joined by a
    // dash, as checked further down.
    EXPECT_EQ(request.content.userInfo, (Json{{"aiNotification", true}, {"message", "Check in"}}));
    const auto* trigger = std::get_if<Platform::CalendarNotificationTrigger>(&*request.trigger);
    ASSERT_NE(trigger, nullptr);
    // The trigger holds calendar fields, so its date is worked out in the current calendar: 09:00
    // in Berlin is 08:00 UTC in winter time.
    EXPECT_EQ(trigger->nextTriggerDate(now, Platform::Calendar::current()), utc(*c.fire));
  }
  // Three are pending for tomorrow: one more fits, the fifth does not; today still has room.
  EXPECT_EQ(call(tool, R"({"title":"4","deliverAtISO8601":"2025-03-11T10:00:00Z"})"), "true");
  // The cap is four a day, counted by the day of delivery, so the request for today that follows
  // is still accepted.
  EXPECT_EQ(call(tool, R"({"title":"5","deliverAtISO8601":"2025-03-11T11:00:00Z"})"), "false");
  EXPECT_EQ(call(tool, R"({"title":"today","body":" soon ","deliverAtISO8601":"2025-03-10T15:00:00Z"})"), "true");
  const auto today = pending().back();
  EXPECT_EQ(today.content.body, "soon");
  EXPECT_EQ(today.content.userInfo["message"], "today \u2014 soon");

  now = utc("2025-03-10T20:10:00Z");  // 21:10 local: 21:30 moves to 21:00, which has passed
  EXPECT_EQ(call(tool, R"({"title":"x","deliverAtISO8601":"2025-03-10T20:30:00Z"})"), "false");
  // A time equal to now is already an error, whereas a future time that the window moves into the
  // past just answers false.
  EXPECT_EQ(failure(tool, R"({"title":"x","deliverAtISO8601":"2025-03-10T20:10:00Z"})"), "deliverAtISO8601 must be in the future");
  EXPECT_EQ(failure(tool, R"({"title":"  ","deliverAtISO8601":"2025-03-11T10:00:00Z"})"), "Missing title");
  EXPECT_EQ(failure(tool, R"({"title":"x","deliverAtISO8601":"tomorrow"})"), "Invalid or missing deliverAtISO8601");
  EXPECT_EQ(failure(tool, R"({"title":"x"})"), "Invalid or missing deliverAtISO8601");
}

TEST_F(NotificationToolsTest, ChatNotificationsGoAtTheExactTimeAsked) {
  const ScopedTimeZone newYork("America/New_York");
  const CreateChatNotificationOpenAITool tool;
  // 03:00 UTC is 23:00 on 19 March in New York, nine days ahead. A follow-up would be refused for
  // that day and moved out of that hour; this tool keeps the time. The numeric body is treated as
  // empty.
  EXPECT_EQ(call(tool, R"({"title":"Call mum","body":7,"deliverAtISO8601":"2025-03-20T03:00:00Z"})"), "true");
  const auto request = pending().back();
  EXPECT_TRUE(request.identifier.starts_with("ai-chat-"));
  EXPECT_EQ(request.content.interruptionLevel, Platform::NotificationInterruptionLevel::passive);
  EXPECT_EQ(request.content.body, "");
  EXPECT_EQ(request.content.userInfo["message"], "Call mum");
  const auto* trigger = std::get_if<Platform::CalendarNotificationTrigger>(&*request.trigger);
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->nextTriggerDate(now, Platform::Calendar::current()), utc("2025-03-20T03:00:00Z"));
  // A time that is not in the future answers false here, where the follow-up tool throws.
  EXPECT_EQ(call(tool, R"({"title":"late","deliverAtISO8601":"2025-03-10T12:00:00Z"})"), "false");
  // The time is just as late as in the call before, so the error shows that the title is checked
  // first.
  EXPECT_EQ(failure(tool, R"({"title":" ","deliverAtISO8601":"2025-03-10T12:00:00Z"})"), "Missing title");
  EXPECT_EQ(pending().size(), 1U);
}

}  // namespace
}  // namespace Vorna::Testing
