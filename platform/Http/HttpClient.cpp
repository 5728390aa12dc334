/*
 * Runs HTTP requests on one worker thread per client, which drives a libcurl multi handle, and
 * hands the outcome back to the coroutine that awaits it. send() and download() check the request,
 * wrap the waiting handler in a completion and queue a transfer; the worker adds it to curl,
 * follows redirects hop by hop and ends it through succeed() or fail(). The queue, the stop flag
 * and the serial counter are shared under one mutex, while cancellation travels through an atomic
 * flag per transfer. An engine must be shut down before it is destroyed, because its loop uses the
 * multi handle until it ends.
 */
#include "platform/Http/HttpClient.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Http/HttpURL.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform {
namespace detail {
namespace {

using Clock = std::chrono::steady_clock;
// How a transfer ended, as plain values: the exception the caller sees is made on the caller's own
// thread, so no exception object (nor its shared message) is ever shared between threads.
struct Failure {
  HttpError::Kind kind = HttpError::Kind::connectionLost;
  std::string message;
  // Stays 0 and the body stays empty unless a download was answered with a non-success status.
  int status = 0;
  std::string body;
  bool taskCancelled = false;  // the awaiting task was cancelled
};
using Completion = std::move_only_function<void(std::optional<Failure>, HttpResponse)>;
using ProgressSink = std::function<void(const HttpProgress&)>;

const Logger& logger() {
  static const Logger instance("Http");
  return instance;
}

// Shared between the awaiting side (which may cancel from any thread) and the worker.
struct TransferControl {
  // Goes from false to true once and is not reset, so the worker may notice it late but cannot
  // miss it.
  std::atomic<bool> cancelled = false;
};

struct FileCloser {
  // The result of fclose is dropped here, which suits a file being thrown away; completeDownload()
  // closes its file by hand because there the result matters.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Where a request went, as its log lines say it: scheme and host. The path and query name the
// user's files and the sites they link; those stay in the errors handed to the caller.
std::string whereTo(std::string_view url) {
  return fmt::format("{}://{}", HttpURL::scheme(url).value_or("?"), HttpURL::host(url).value_or("?"));
}

bool isRedirectStatus(int status) {
  // Other 3xx replies, such as 304, go back to the caller as ordinary replies.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A line break inside a header value would end the header early: "a\r\nX: 1" would send a second
// header, X.
bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The characters HTTP allows in a method or a header name, compared as plain ASCII so the locale
// has no say. "X-Id" passes; "X Id" and an empty text do not.
bool isToken(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

std::string origin(std::string_view url) {
  // Scheme, host and port as curl normalises them; two URLs share an origin when these agree.
  CURLU* handle = curl_url();
  if (handle == nullptr) return {};
  const std::string text(url);
  std::string result;
  if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
    for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
      char* value = nullptr;
      // CURLU_DEFAULT_PORT makes curl fill in the scheme's port when the address names none;
      // without it a written ":443" would look like another origin. The returned string is
      // allocated by curl and has to go back through curl_free.
      if (curl_url_get(handle, part, &value, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) == CURLUE_OK) {
        result += value;
        curl_free(value);
      }
      result.push_back('|');
    }
  }
  curl_url_cleanup(handle);
  return result;
}

// Codes not listed count as a lost connection. Aborts by the callbacks below do not depend on this
// table: failFromCurl() checks their causes first.
HttpError::Kind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpError::Kind::invalidRequest;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return HttpError::Kind::couldNotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Kind::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return HttpError::Kind::tls;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpError::Kind::tooManyRedirects;
    default:
      return HttpError::Kind::connectionLost;
  }
}

}  // namespace

// One transfer from submission to completion; touched only by the worker thread once submitted.
struct HttpTransfer {
  // Given by submit(), counting from 1 within an engine; it keeps the partial files of two
  // downloads to the same target apart.
  std::uint64_t serial = 0;
  HttpRequest request;
  // Set for a download; without it the body is collected in memory.
  std::optional<std::filesystem::path> target;
  std::shared_ptr<TransferControl> control;
  // Moved out before it is called, by succeed() or fail(), so the caller resumes once.
  Completion completion;
  ProgressSink progress;

