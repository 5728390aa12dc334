#pragma once

#include <filesystem>
#include <memory>
#include <string>


#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/Http/HttpRequest.hpp"
#include "platform/Http/HttpResponse.hpp"

namespace Platform {

namespace detail {
class HttpEngine;
}

// The program's one way onto the network. Each client owns one worker thread that drives all its
// transfers through libcurl's multi interface (curl_multi_poll, woken when work arrives), so no
// request ever blocks the awaiting task's thread, however many run at once.
//
// Each awaited request resumes its caller exactly once, on the caller's executor: with the reply
// or with an HttpError. Cancelling the awaiting task aborts the transfer at once and the task
// ends with the runtime's CancellationError; transfers ended by the client's destruction end
// with HttpError{cancelled}. Only http and https are fetched, also through redirects; redirects are
// followed for GET and HEAD only, never from https to http, and an Authorization header is not
// carried to another origin. TLS peers are always verified.
class HttpClient {
 public:
  struct Options {
    // Certificates (PEM) trusted besides the system's store; tests trust their own server's so.
    std::string trustedCertificatesPEM;
    std::string userAgent = "Vorna";
    // Parallel connections to one host; further transfers wait for a free one.
    long maxConnectionsPerHost = 8;
  };

  HttpClient();
  explicit HttpClient(Options options);
  // Ends every transfer still running; their callers resume with `cancelled`.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The reply, whatever its status; requireSuccess(), json() and decode<T>() apply the usual rules.
  [[nodiscard]] Async<HttpResponse> send(HttpRequest request);

  // Streams a 2xx body into `target` through a temporary sibling that replaces `target` only once
  // the whole body (the announced length, when there is one) has arrived; on any failure `target`
  // is untouched and nothing is left behind. Any other status throws HttpError{status} with the
  // body kept. The reply returned has an empty body.
  [[nodiscard]] Async<HttpResponse> download(HttpRequest request, std::filesystem::path target);

 private:
  std::shared_ptr<detail::HttpEngine> engine_;
};

}  // namespace Platform
