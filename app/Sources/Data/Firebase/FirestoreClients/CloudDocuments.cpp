#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"

#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "platform/Cloud/CloudError.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna::CloudDocuments {

std::shared_ptr<Platform::Cloud::Database> database() {
  const auto platform = Platform::Dependency<CloudPlatformKey>{}();
  if (!platform || !platform->database) {
    auto problem = GoogleServiceInfo::current().configurationProblem();
    if (problem.empty()) problem = "The cloud database could not be opened.";
    throw Platform::Cloud::CloudError(Platform::Cloud::CloudError::Code::unavailable, std::move(problem));
  }
  return platform->database;
}

Platform::Cloud::Query ownedBy(std::string collection, const std::string& userID) {
  Platform::Cloud::Query query{.collection = std::move(collection)};
  query.where("userID", Platform::Cloud::Query::Operator::equal, userID);
  return query;
}

Platform::Cloud::Query ownedRecord(std::string collection, const std::string& userID, const std::string& id) {
  auto query = ownedBy(std::move(collection), userID);
  query.where("id", Platform::Cloud::Query::Operator::equal, id);
  return query;
}

}  // namespace Vorna::CloudDocuments
