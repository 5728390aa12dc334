// The results page of the web search service (any bytes a server sends): the scan for results and
// their JSON answer. Nothing crashes; the answer is a JSON array of at most five results, each with
// a title of at most 80 characters (and a snippet of at most 160) that are a cut of the same text;
// the answer of the first n results is the first n of the answer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Sources/Intelligence/OpenAI/OpenAITools/WebSearchOpenAITool.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  using Vorna::WebSearchOpenAITool;
  const auto page = Vorna::Fuzz::text(data, size);
  const auto results = WebSearchOpenAITool::scan(page, 5);
  check(results.size() <= 5, "at most five results");
  const auto fewer = WebSearchOpenAITool::scan(page, 2);
  check(fewer.size() == std::min<std::size_t>(2, results.size()) && std::equal(fewer.begin(), fewer.end(), results.begin()),
        "fewer results are the first ones");
  for (const auto& result : results) {
    check(Platform::Text::graphemeCount(result.title) <= 80, "a title holds at most 80 characters");
    check(Platform::Text::graphemeCount(result.snippet) <= 160, "a snippet holds at most 160 characters");
    check(result.snippet.starts_with(result.title), "the title is the start of the result's text");
  }
  const auto answer = Platform::Json::parse(WebSearchOpenAITool::encode(results), nullptr, false);
  check(!answer.is_discarded() && answer.is_array(), "the answer is a JSON array");
  check(answer.size() <= results.size(), "the answer holds no more than the results");
  for (const auto& row : answer) {
    check(row.is_object() && row.size() == 3 && row["title"].is_string() && row["url"].is_string() &&
              row["snippet"].is_string(),
          "an answer row is a title, a url and a snippet");
  }
  return 0;
}