  // Owned here. It must have left the multi handle before the transfer is destroyed, which take()
  // and the end of run() see to.
  CURL* easy = nullptr;
  // curl keeps a pointer to this list rather than a copy, so it has to live until the hop is over.
  curl_slist* headerList = nullptr;
  // curl writes into this buffer and the callbacks get the transfer's address, so a transfer must
  // stay where it is in memory: it cannot be copied and is passed around by unique_ptr.
  char errorText[CURL_ERROR_SIZE] = {};
  std::string currentURL;
  std::string redactedURL;
  int redirects = 0;
  // Turns false at the first redirect to another origin and stays false, even if a later hop leads
  // back.
  bool sendAuthorization = true;
  HttpResponse response;

  // Set once in start(), so the total time-out and the logged duration span all hops; lastActivity
  // starts anew with each hop.
  Clock::time_point started;
  Clock::time_point lastActivity;
  Clock::time_point lastProgressReport;
  // The last progress handed to the caller, not the last one curl gave; a throttled change
  // therefore still differs from it and is offered again.
  HttpProgress reported;
  curl_off_t uploaded = 0;
  bool idleExpired = false;

  // Not empty as long as there is a partial file of ours to remove.
  std::filesystem::path partialPath;
  std::unique_ptr<std::FILE, FileCloser> file;
  std::int64_t written = 0;
  // Filled before a callback aborts the transfer, so failFromCurl() can tell a disk problem from a
  // network one.
  std::string fileFailure;
  bool overLimit = false;  // the body passed maxBodyBytes

  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer() {
    if (headerList != nullptr) curl_slist_free_all(headerList);
    if (easy != nullptr) curl_easy_cleanup(easy);
    discardPartial();
  }

  // Other methods are not repeated at a new address: a 302 to a POST sent by send() comes back to
  // the caller as the reply.
  bool followsRedirects() const { return request.method == "GET" || request.method == "HEAD"; }

  // May be called repeatedly: fail() calls it and the destructor does so again. After a finished
  // download the path is empty, so the renamed file is left alone.
  void discardPartial() {
    file.reset();
    if (!partialPath.empty()) {
      std::error_code ignored;
      std::filesystem::remove(partialPath, ignored);
      partialPath.clear();
    }
  }

  // The partial file lies in the target's own folder, so the closing rename stays within one
  // directory. For target "/d/a.bin", process 42 and serial 7 it is "/d/.a.bin.42-7.part".
  bool openPartial() {
    const auto folder = target->parent_path();
    std::error_code error;
    // A failure here is not examined by itself; the fopen below then fails and reports the reason.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    partialPath = folder / fmt::format(".{}.{}-{}.part", target->filename().string(), ::getpid(), serial);
    // "x": never reuse a file that happens to exist under that name.
    file.reset(std::fopen(partialPath.c_str(), "wbx"));
    if (!file) {
      fileFailure = fmt::format("could not create {}: {}", partialPath.string(), std::strerror(errno));
      // The path is forgotten because the file, if one exists, belongs to someone else;
      // discardPartial() would otherwise delete it.
      partialPath.clear();
      return false;
    }
    return true;
  }
};

// Owns the curl multi handle and the thread that drives it. submit(), wake() and shutdown() may be
// called from other threads; the private methods run on the worker, except that submit() calls
// fail() on its caller's thread once the engine is stopping.
class HttpEngine : public std::enable_shared_from_this<HttpEngine> {
 public:
  explicit HttpEngine(HttpClient::Options options) : options_(std::move(options)) {
    static std::once_flag once;
    // curl's global set-up has to come before its other calls and is done once for all engines of
    // the process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxConnectionsPerHost);
    // Started last, in the constructor's body: by then the multi handle and the members declared
    // below, such as the mutex and the queue, exist for run() to use.
    thread_ = std::thread([this] {
      run();
      // Set only by a shutdown on this thread; released last, when nothing here touches the engine.
      const auto last = std::move(heldByItsThread_);
    });
  }

  ~HttpEngine() { curl_multi_cleanup(multi_); }

