/*
 * Builds one shared instance of each tool and indexes them by the name each reports, so a call
 * from the model can be matched to its tool by that name. Only the web search takes constructor
 * arguments here: the HTTP client and the settings function.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolTable.hpp"

#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateAiNotificationOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateChatNotificationOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateEventOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateSectionOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateTaskOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchCalendarsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchEventsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchProjectsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchTasksOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/UpdateTaskOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/WebSearchOpenAITool.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"

namespace Vorna {

OpenAIToolTable makeOpenAITools(std::shared_ptr<Platform::ChatCompletionsClient> client,
                                std::function<AssistantServiceSettings()> settings) {
  // This shared pointer points at the client's HTTP client but shares ownership of the whole
  // client, so the search tool keeps the client alive. `client` must not be null, as it is
  // dereferenced here.
  const std::shared_ptr<Platform::HttpClient> http(client, &client->http());
  // `settings` is moved into the search tool without being called here.
  const std::shared_ptr<const OpenAITool> tools[] = {
      std::make_shared<FetchTasksOpenAITool>(),
      std::make_shared<FetchProjectsOpenAITool>(),
      std::make_shared<FetchSectionsOpenAITool>(),
      std::make_shared<CreateSectionOpenAITool>(),
      std::make_shared<UpdateTaskOpenAITool>(),
      std::make_shared<CreateTaskOpenAITool>(),
      std::make_shared<FetchCalendarsOpenAITool>(),
      std::make_shared<FetchEventsOpenAITool>(),
      std::make_shared<CreateEventOpenAITool>(),
      std::make_shared<WebSearchOpenAITool>(http, std::move(settings)),
      std::make_shared<CreateAiNotificationOpenAITool>(),
      std::make_shared<CreateChatNotificationOpenAITool>(),
  };
  OpenAIToolTable table;
  // The key comes from the tool itself, so the two cannot differ. With equal names the later tool
  // would replace the earlier one, and the table does not keep the order of this list.
  for (const auto& tool : tools) table.insert_or_assign(tool->name(), tool);
  return table;
}

}  // namespace Vorna
