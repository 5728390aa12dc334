#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/JsonMembers.hpp"

namespace Platform::GoogleApi {

// One page of a list reply ("items", "nextPageToken", "nextSyncToken"), every other member kept
// in its place. The items are decoded once and moved out of the page's JSON; json() puts them
// back where they stood. `Item::pageKind` names the page's "kind".
template <class Item>
class ResourcePage {
 public:
  static ResourcePage decode(Json json) {
    requireObject(json, "page");
    JsonMembers::checkKind(json, Item::pageKind);
    JsonMembers::checkText(json, "nextPageToken");
    JsonMembers::checkText(json, "nextSyncToken");
    ResourcePage page;
    if (const auto found = json.find("items"); found != json.end() && !found->is_null()) {
      if (!found->is_array())
        throw JsonError(JsonError::Kind::wrongType, "items", "not an array");
      page.items_.reserve(found->size());
      for (std::size_t i = 0; i < found->size(); ++i) {
        try {
          page.items_.push_back(Item::decode(std::move((*found)[i])));
        } catch (const JsonError& error) {
          throw error.nestedIn("items[" + std::to_string(i) + "]");
        }
      }
      *found = Json::array();  // a place holder; json() fills it again
    }
    page.json_ = std::move(json);
    return page;
  }

  const std::vector<Item>& items() const { return items_; }
  std::vector<Item>& items() { return items_; }
  // Present and not empty, as the paging loops need it.
  std::optional<std::string> nextPageToken() const { return nonEmpty("nextPageToken"); }
  std::optional<std::string> nextSyncToken() const { return nonEmpty("nextSyncToken"); }

  Json json() const {
    Json result = json_;
    if (const auto found = result.find("items"); found != result.end()) {
      for (const Item& item : items_)
        found->push_back(item.json());
    }
    return result;
  }

 private:
  std::optional<std::string> nonEmpty(std::string_view key) const {
    auto value = JsonMembers::text(json_, key);
    if (value && value->empty())
      return std::nullopt;
    return value;
  }

  Json json_;
  std::vector<Item> items_;
};

}  // namespace Platform::GoogleApi