  // Returns once the worker has ended, except when called on the worker itself. A second call
  // finds no joinable thread and does nothing more.
  void shutdown() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
      // The last client went on the engine's own thread (a finished transfer released what held
      // it: a caller's executor, a callback's captures), which cannot wait for itself. The loop
      // sees the stop when this call returns and ends as a joined one would; the thread keeps
      // the engine until then.
      heldByItsThread_ = shared_from_this();
      thread_.detach();
      return;
    }
    thread_.join();
  }

  // May be called from any thread. A wake-up that comes before the worker starts to poll is not
  // lost: the next poll returns at once.
  void wake() { curl_multi_wakeup(multi_); }

  void submit(std::unique_ptr<HttpTransfer> transfer) {
    {
      const std::lock_guard lock(mutex_);
      if (!stopping_) {
        transfer->serial = ++serial_;
        incoming_.push_back(std::move(transfer));
      }
    }
    // Still set only when the engine was stopping and the transfer was not queued above. It is
    // failed outside the lock, since the completion reaches into the caller's executor.
    if (transfer) {
      // The client is going away: the caller still resumes once.
      fail(*transfer, HttpError::Kind::cancelled, "the client was shut down");
      return;
    }
    wake();
  }

 private:
  void run() {
    while (true) {
      std::vector<std::unique_ptr<HttpTransfer>> arrived;
      bool stopping = false;
      {
        const std::lock_guard lock(mutex_);
        // The queue and the stop flag are read under one lock, so no transfer is stranded: one
        // queued before the stop is in `arrived`, and a later one is refused by submit().
        arrived.swap(incoming_);
        stopping = stopping_;
      }
      // Comes before the stop check so that transfers which arrived together with the stop reach
      // active_ and are failed there with the others.
      for (auto& transfer : arrived) start(std::move(transfer));
      if (stopping) break;

      checkCancellationsAndIdle();

      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        // finished() takes the handle out of the multi handle, which invalidates the message, so
        // both of its values are read out first. It may also add the next hop of a redirect, which
        // then runs in the next turn of the loop.
        if (message->msg == CURLMSG_DONE) finished(message->easy_handle, message->data.result);
      }

      // Sleeps until a socket is ready, wake() is called or the nearest deadline comes.
      curl_multi_poll(multi_, nullptr, 0, pollTimeout(), nullptr);
    }
    for (auto& [easy, transfer] : active_) {
      curl_multi_remove_handle(multi_, easy);
      fail(*transfer, HttpError::Kind::cancelled, "the client was shut down");
    }
    active_.clear();
  }

  // The shortest of curl's own wish, one second and the time until a transfer goes idle. If curl
  // asks for 5000 ms and a transfer with a 30000 ms idle limit last moved 29700 ms ago, the result
  // is 301. The extra millisecond makes up for the rounding down and for the strict comparison in
  // checkCancellationsAndIdle().
  int pollTimeout() const {
    long curlTimeout = -1;
    curl_multi_timeout(multi_, &curlTimeout);
    auto timeout = std::chrono::milliseconds(curlTimeout >= 0 ? std::min(curlTimeout, 1000L) : 1000L);
    const auto now = Clock::now();
    for (const auto& [easy, transfer] : active_) {
      const auto idleLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
          transfer->lastActivity + transfer->request.idleTimeout - now);
      timeout = std::min(timeout, std::max(idleLeft + std::chrono::milliseconds(1), std::chrono::milliseconds(0)));
    }
    return static_cast<int>(timeout.count());
  }

  // Ended transfers are collected first and removed afterwards, because take() erases from the map
  // being walked. Cancellation is asked before idleness, so a transfer that is both ends as
  // cancelled.
  void checkCancellationsAndIdle() {
    const auto now = Clock::now();
    std::vector<CURL*> ended;
    for (auto& [easy, transfer] : active_) {
      if (transfer->control->cancelled) {
        ended.push_back(easy);
      } else if (now - transfer->lastActivity > transfer->request.idleTimeout) {
        transfer->idleExpired = true;
        ended.push_back(easy);
      }
    }
    for (CURL* easy : ended) {
      auto transfer = take(easy);
      if (transfer->idleExpired) {
        fail(*transfer, HttpError::Kind::timedOut,
             fmt::format("no data for {} ms", transfer->request.idleTimeout.count()));
      } else {
        fail(*transfer, HttpError::Kind::cancelled, "cancelled");
      }
    }
  }

  // The handle must be in active_. Afterwards the caller owns the transfer, and its easy handle
  // stays usable for curl_easy_getinfo until the transfer is destroyed.
  std::unique_ptr<HttpTransfer> take(CURL* easy) {
    curl_multi_remove_handle(multi_, easy);
    const auto found = active_.find(easy);
    auto transfer = std::move(found->second);
    active_.erase(found);
    return transfer;
  }

  // Where this returns early, the transfer has already been failed and is destroyed on leaving.
  void start(std::unique_ptr<HttpTransfer> transfer) {
    if (transfer->control->cancelled) {
      fail(*transfer, HttpError::Kind::cancelled, "cancelled");
      return;
    }
    transfer->started = Clock::now();
    transfer->currentURL = transfer->request.url;
    transfer->redactedURL = HttpURL::redacted(transfer->currentURL);
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
      fail(*transfer, HttpError::Kind::connectionLost, "could not create a transfer");
      return;
    }
    configure(*transfer);
    if (!begin(*transfer)) return;
    CURL* easy = transfer->easy;
    active_.emplace(easy, std::move(transfer));
  }

  // Adds the current hop to the multi handle; on failure the transfer has been failed.
  bool begin(HttpTransfer& transfer) {
    CURL* easy = transfer.easy;
    // Drops the status, headers and body of the previous hop, so a redirect's page does not end up
    // in front of the final body.
    transfer.response = HttpResponse{};
    transfer.lastActivity = Clock::now();
    curl_easy_setopt(easy, CURLOPT_URL, transfer.currentURL.c_str());
    if (transfer.request.totalTimeout) {
      // Later hops get only what is left: with a total of 10000 ms and 4000 ms spent, the next hop
      // has 6000. Zero has to be caught here, because curl takes a time-out of 0 as no limit.
      const auto left = *transfer.request.totalTimeout -
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - transfer.started);
      if (left <= std::chrono::milliseconds(0)) {
        fail(transfer, HttpError::Kind::timedOut, "the total time-out passed");
        return false;
      }
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
    // Built again for each hop, since a redirect may have withdrawn the right to send credentials.
    setHeaders(transfer);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      fail(transfer, HttpError::Kind::connectionLost, "could not start the transfer");
      return false;
    }
    return true;
  }

  // Sets what holds for all hops, once per transfer; the address, the remaining time and the
  // headers change between hops and belong to begin().
  void configure(HttpTransfer& transfer) {
    CURL* easy = transfer.easy;
    const HttpRequest& request = transfer.request;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, under our rules
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.trustedCertificatesPEM.empty()) {
      curl_blob blob{};
      blob.data = const_cast<char*>(options_.trustedCertificatesPEM.data());
      blob.len = options_.trustedCertificatesPEM.size();
      // curl keeps its own copy and only reads the data, which is why casting away the const above
      // is harmless.
      blob.flags = CURL_BLOB_COPY;
      curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    if (!transfer.target) {
      // Compressed replies are fine in memory; a download keeps the bytes (and length) as served.
      curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    }
    if (request.maxBodyBytes) {
      // Refuses a reply whose announced length is over the limit before its body; onBody counts
      // the decoded bytes of the others.
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*request.maxBodyBytes));
    }

    if (request.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      // Replaces just the method's name: a PUT is set up like a POST with a body and then sent
      // under its own name.
      if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      // curl does not copy these bytes, so request.body must stay unchanged until the transfer
      // ends. The size is given explicitly, so zero bytes within the body are sent too.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpEngine::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpEngine::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // curl calls onProgress() only with this set to 0; cancelling and counting uploads as activity
    // both rely on those calls.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpEngine::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  }

  static void setHeaders(HttpTransfer& transfer) {
    if (transfer.headerList != nullptr) {
      curl_slist_free_all(transfer.headerList);
      transfer.headerList = nullptr;
    }
    const auto append = [&](const std::string& line) {
      // curl_slist_append copies the text, so the temporary strings passed in may go at once.
      transfer.headerList = curl_slist_append(transfer.headerList, line.c_str());
    };
    for (const auto& [name, value] : transfer.request.headers.fields()) {
      // After a redirect to another origin, credentials meant for the first server are left out;
      // the bearer token below follows the same rule.
      if (!transfer.sendAuthorization && (equalsIgnoringCase(name, "Authorization") || equalsIgnoringCase(name, "Cookie"))) {
        continue;
      }
      // "Name;" is curl's way to send a header with an empty value.
      append(value.empty() ? name + ";" : name + ": " + value);
    }
    if (transfer.request.bearerToken && transfer.sendAuthorization) {
      append("Authorization: Bearer " + *transfer.request.bearerToken);
    }
    append("Expect:");  // no 100-continue round trip before a body
    curl_easy_setopt(transfer.easy, CURLOPT_HTTPHEADER, transfer.headerList);
  }

  // curl calls this for each header line, the status line and the closing blank line included.
  // Returning the full length tells it to go on.
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<HttpTransfer*>(context);
    const std::size_t length = size * count;
    transfer.lastActivity = Clock::now();
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new reply begins (after an interim 1xx): only the last one counts.
      transfer.response.headers = HttpHeaders{};
      const auto space = line.find(' ');
      // In "HTTP/1.1 404 Not Found" the space is at 8 and the three characters after it give 404.
      // The status is needed this early because onBody() uses it to choose between file and
      // memory.
      transfer.response.status = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      transfer.response.headers.add(std::string(line.substr(0, colon)), std::string(value));
    }
    return length;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<HttpTransfer*>(context);
    const std::size_t length = size * count;
    transfer.lastActivity = Clock::now();
    if (transfer.control->cancelled) return CURL_WRITEFUNC_ERROR;
    // Only a success reply goes to the file; the page of a failed download is kept in memory and
    // travels with the error.
    const bool toFile = transfer.target && transfer.response.isSuccess();
    if (const auto& limit = transfer.request.maxBodyBytes) {
      // Returning an error here stops the transfer, and with it the decompression that feeds it.
      const auto held = toFile ? transfer.written : static_cast<std::int64_t>(transfer.response.body.size());
      // Checked before storing: with a limit of 1000 and 900 bytes held, a piece of 100 is taken
      // and one of 101 ends the transfer.
      if (held + static_cast<std::int64_t>(length) > *limit) {
        transfer.overLimit = true;
        return CURL_WRITEFUNC_ERROR;
      }
    }
    if (!toFile) {
      transfer.response.body.append(data, length);
      return length;
    }
    // The file is created with the first piece of the body, so a download that fails earlier
    // leaves nothing on disk.
    if (!transfer.file && !transfer.openPartial()) return CURL_WRITEFUNC_ERROR;
    if (std::fwrite(data, 1, length, transfer.file.get()) != length) {
      transfer.fileFailure = fmt::format("could not write {}: {}", transfer.partialPath.string(), std::strerror(errno));
      return CURL_WRITEFUNC_ERROR;
    }
    transfer.written += static_cast<std::int64_t>(length);
    return length;
  }

  // Returning anything but 0 makes curl abort the transfer. curl gives a total as 0 while it is
  // unknown, in which case the expected count stays unset.
  static int onProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                        curl_off_t uploaded) {
    auto& transfer = *static_cast<HttpTransfer*>(context);
    if (transfer.control->cancelled) return 1;
    HttpProgress progress;
    progress.bytesReceived = downloaded;
    if (downloadTotal > 0) progress.expectedBytesReceived = downloadTotal;
    progress.bytesSent = uploaded;
    if (uploadTotal > 0) progress.expectedBytesSent = uploadTotal;
    const auto now = Clock::now();
    if (uploaded != transfer.uploaded) {
      // Bytes leaving count as activity just as bytes arriving do.
      transfer.uploaded = uploaded;
      transfer.lastActivity = now;
    }
    // At most one report per 50 ms; succeed() makes up for a last one that was held back.
    if (transfer.progress && progress != transfer.reported &&
        now - transfer.lastProgressReport >= std::chrono::milliseconds(50)) {
      transfer.lastProgressReport = now;
      transfer.reported = progress;
      transfer.progress(progress);
    }
    return 0;
  }

  // The transfer leaves active_ first, so it is destroyed on return unless a redirect puts it
  // back.
  void finished(CURL* easy, CURLcode code) {
    auto transfer = take(easy);
    if (code != CURLE_OK) {
      failFromCurl(*transfer, code);
      return;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    transfer->response.status = static_cast<int>(status);
    transfer->response.url = transfer->currentURL;

    if (isRedirectStatus(transfer->response.status) && transfer->followsRedirects()) {
      char* location = nullptr;
      // curl gives the Location already resolved to an absolute address, or null when the reply
      // had none; such a redirect is handled as an ordinary reply.
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
      if (location != nullptr) {
        // The pointer belongs to the easy handle, which the next hop reuses; passing it as a
        // std::string makes the copy that outlives this.
        redirect(std::move(transfer), location);
        return;
      }
    }
    if (transfer->target) {
      completeDownload(std::move(transfer));
      return;
    }
    succeed(*transfer);
  }

  // Refusals come before anything in the transfer changes, so their errors name the address that
  // sent the redirect. The next hop reuses the same easy handle and with it the options from
  // configure().
  void redirect(std::unique_ptr<HttpTransfer> transfer, const std::string& location) {
    const std::string redactedLocation = HttpURL::redacted(location);
    if (!HttpURL::isFetchable(location)) {
      fail(*transfer, HttpError::Kind::redirectRefused,
           fmt::format("redirect to {} refused: only http and https are fetched", redactedLocation));
      return;
    }
    if (HttpURL::scheme(transfer->currentURL) == "https" && HttpURL::scheme(location) == "http") {
      fail(*transfer, HttpError::Kind::redirectRefused,
           fmt::format("redirect from https to {} refused", redactedLocation));
      return;
    }
    // With a limit of 5, five redirects are followed and the sixth fails; with 0 the first one
    // does.
    if (transfer->redirects >= transfer->request.maxRedirects) {
      fail(*transfer, HttpError::Kind::tooManyRedirects,
           fmt::format("more than {} redirects", transfer->request.maxRedirects));
      return;
    }
    ++transfer->redirects;
    // Has to be decided while currentURL is still the old address.
    if (origin(location) != origin(transfer->currentURL)) transfer->sendAuthorization = false;
    logger().debug("{} {} redirected to {}", pub(transfer->request.method), pub(whereTo(transfer->currentURL)),
                   pub(whereTo(location)));
    transfer->currentURL = location;
    transfer->redactedURL = redactedLocation;
    if (!begin(*transfer)) return;
    CURL* easy = transfer->easy;
    active_.emplace(easy, std::move(transfer));
  }

  // Puts the file in place only after the status, the length and the write to disk have been
  // checked. A failure before the rename removes the partial file through fail() and leaves an
  // existing target as it was.
  void completeDownload(std::unique_ptr<HttpTransfer> transfer) {
    HttpTransfer& t = *transfer;
    if (!t.response.isSuccess()) {
      fail(t, HttpError::Kind::status, fmt::format("status {}", t.response.status), t.response.status,
           std::move(t.response.body));
      return;
    }
    // A success reply with an empty body never reached onBody(), so its empty file is created
    // here.
    if (!t.file && !t.openPartial()) {
      fail(t, HttpError::Kind::file, t.fileFailure);
      return;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // curl reports -1 when the server announced no length, and then there is nothing to compare.
    if (announced >= 0 && announced != t.written) {
      fail(t, HttpError::Kind::connectionLost,
           fmt::format("received {} of {} announced bytes", t.written, static_cast<std::int64_t>(announced)));
      return;
    }
    // The data is forced to disk before the rename; otherwise a crash could leave the target's
    // name on incomplete contents.
    const bool flushed = std::fflush(t.file.get()) == 0 && ::fsync(::fileno(t.file.get())) == 0;
    // release() gives up ownership first, so the deleter does not close the file a second time.
    // Closing can still reveal a write error, hence the check.
    const bool closed = std::fclose(t.file.release()) == 0;
    if (!flushed || !closed) {
      fail(t, HttpError::Kind::file, fmt::format("could not write {}", t.partialPath.string()));
      return;
    }
    std::error_code error;
    std::filesystem::rename(t.partialPath, *t.target, error);
    if (error) {
      fail(t, HttpError::Kind::file, fmt::format("could not replace {}: {}", t.target->string(), error.message()));
      return;
    }
    // The partial name no longer exists, so the destructor has nothing to remove.
    t.partialPath.clear();
    succeed(t);
  }

  // A transfer stopped by a callback reaches this with one of curl's general abort codes, so the
  // recorded causes are asked first and the code only when none applies.
  void failFromCurl(HttpTransfer& transfer, CURLcode code) {
    if (transfer.control->cancelled) {
      fail(transfer, HttpError::Kind::cancelled, "cancelled");
    } else if (!transfer.fileFailure.empty()) {
      fail(transfer, HttpError::Kind::file, transfer.fileFailure);
    } else if (transfer.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
      fail(transfer, HttpError::Kind::tooLarge,
           fmt::format("the reply is longer than {} bytes", transfer.request.maxBodyBytes.value_or(0)));
    } else {
      const std::string detail = transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(code);
      fail(transfer, kindOf(code), detail);
    }
  }

  static long elapsedMilliseconds(const HttpTransfer& transfer) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - transfer.started).count());
  }

  void succeed(HttpTransfer& transfer) {
    logger().debug("{} {} -> {} in {} ms", pub(transfer.request.method), pub(whereTo(transfer.currentURL)),
                   transfer.response.status, elapsedMilliseconds(transfer));
    if (transfer.progress) {
      // The last report is throttled away easily; the caller always sees the final counts.
      HttpProgress last = transfer.reported;
      curl_off_t received = 0;
      curl_off_t sent = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
      curl_easy_getinfo(transfer.easy, CURLINFO_SIZE_UPLOAD_T, &sent);
      // Taking the larger value keeps the counts from falling below what was already reported.
      last.bytesReceived = std::max<std::int64_t>(last.bytesReceived, received);
      last.bytesSent = std::max<std::int64_t>(last.bytesSent, sent);
      if (last != transfer.reported) transfer.progress(last);
    }
    auto completion = std::move(transfer.completion);
    completion(std::nullopt, std::move(transfer.response));
  }

  // Removes the partial file, logs and resumes the caller, but does not destroy the transfer or
  // take it out of active_; that stays with the calling method.
  void fail(HttpTransfer& transfer, HttpError::Kind kind, const std::string& detail, int status = 0,
            std::string body = {}) {
    transfer.discardPartial();
    const std::string method = transfer.request.method;
    // A transfer refused or cancelled before start() got that far has no redacted address yet, so
    // it is made here.
    const std::string url = transfer.redactedURL.empty() ? HttpURL::redacted(transfer.request.url) : transfer.redactedURL;
    // The detail may repeat the address (a refused redirect's): it stays in the error too.
    logger().info("{} {} failed ({}): {}", pub(method), pub(whereTo(url)), pub(describe(kind)), priv(detail));
    Failure failure{kind, fmt::format("{} {}: {}", method, url, detail), status, std::move(body),
                    kind == HttpError::Kind::cancelled && transfer.control->cancelled};
    if (transfer.completion) {
      auto completion = std::move(transfer.completion);
      completion(std::move(failure), HttpResponse{});
    }
  }

  // Not changed after construction, so the worker reads it without the lock.
  HttpClient::Options options_;
  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::shared_ptr<HttpEngine> heldByItsThread_;  // the engine's own thread only

  std::mutex mutex_;
  // The mutex guards this queue together with stopping_ and serial_.
  std::vector<std::unique_ptr<HttpTransfer>> incoming_;
  bool stopping_ = false;
  std::uint64_t serial_ = 0;

  std::unordered_map<CURL*, std::unique_ptr<HttpTransfer>> active_;  // worker thread only
};

