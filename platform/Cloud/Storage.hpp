#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Cloud/CloudConfiguration.hpp"
#include "platform/Cloud/StorageError.hpp"
#include "platform/Cloud/StorageObject.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"

namespace Platform {
class HttpClient;
}

namespace Platform::Cloud {

class TokenProvider;

// The file storage client. Requests carry "Authorization: Firebase <ID token>"; an object path is
// checked segment by segment before any request and then percent-encoded whole (a "/" as %2F).
// A 401 refreshes the token once and retries once; 429 and 5xx retry twice after 1 and 2 s on
// the `clock`. Tokens and bodies never reach a log.
class Storage {
 public:
  struct Options {
    CloudConfiguration configuration;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<TokenProvider> tokens;
    ClockRef clock;
  };

  explicit Storage(Options options);

  const CloudConfiguration& configuration() const { return options_.configuration; }

  // Stores `bytes` at `path` in one multipart request with the content type and the custom
  // metadata keys; the reply is the object's metadata with its download tokens.
  [[nodiscard]] Async<StorageObject> upload(std::string path, std::string bytes, std::string contentType,
                                            std::map<std::string, std::string> metadata = {});
  [[nodiscard]] Async<StorageObject> metadata(std::string path);
  // The object's download address, from its metadata.
  [[nodiscard]] Async<std::string> downloadURL(std::string path);
  // "{storageURL}/v0/b/{bucket}/o/{path}?alt=media&token={first download token}"; throws
  // StorageError{notFound} when the object has no download token.
  std::string downloadURL(const StorageObject& object) const;
  // Whether `url` is a download address of this storage: the same scheme, host and port as the
  // storage address and this bucket's object path.
  bool isDownloadURL(std::string_view url) const;
  // Deletes the object; a missing one is StorageError{notFound}, unless the first attempt's reply
  // was lost and the retry finds it gone (then it is done).
  [[nodiscard]] Async<void> remove(std::string path);
  // One page of the objects below `prefix` ("users/u1/"), one folder level at a time.
  [[nodiscard]] Async<StorageListPage> list(std::string prefix, std::optional<std::string> pageToken = std::nullopt,
                                            int maxResults = 1000);

  // Throws StorageError{invalidPath} unless every "/"-separated segment is non-empty, not "." or
  // "..", and free of control characters. `prefix` allows (and keeps) one closing "/".
  static void checkPath(std::string_view path, bool prefix = false);

 private:
  Options options_;
};

}  // namespace Platform::Cloud
