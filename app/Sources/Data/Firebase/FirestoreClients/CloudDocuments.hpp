#pragma once

#include <memory>
#include <string>

#include "platform/Cloud/Query.hpp"

namespace Platform::Cloud {
class Database;
}

namespace Vorna::CloudDocuments {

// The document database of the `cloudPlatform` key. Throws CloudError unavailable, with the
// settings' configuration sentence, when the cloud is not configured.
std::shared_ptr<Platform::Cloud::Database> database();

// The query of one user's documents of `collection`: an equality filter on "userID".
Platform::Cloud::Query ownedBy(std::string collection, const std::string& userID);
// The same narrowed to the documents whose "id" field is `id`.
Platform::Cloud::Query ownedRecord(std::string collection, const std::string& userID, const std::string& id);

}  // namespace Vorna::CloudDocuments
