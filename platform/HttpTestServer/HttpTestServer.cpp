/*
 * Runs an httplib server on its own thread and answers requests from routes that a test can change
 * at any time. One catch-all handler leads to State::handle, which records the request, picks the
 * route under the mutex, calls its handler without the lock and turns the TestResponse into a
 * reply, delayed or cut short if asked. The constructor binds the port and then waits for the
 * server to listen before it returns. stop() first wakes waiting replies and then joins the
 * thread.
 */
#include "platform/HttpTestServer/HttpTestServer.hpp"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/Http/HttpURL.hpp"

namespace Platform {
namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test server certificate: ") + what);
}

// Issuer and subject are the same certificate here because it signs itself. X509_add_ext stores a
// copy, so the extension made here must still be freed; -1 appends it after those already there.
void addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  require(extension != nullptr, "extension");
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// A fresh self-signed certificate for the loopback address, valid for a day around now.
std::pair<Key, Certificate> makeCertificate() {
  Key key(EVP_EC_gen("P-256"));
  require(key != nullptr, "key");
  Certificate certificate(X509_new());
  require(certificate != nullptr, "certificate");
  // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
  X509_set_version(certificate.get(), 2);
  std::uint32_t serial = 0;
  RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), static_cast<long>(serial & 0x7FFFFFFF));
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
  X509_set_pubkey(certificate.get(), key.get());
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                             -1, 0);
  X509_set_issuer_name(certificate.get(), name);
  // CA:TRUE lets a client take this certificate itself as the root it trusts, and the alternative
  // names below are what it checks the address against.
  addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  require(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signature");
  return {std::move(key), std::move(certificate)};
}

