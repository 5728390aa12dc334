/*
 * Checks the one-line text forms of requests and answers in both directions. A request is one JSON
 * object with a verb, and an answer is "ok" or "error" followed by an object. Values are written
 * with line(), read back with parse() and compared whole, so a field lost on either side shows up.
 * Lists of malformed lines then show what parse() must refuse.
 */
#include "platform/Intents/IntentAnswer.hpp"
#include "platform/Intents/IntentRequest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Platform {
namespace {

using Verb = IntentRequest::Verb;

// Leaves all fields but the verb at their defaults, so each test sets just what it needs.
IntentRequest request(Verb verb) {
  IntentRequest value;
  value.verb = verb;
  return value;
}

TEST(IntentRequest, LinesReadBackAsTheSameRequest) {
  auto adding = request(Verb::addTask);
  adding.title = "  Call “the bank”\n";
  adding.notes = " ask about \\ fees ";
  adding.project = "P-1";
  auto byIds = request(Verb::tasks);
  byIds.ids = {"A", "B\"quoted\"", "ünïcode"};
  auto searching = request(Verb::taskLists);
  searching.search = "  Work ";
  // The bare add-task has no title set, yet it must read back, while parse() refuses an add-task
  // without the field. So line() has to write the title even when nothing was given.
  for (const auto& value : {adding, request(Verb::addTask), request(Verb::projects), byIds, searching}) {
    const auto line = value.line();
    // A line feed ends a message, so the one in the title must leave as the two characters \n.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto read = IntentRequest::parse(line);
    // The streamed text is evaluated only on failure, so error() is not called on a result that
    // holds a value.
    ASSERT_TRUE(read.has_value()) << line << ": " << read.error();
    EXPECT_EQ(*read, value) << line;
  }
  // Fixes the exact text: the order of the fields, spaces kept at both ends, and non-ASCII letters
  // written as they are.
  EXPECT_EQ(adding.line(), R"({"verb":"add-task","title":"  Call “the bank”\n","notes":" ask about \\ fees ","project":"P-1"})");
}

TEST(IntentRequest, RefusesWhatNoVerbTakes) {
  // The bad lines go from broken JSON over unknown verbs and wrong types to options the verb does
  // not take. In the last one the title alone has maximumBytes characters, so the line as a whole
  // is over the limit.
  const std::vector<std::string> refused{
      "",
      "[]",
      R"("projects")",
      R"({"verb":"projects"} trailing)",
      R"({"verb":"drop-table"})",
      R"({"verb":7})",
      R"({"title":"x"})",
      R"({"verb":"add-task"})",                            // no title
      R"({"verb":"add-task","title":1})",                   // not text
      R"({"verb":"add-task","title":"x","ids":["a"]})",     // not an option of add-task
      R"({"verb":"add-task","title":"x","search":"a"})",
      R"({"verb":"projects","title":"x"})",
      R"({"verb":"projects","ids":"a"})",
      R"({"verb":"projects","ids":[1]})",
      R"({"verb":"projects","ids":["a"],"search":"b"})",    // both forms at once
      R"({"verb":"projects","search":null})",
      R"({"verb":"tasks","search":"a"})",                   // tasks have no search
      R"({"verb":"sections","limit":3})",
      "{\"verb\":\"add-task\",\"title\":\"\xff\"}",          // not UTF-8
      "{\"verb\":\"add-task\",\"title\":\"" + std::string(IntentRequest::maximumBytes, 'a') + "\"}",
  };
  for (const auto& text : refused) {
    // Cut to 80 bytes because the last entry would flood the output.
    EXPECT_FALSE(IntentRequest::parse(text).has_value()) << text.substr(0, 80);
  }
}

TEST(IntentAnswer, LinesReadBackAndMalformedAnswersAreRefused) {
  IntentAnswer listing;
  listing.entities = {R"({"id":"inbox","title":"Inbox"})", R"({"id":"P","title":"Work · Home"})"};
  IntentAnswer added;
  added.dialog = "Task “Call” added.";
  added.entities = {R"({"id":"T","title":"Call","projectName":"Inbox"})"};
  const auto failure = IntentAnswer::failed("projectNotFound", "The project could not be found.");
  for (const auto& answer : {listing, added, IntentAnswer{}, failure}) {
    const auto read = IntentAnswer::parse(answer.line());
    ASSERT_TRUE(read.has_value()) << answer.line() << ": " << read.error();
    EXPECT_EQ(*read, answer);
  }
  EXPECT_EQ(failure.line(), R"(error {"code":"projectNotFound","description":"The project could not be found."})");
  // An answer with nothing in it still carries an object, since a bare "ok" is refused below.
  EXPECT_EQ(IntentAnswer{}.line(), "ok {}");

  // The first word must match whole, so "okay" is no "ok", and an error needs both its code and
  // its description as text.
  for (const std::string text : {"ok", "ok ", "okay {}", "refused", "error {}", R"(error {"code":1,"description":"x"})",
                                 R"(ok {"entities":[1]})", R"(ok {"dialog":3})", R"(ok {"extra":true})", "ok []"}) {
    EXPECT_FALSE(IntentAnswer::parse(text).has_value()) << text;
  }
}

TEST(IntentAnswer, AnAnswerTooLongForOneLineBecomesAFailure) {
  IntentAnswer huge;
  const std::string title(1024 * 1024, 'x');
  // Five titles of 1 MiB make a line of over 5 MiB. line() must then give a short failure that
  // still parses, not a cut-off listing.
  for (int i = 0; i < 5; ++i) huge.entities.push_back(R"({"title":")" + title + "\"}");
  const auto read = IntentAnswer::parse(huge.line());
  ASSERT_TRUE(read.has_value());
  ASSERT_TRUE(read->failure.has_value());
  EXPECT_EQ(read->failure->code, "reply");
}

}  // namespace
}  // namespace Platform
