#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// "fetchProjectsTool": the projects of "allProjects", optionally of one area and with a text in
// their title, as JSON lines.
class FetchProjectsOpenAITool final : public OpenAITool {
 public:
  FetchProjectsOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
  static std::string answer(const Platform::Json& arguments);
};

// "fetchSectionsTool": the sections of "allSections", optionally of one project, one section id
// and with a text in their title, as JSON lines.
class FetchSectionsOpenAITool final : public OpenAITool {
 public:
  FetchSectionsOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
  static std::string answer(const Platform::Json& arguments);
};

}  // namespace Vorna
