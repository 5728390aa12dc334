#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Platform {
class HttpClient;
}

namespace Vorna {

// "webSearchTool": reads the HTML results page of the web search service set in the settings
// ("webSearchServiceURL" + "/html/?q=…") and cuts up to five results out of it. Without an address
// nothing is sent and the call fails with a plain error the model can pass on.
class WebSearchOpenAITool final : public OpenAITool {
 public:
  struct Result {
    std::string title;    // the first 80 characters of the result line's visible text
    std::string url;      // the anchor's target as the page has it
    std::string snippet;  // the first 160 characters of the same text
    bool operator==(const Result&) const = default;
  };

  static constexpr std::string_view notSetUp =
      "Web search is not set up. Its address can be set in Settings → Connections → Assistant.";

  WebSearchOpenAITool(std::shared_ptr<Platform::HttpClient> http, std::function<AssistantServiceSettings()> settings);
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;

  // The results of a page, at most `count`, line by line.
  static std::vector<Result> scan(std::string_view page, std::size_t count);
  // The results as a compact JSON array ("[]" when none or when they cannot be written).
  static std::string encode(const std::vector<Result>& results);

 private:
  std::shared_ptr<Platform::HttpClient> http_;
  std::function<AssistantServiceSettings()> settings_;
};

}  // namespace Vorna
