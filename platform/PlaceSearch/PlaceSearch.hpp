#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/PlaceSearch/PlaceSuggestion.hpp"

namespace Platform {

class HttpClient;

// Address and place suggestions for typed text from a geocoding server the user names: the search
// form of the OpenStreetMap geocoder, which self-hosted servers speak
// (GET <endpoint>/search?q=<text>&format=jsonv2&limit=8). There is no built-in server: without a
// usable endpoint nothing is asked and there are no suggestions.
class PlaceSearch {
 public:
  static constexpr int resultLimit = 8;

  // `client` must outlive the search.
  PlaceSearch(HttpClient& client, std::string endpoint);

  // The endpoint is usable: an absolute https URL, or http to this machine (127.0.0.1,
  // "localhost", ::1), with no query, fragment or user information.
  bool isConfigured() const;
  static bool isUsableEndpoint(std::string_view endpoint);

  // The suggestions for `query`, in the server's order. Empty without a usable endpoint or for a
  // blank query (nothing is sent then). A failed exchange or a reply that is no list of results
  // throws HttpError.
  [[nodiscard]] Async<std::vector<PlaceSuggestion>> suggestions(std::string query) const;

  // The request's URL, the query encoded as one value; none for an unusable endpoint.
  static std::optional<std::string> requestURL(std::string_view endpoint, std::string_view query);

  // A reply's results: each object's "name" is the title (the first part of "display_name" when it
  // is blank), the rest of "display_name" after its first ", " the subtitle; entries without a
  // title are skipped. None when the body is not a JSON array.
  static std::optional<std::vector<PlaceSuggestion>> readReply(std::string_view body);

 private:
  HttpClient* client_;
  std::string endpoint_;
};

}  // namespace Platform