std::string pemOf(X509* certificate) {
  const std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
  require(bio != nullptr && PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM");
  char* data = nullptr;
  // data points into memory that the BIO owns, so the text is copied out before bio frees it.
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

TestResponse TestResponse::text(std::string body, int status) {
  TestResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

TestResponse TestResponse::json(std::string body, int status) {
  TestResponse response = text(std::move(body), status);
  response.contentType = "application/json";
  return response;
}

TestResponse TestResponse::bytes(std::string body, std::string contentType) {
  TestResponse response = text(std::move(body));
  response.contentType = std::move(contentType);
  return response;
}

TestResponse TestResponse::gzipped(const std::string& body, std::string contentType) {
  z_stream stream{};
  // Window bits of 15 are the largest window, and adding 16 makes zlib write a gzip header and
  // trailer in place of its own.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib did not start");
  }
  // deflateBound gives the worst case size, so one deflate call with Z_FINISH can take the whole
  // input; anything but Z_STREAM_END is then an error. The string is cut to total_out afterwards.
  std::string compressed(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
  stream.avail_out = static_cast<uInt>(compressed.size());
  const int status = deflate(&stream, Z_FINISH);
  compressed.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib did not compress");
  return bytes(std::move(compressed), std::move(contentType)).header("Content-Encoding", "gzip");
}

TestResponse TestResponse::malformedJson() { return json(R"({"items": [1, 2,)"); }

TestResponse TestResponse::wrongContentType(std::string jsonBody) {
  TestResponse response = text(std::move(jsonBody));
  response.contentType = "text/html";
  return response;
}

TestResponse TestResponse::redirect(std::string location, int status) {
  TestResponse response = text({}, status);
  response.headers.set("Location", std::move(location));
  return response;
}

TestResponse TestResponse::withStatus(int status, std::string body) { return text(std::move(body), status); }

TestResponse& TestResponse::header(std::string name, std::string value) {
  headers.add(std::move(name), std::move(value));
  return *this;
}

TestResponse& TestResponse::delayed(std::chrono::milliseconds by) {
  delay = by;
  return *this;
}

TestResponse& TestResponse::stallingAfter(std::size_t bytes) {
  stallAfter = bytes;
  return *this;
}

TestResponse& TestResponse::closingAfter(std::size_t bytes) {
  closeAfter = bytes;
  return *this;
}

// What the server thread, its workers and the test share. The mutex guards stopping, the routes
// and the recorded requests; transport, port and the certificate data are set before the thread
// starts and only read from then on.
struct HttpTestServer::State {
  Transport transport = Transport::http;
  Key key;
  Certificate certificate;
  std::string certificatePEM;
  // Declared after key and certificate, so it is destroyed before them.
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<bool> listenEnded = false;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::map<std::string, Handler> prefixRoutes;  // by encoded prefix
  std::vector<RecordedRequest> recorded;

  // The handler of the longest prefix route the encoded path of `target` lies under, with the rest
  // of the path's segments decoded one by one. Called with the mutex held.
  std::optional<Handler> prefixRouteFor(std::string_view target, std::vector<std::string>& segments) const {
    const std::string_view path = target.substr(0, target.find('?'));
    const std::pair<const std::string, Handler>* best = nullptr;
    for (const auto& entry : prefixRoutes) {
      const std::string& prefix = entry.first;
      // A prefix ends at a segment border: "/files" covers "/files" and "/files/a" but not
      // "/files2". An empty prefix covers every path that starts with "/".
      const bool under = path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
      if (under && (best == nullptr || prefix.size() > best->first.size())) best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    std::string_view rest = path.substr(best->first.size());
    // With the prefix "/files", the path "/files/a%2Fb/c" leaves "/a%2Fb/c" and yields "a/b" and
    // "c". A path ending in "/" yields an empty last segment.
    while (!rest.empty()) {
      rest.remove_prefix(1);  // the "/" before each segment
      const std::size_t end = std::min(rest.find('/'), rest.size());
      segments.push_back(HttpURL::decodeComponent(rest.substr(0, end)));
      rest.remove_prefix(end);
    }
    return best->second;
  }

  // Waits until `duration` passed or the server stops; true when it stopped.
  bool waitOrStop(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    // The predicate is checked before waiting too, so a stop that came earlier returns at once.
    // The lock is released during the wait, so other requests go on.
    return stopped.wait_for(lock, duration, [&] { return stopping; });
  }

  void waitForStop() {
    std::unique_lock lock(mutex);
    stopped.wait(lock, [&] { return stopping; });
  }

  void handle(const httplib::Request& request, httplib::Response& reply) {
    RecordedRequest recordedRequest;
    recordedRequest.method = request.method;
    recordedRequest.path = request.path;
    recordedRequest.target = request.target;
    for (const auto& [name, value] : request.params) recordedRequest.query.emplace(name, value);
    for (const auto& [name, value] : request.headers) {
      // httplib adds the peer's address as a pseudo header; it was not sent.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      recordedRequest.headers.add(name, value);
    }
    recordedRequest.body = request.body;

    Handler handler;
    {
      const std::lock_guard lock(mutex);
      // Recorded before the handler runs, so a test can see a request whose reply is still delayed
      // or stalled.
      recorded.push_back(recordedRequest);
      auto found = routes.find({request.method, request.path});
      if (found == routes.end() && request.method == "HEAD") found = routes.find({"GET", request.path});
      if (found != routes.end()) {
        // The handler is copied, to be called after the lock is gone: it may then call route() or
        // requests() itself, and a test may replace the route meanwhile.
        handler = found->second;
      } else if (auto prefixed = prefixRouteFor(request.target, recordedRequest.segments)) {
        handler = *prefixed;
        // The record was pushed before the segments were known. The lock has been held since, so
        // back() is still this request.
        recorded.back().segments = recordedRequest.segments;
      }
    }
    const TestResponse response = handler ? handler(recordedRequest) : TestResponse::text("not found", 404);
    // A stop during the delay answers 503 at once instead of the planned reply.
    if (response.delay.count() > 0 && waitOrStop(response.delay)) {
      reply.status = 503;
      return;
    }

    reply.status = response.status;
    for (const auto& [name, value] : response.headers.fields()) reply.set_header(name, value);
    if (!response.stallAfter && !response.closeAfter) {
      reply.set_content(response.body, response.contentType);
      return;
    }
    // The cut never exceeds the body, and stallAfter wins when both are set. A 100 byte body with
    // closingAfter(10) announces 100 bytes and sends 10.
    const std::size_t cut = std::min(response.stallAfter.value_or(response.closeAfter.value_or(0)), response.body.size());
    const bool stall = response.stallAfter.has_value();
    // httplib calls the provider after this method has returned, when response is gone, so the
    // provider shares ownership of its own copy of the body.
    auto body = std::make_shared<const std::string>(response.body);
    reply.set_content_provider(
        body->size(), response.contentType,
        [this, body, cut, stall](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          if (offset < cut) {
            return sink.write(body->data() + offset, std::min(length, cut - offset));
          }
          if (stall) waitForStop();
          return false;  // closes the connection before the announced length
        });
  }
};

HttpTestServer::HttpTestServer(Transport transport, int port) : state_(std::make_shared<State>()) {
  // A client that hangs up mid-reply must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  state_->transport = transport;
  if (transport == Transport::https) {
    auto [key, certificate] = makeCertificate();
    state_->certificatePEM = pemOf(certificate.get());
    state_->server = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
    state_->key = std::move(key);
    state_->certificate = std::move(certificate);
  } else {
    state_->server = std::make_unique<httplib::Server>();
  }
  httplib::Server& server = *state_->server;
  if (!server.is_valid()) throw std::runtime_error("test server could not be set up");
  // Enough workers for many parallel keep-alive connections and a few stalled replies.
  server.new_task_queue = [] { return new httplib::ThreadPool(48); };  // the server owns it
  server.set_keep_alive_max_count(1000);
  server.set_tcp_nodelay(true);  // headers and body leave as separate writes
  // In seconds: an idle connection keeps its worker this long, which bounds how long stop() waits
  // for it.
  server.set_keep_alive_timeout(2);
  // A raw pointer, because a shared_ptr kept inside the server would be a cycle: State owns the
  // server. It stays valid since the destructor joins the thread before State goes.
  State* state = state_.get();
  const auto handler = [state](const httplib::Request& request, httplib::Response& reply) {
    state->handle(request, reply);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
  // Binding happens here and not on the thread, so the port is known early and a failure can be
  // thrown to the caller.
  state_->port = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (state_->port <= 0) throw std::runtime_error("test server could not bind to 127.0.0.1");
  state_->thread = std::thread([state] {
    // Blocks until the server stops. listenEnded then releases the wait below if listening ends
    // before is_running() was ever seen true.
    state->server->listen_after_bind();
    state->listenEnded = true;
  });
  // stop() is only heard once the server listens; until then a stop would be lost.
  while (!server.is_running() && !state_->listenEnded) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

HttpTestServer::~HttpTestServer() { stop(); }

// May be called again: once the thread is joined, the rest is skipped. The order matters, since
// replies waiting in a delay or stall must be woken first, or the join would wait for workers that
// are still held.
void HttpTestServer::stop() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  if (state_->thread.joinable()) {
    state_->server->stop();
    state_->thread.join();
  }
}

int HttpTestServer::port() const { return state_->port; }

// The path is appended as it is, so it must already be encoded. A missing leading "/" is added: on
// port 8080 both "a" and "/a" give a URL ending in ":8080/a".
std::string HttpTestServer::url(std::string_view path) const {
  const char* scheme = state_->transport == Transport::https ? "https" : "http";
  std::string result = std::string(scheme) + "://127.0.0.1:" + std::to_string(state_->port);
  if (!path.starts_with('/')) result.push_back('/');
  result += path;
  return result;
}

const std::string& HttpTestServer::certificatePEM() const { return state_->certificatePEM; }

// A second call for the same method and path replaces the first; requests already past the lookup
// keep their copy of the old handler.
void HttpTestServer::route(std::string method, std::string path, Handler handler) {
  const std::lock_guard lock(state_->mutex);
  state_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void HttpTestServer::route(std::string method, std::string path, TestResponse response) {
  route(std::move(method), std::move(path), [response](const RecordedRequest&) { return response; });
}

// Trailing slashes are dropped, so "/files/" acts as "/files" and "/" becomes the empty prefix.
// The text is compared with the encoded path and must be given in that form.
void HttpTestServer::routePrefix(std::string prefix, Handler handler) {
  while (prefix.ends_with('/')) prefix.pop_back();
  const std::lock_guard lock(state_->mutex);
  state_->prefixRoutes[std::move(prefix)] = std::move(handler);
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
  const std::lock_guard lock(state_->mutex);
  return state_->recorded;
}

std::size_t HttpTestServer::requestCount(std::string_view path) const {
  const std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(std::ranges::count_if(
      state_->recorded, [&](const RecordedRequest& request) { return request.path == path; }));
}

// Last in order of arrival, even if its reply is still pending.
std::optional<RecordedRequest> HttpTestServer::lastRequest() const {
  const std::lock_guard lock(state_->mutex);
  if (state_->recorded.empty()) return std::nullopt;
  return state_->recorded.back();
}

void HttpTestServer::clearRequests() {
  const std::lock_guard lock(state_->mutex);
  state_->recorded.clear();
}

}  // namespace Platform
