/*
 * Turns a web search query into a short JSON list of results read from an HTML page. A call checks
 * the configured address before the query, sends one GET request, and hands the body to scan only
 * if the response succeeded and is valid UTF-8. The scan works on one line at a time and its
 * results go to encode as they are. A missing or refused address is thrown as an error, while an
 * empty query, an unusable page or a page without matches gives "[]".
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/WebSearchOpenAITool.hpp"

#include "app/Sources/Data/Models/AssistantServiceError.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpURL.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;

namespace {

// The text ends with the quote that opens href, so the link's address begins right after a match.
// It is matched byte for byte: another attribute order or spacing in the page gives no result.
constexpr std::string_view marker = "<a rel=\"nofollow\" class=\"result__a\" href=\"";

// Decodes each sequence and checks the code point as well as the bit pattern. For E2 82 AC the
// point grows from 0x2 to 0x82 to 0x20AC, which is at least 0x800 and so passes as three bytes.
bool isUTF8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto byte = static_cast<unsigned char>(text[index]);
    std::size_t extra = 0;
    std::uint32_t point = 0;
    if (byte < 0x80) {
      ++index;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      extra = 1;
      point = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      extra = 2;
      point = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      extra = 3;
      point = byte & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop below could read
    // past it.
    if (index + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[index + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, points above the Unicode range and surrogates. C0 80 decodes to 0,
    // below the 0x80 that two bytes must reach.
    if (point < smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    index += extra + 1;
  }
  return true;
}

// Every "<…>" (at least one character inside) becomes one space.
std::string visibleText(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  std::size_t index = 0;
  while (index < line.size()) {
    if (line[index] == '<') {
      const auto close = line.find('>', index + 1);
      // An empty "<>" or a "<" that is never closed stays in the text as ordinary characters.
      if (close != std::string_view::npos && close > index + 1) {
        text += ' ';
        index = close + 1;
        continue;
      }
    }
    text += line[index++];
  }
  return Platform::Text::trimmingWhitespace(text);
}

}  // namespace

WebSearchOpenAITool::WebSearchOpenAITool(std::shared_ptr<Platform::HttpClient> http,
                                         std::function<AssistantServiceSettings()> settings)
    : OpenAITool("webSearchTool", Platform::localized("WEB_SEARCH_TOOL_DESCRIPTION"),
                 Platform::localized("Searching the web…", "Label shown in AI chat while performing a web search")),
      http_(std::move(http)),
      settings_(std::move(settings)) {}

Platform::JSONValue WebSearchOpenAITool::parameters() const {
  return Args::objectSchema({{"query", Args::typed("string")}, {"maxResults", Args::typed("integer")}}, {"query"});
}

std::vector<WebSearchOpenAITool::Result> WebSearchOpenAITool::scan(std::string_view page, std::size_t count) {
  std::vector<Result> results;
  std::size_t start = 0;
  while (start < page.size() && results.size() < count) {
    const auto end = std::min(page.find('\n', start), page.size());
    const std::string_view line = page.substr(start, end - start);
    // For a last line without a line feed this lands one past the page's size, which ends the
    // loop.
    start = end + 1;
    const auto found = line.find(marker);
    // Lines without a link don't count towards the limit, and a line gives at most one result,
    // from its first match.
    if (found == std::string_view::npos) continue;
    const auto linkStart = found + marker.size();
    const auto quote = line.find('"', linkStart);
    if (quote == std::string_view::npos) continue;
    const std::string text = visibleText(line);
    // Title and snippet are cut from the same text, so the title is also the start of the snippet.
    // Cutting by graphemes keeps a character from being split.
    results.push_back({Platform::Text::prefixGraphemes(text, 80), std::string(line.substr(linkStart, quote - linkStart)),
                       Platform::Text::prefixGraphemes(text, 160)});
  }
  return results;
}

std::string WebSearchOpenAITool::encode(const std::vector<Result>& results) {
  Platform::Json list = Platform::Json::array();
  for (const auto& result : results) {
    list.push_back({{"title", result.title}, {"url", result.url}, {"snippet", result.snippet}});
  }
  try {
    return Args::compact(list);
  } catch (const Platform::JsonError&) {
    return "[]";
  }
}

Platform::Async<std::string> WebSearchOpenAITool::call(Platform::Json arguments) const {
  const std::string query = Platform::Text::trimmingWhitespaceAndNewlines(Args::string(arguments, "query").value_or(""));
  const auto wanted = Args::integer(arguments, "maxResults");
  // A requested count is held within 1 to 5, so 0 becomes 1 and 12 becomes 5; without one the
  // count is 3. Clamping before the cast keeps a negative number from turning into a huge size.
  const std::size_t count = wanted ? static_cast<std::size_t>(std::clamp<std::int64_t>(*wanted, 1, 5)) : 3;
  const AssistantServiceSettings settings = settings_();
  if (settings.webSearchServiceURL.empty()) throw OpenAIToolError("WebSearchOpenAITool", 400, std::string(notSetUp));
  if (!AssistantServiceSettings::isPermittedAddress(settings.webSearchServiceURL)) {
    throw AssistantServiceError(AssistantServiceError::Case::insecureAddress);
  }
  if (query.empty()) co_return "[]";
  const std::string url = AssistantServiceSettings::trimmed(settings.webSearchServiceURL) +
                          "/html/?q=" + Platform::HttpURL::encodeComponent(query);
  if (!Platform::HttpURL::isFetchable(url)) co_return "[]";
  auto fetching = http_->send(Platform::HttpRequest::get(url));
  const Platform::HttpResponse response = co_await std::move(fetching);
  if (!response.isSuccess() || !isUTF8(response.body)) co_return "[]";
  co_return encode(scan(response.body, count));
}

}  // namespace Vorna