namespace {

using Signature = void(std::exception_ptr, HttpResponse);

// Throws before a transfer exists, so a malformed request never reaches the engine.
void validate(const HttpRequest& request) {
  const auto invalid = [&](const std::string& why) {
    throw HttpError(HttpError::Kind::invalidRequest,
                    fmt::format("{} {}: {}", request.method, HttpURL::redacted(request.url), why));
  };
  if (!isToken(request.method)) invalid("malformed method");
  // A space or a line break would split the request line that carries the address.
  if (!HttpURL::isFetchable(request.url) || hasLineBreak(request.url) || request.url.find(' ') != std::string::npos) {
    invalid("only absolute http and https URLs are fetched");
  }
  for (const auto& [name, value] : request.headers.fields()) {
    if (!isToken(name) || hasLineBreak(value)) invalid("malformed header");
  }
  if (request.bearerToken && hasLineBreak(*request.bearerToken)) invalid("malformed bearer token");
}

// Starts the transfer for an asio completion handler: the handler runs exactly once on its own
// executor, and the handler's cancellation slot aborts the transfer.
template <class Handler>
void initiate(const std::shared_ptr<HttpEngine>& engine, HttpRequest request,
              std::optional<std::filesystem::path> target, Handler handler) {
  auto executor = asio::get_associated_executor(handler);
  auto transfer = std::make_unique<HttpTransfer>();
  transfer->control = std::make_shared<TransferControl>();

  auto slot = asio::get_associated_cancellation_slot(handler);
  if (slot.is_connected()) {
    // May run on any thread, so it only sets the flag and wakes the worker, which then ends the
    // transfer. The engine is held weakly so that a slot left connected does not keep it alive.
    slot.assign([control = transfer->control, weak = std::weak_ptr<HttpEngine>(engine)](asio::cancellation_type type) {
      if (type == asio::cancellation_type::none) return;
      control->cancelled = true;
      if (const auto strong = weak.lock()) strong->wake();
    });
  }
  if (request.onProgress) {
    // Posted to the caller's executor, so the caller's function does not hold up the worker and
    // with it the other transfers.
    transfer->progress = [executor, report = request.onProgress](const HttpProgress& progress) {
      asio::post(executor, [report, progress] { report(progress); });
    };
  }
  // The work guard keeps the caller's executor from running out of work, and its context from
  // returning, while the transfer is under way elsewhere.
  transfer->completion = [handler = std::move(handler), work = asio::make_work_guard(executor)](
                             std::optional<Failure> failure, HttpResponse response) mutable {
    auto destination = work.get_executor();
    asio::post(destination, [handler = std::move(handler), failure = std::move(failure),
                             response = std::move(response)]() mutable {
      // Drops the cancellation function before the handler runs, since the transfer it would stop
      // is over.
      asio::get_associated_cancellation_slot(handler).clear();
      std::exception_ptr error;
      if (failure) {
        // A cancelled task ends the way every cancelled task does; only a transfer the client
        // itself ended (at its destruction) reports the cancellation as an HttpError.
        error = failure->taskCancelled ? std::make_exception_ptr(CancellationError())
                                       : std::make_exception_ptr(HttpError(failure->kind, std::move(failure->message),
                                                                           failure->status, std::move(failure->body)));
      }
      std::move(handler)(error, std::move(response));
    });
    // Let go only after the handler was posted; the other order would leave a moment in which the
    // executor has no work.
    work.reset();
  };
  // Moved after onProgress was read from it above.
  transfer->request = std::move(request);
  transfer->target = std::move(target);
  engine->submit(std::move(transfer));
}

// Carries the engine into asio's initiation, which calls this with the handler that resumes the
// waiting coroutine.
struct Initiation {
  std::shared_ptr<HttpEngine> engine;

