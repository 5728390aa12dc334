#include "app/Sources/Data/Firebase/Authentication/RecoveryCodeCheck.hpp"

#include <array>
#include <string_view>

#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

namespace {

constexpr std::array checkedCollections{std::string_view("tasks"), std::string_view("projects"),
                                        std::string_view("areas"), std::string_view("projectSections"),
                                        std::string_view("tags")};
// The sealed fields a record of those collections carries, in the order they are tried.
constexpr std::array sealedFields{std::string_view("title"), std::string_view("name"), std::string_view("notes"),
                                  std::string_view("color"), std::string_view("icon")};

}  // namespace

Platform::Async<bool> RecoveryCodeCheck::opensUserData(const CloudPlatform& cloud, std::string userID, std::string code) {
  if (!cloud.database) co_return true;
  for (const std::string_view collection : checkedCollections) {
    Platform::Cloud::Query query;
    query.collection = std::string(collection);
    query.where("userID", Platform::Cloud::Query::Operator::equal, Platform::Cloud::Value(userID))
        .where("isEncrypted", Platform::Cloud::Query::Operator::equal, Platform::Cloud::Value(true))
        .limitTo(1);
    // From the server only: an empty cache (a new computer, the cloud away) is no answer, and
    // taking it for one would accept any code and seal new records under it.
    auto asking = cloud.database->get(query, Platform::Cloud::Source::server);
    const auto snapshot = co_await std::move(asking);
    if (snapshot.documents.empty()) continue;
    const auto& fields = snapshot.documents.front().fields;
    for (const std::string_view name : sealedFields) {
      const auto found = fields.find(name);
      if (found == fields.end()) continue;
      const auto* sealed = found->second.get<std::string>();
      if (sealed == nullptr || sealed->empty()) continue;
      try {
        (void)ZelCore::CryptoUtils::decryptString(*sealed, code);
        co_return true;
      } catch (const std::exception&) {
        co_return false;
      }
    }
  }
  co_return true;
}

}  // namespace Vorna