  template <class Handler>
  void operator()(Handler handler, HttpRequest request, std::optional<std::filesystem::path> target) const {
    initiate(engine, std::move(request), std::move(target), std::move(handler));
  }
};

// A plain function, not a coroutine: g++ 12 mishandles capturing temporaries inside co_await.
Async<HttpResponse> transfer(std::shared_ptr<HttpEngine> engine, HttpRequest request,
                             std::optional<std::filesystem::path> target) {
  // Through use_awaitable the exception_ptr of the signature is rethrown in the awaiting coroutine
  // and the response becomes the awaited value.
  return asio::async_initiate<const asio::use_awaitable_t<>&, Signature>(Initiation{std::move(engine)},
                                                                          asio::use_awaitable, std::move(request),
                                                                          std::move(target));
}

}  // namespace
}  // namespace detail

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : engine_(std::make_shared<detail::HttpEngine>(std::move(options))) {}

// Transfers still open end with an HttpError of kind cancelled unless their own task was
// cancelled.
HttpClient::~HttpClient() { engine_->shutdown(); }

// As a coroutine it reports a malformed request when awaited, not when called. A status such as
// 404 is returned as a reply, whereas download() throws for it.
Async<HttpResponse> HttpClient::send(HttpRequest request) {
  detail::validate(request);
  co_return co_await detail::transfer(engine_, std::move(request), std::nullopt);
}

Async<HttpResponse> HttpClient::download(HttpRequest request, std::filesystem::path target) {
  detail::validate(request);
  // A path such as "folder/" has no file name and is refused, because the partial file's name is
  // built from it.
  if (target.empty() || !target.has_filename()) {
    throw HttpError(HttpError::Kind::invalidRequest, "download without a target file");
  }
  co_return co_await detail::transfer(engine_, std::move(request), std::move(target));
}

}  // namespace Platform
