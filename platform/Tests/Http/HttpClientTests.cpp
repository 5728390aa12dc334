/*
 * Drives an HTTP client over real connections to local test servers and checks what each side saw.
 * A test registers routes, sends a request through await or awaitError, which block until the
 * coroutine ends, and then compares the reply or error with the request the server recorded. Tests
 * that cancel, count completions or destroy the client run the coroutine on an io_context of their
 * own. Download tests also list a per-test folder, where a partial or temporary file would show
 * up.
 */
#include <gmock/gmock.h>


#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "platform/Base/AppPaths.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Tests/Http/HttpTestSupport.hpp"

namespace Platform {
namespace {

using namespace std::chrono_literals;
using Kind = HttpError::Kind;
using Testing::await;
using Testing::awaitError;
using Testing::folderEntries;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so comparing it with a non-empty body fails.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// GoogleTest builds a new fixture for each test, so routes, recorded requests and client
// connections do not carry over from one test to the next.
class HttpClientTest : public ::testing::Test {
 protected:
  // The server outlives the client, so the client's connections close before the server stops.
  HttpTestServer server;
  HttpClient client;
  // A folder of its own per test, so that "nothing left behind" looks at this test's files only.
  std::filesystem::path folder =
      AppPaths::cacheDirectory() / "downloads" / ::testing::UnitTest::GetInstance()->current_test_info()->name();

  // The folder has to exist first: folderEntries ignores the error for a missing folder and
  // returns an empty list, which would let the "nothing left behind" checks pass without proving
  // anything. An existing folder is no error here.
  void SetUp() override { std::filesystem::create_directories(folder); }
};

TEST_F(HttpClientTest, SendsMethodHeadersBodyAndBearerAndReadsTheReply) {
  // The reply wraps the request body unparsed, so {"title":"Milk"} comes back as
  // {"echo":{"title":"Milk"}}. The route is registered by path alone and still matches the target
  // /items?x=1.
  server.route("POST", "/items", [](const RecordedRequest& request) {
    return TestResponse::json(R"({"echo":)" + request.body + "}", 201).header("X-Reply", "yes");
  });
  auto request = HttpRequest::json("POST", server.url("/items?x=1"), Json{{"title", "Milk"}});
  request.bearer("token-1").header("X-Client", "vorna");

  const HttpResponse response = await(client.send(request));

  EXPECT_EQ(response.status, 201);
  // The server sent X-Reply; the lower-case lookup shows that header names match whatever their
  // case.
  EXPECT_EQ(response.headers.value("x-reply"), "yes");
  EXPECT_EQ(response.json(), (Json{{"echo", {{"title", "Milk"}}}}));
  EXPECT_EQ(response.url, server.url("/items?x=1"));
  const auto received = server.lastRequest().value();
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.target, "/items?x=1");
  EXPECT_EQ(received.header("Authorization"), "Bearer token-1");
  EXPECT_EQ(received.header("X-Client"), "vorna");
  EXPECT_EQ(received.header("Content-Type"), "application/json");
  EXPECT_EQ(received.body, R"({"title":"Milk"})");
}

TEST_F(HttpClientTest, AFormKeepsEachValueWholeWhateverItHolds) {
  server.route("POST", "/token", TestResponse::text("ok"));
  // The values hold the characters that would break a form if sent raw: & and = would split a
  // pair, + would be read as a space, and é takes two bytes in UTF-8.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"code", "4/a&b=c"}, {"redirect_uri", "http://127.0.0.1:5000/?x=1"}, {"note", "a+b c/é"}, {"empty", ""}};

  EXPECT_EQ(await(client.send(HttpRequest::form(server.url("/token"), fields))).body, "ok");

  const auto received = server.lastRequest().value();
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.header("Content-Type"), "application/x-www-form-urlencoded");
  // A space becomes %20 and a plus %2B, so the two stay apart; é becomes %C3%A9. Fields keep their
  // given order, and an empty value still sends its name and equals sign.
  EXPECT_EQ(received.body, "code=4%2Fa%26b%3Dc&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2F%3Fx%3D1"
                           "&note=a%2Bb%20c%2F%C3%A9&empty=");
  // A multimap sorts by key, so this comparison checks names and values but not their order; the
  // body check above covers the order.
  const std::multimap<std::string, std::string> expected(fields.begin(), fields.end());
  EXPECT_EQ(received.query, expected);  // as a form reader decodes it
}

TEST_F(HttpClientTest, UploadsBytesWithMetadataAndReportsProgressToTheEnd) {
  server.route("PUT", "/blob", TestResponse::text("stored"));
  const std::string bytes(300 * 1024, 'z');
  auto request = HttpRequest::upload("PUT", server.url("/blob"), bytes, "application/octet-stream",
                                     {{"X-Meta-Name", "photo.jpg"}});
  std::vector<HttpProgress> reports;
  // The callback captures the vector by reference, so the vector must outlive the transfer. It is
  // read only after await has returned.
  request.onProgress = [&](const HttpProgress& progress) { reports.push_back(progress); };

  EXPECT_EQ(await(client.send(request)).body, "stored");

  const auto received = server.lastRequest().value();
  EXPECT_EQ(received.body, bytes);
  EXPECT_EQ(received.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(received.header("X-Meta-Name"), "photo.jpg");
  // This has to be an ASSERT, because back() on an empty vector is undefined behaviour.
  ASSERT_THAT(reports, Not(IsEmpty()));
  // The last report must count the full 300 * 1024 = 307200 bytes; earlier reports are left
  // unchecked.
  EXPECT_EQ(reports.back().bytesSent, static_cast<std::int64_t>(bytes.size()));
}

TEST_F(HttpClientTest, KeepsAnErrorStatusAndItsBody) {
  server.route("GET", "/missing", TestResponse::json(R"({"error":"gone"})", 404));
  // send treats an error status as an ordinary reply and does not throw. The status becomes an
  // HttpError only when requireSuccess is called; download, by contrast, throws for it by itself.
  const HttpResponse response = await(client.send(HttpRequest::get(server.url("/missing"))));
  EXPECT_EQ(response.status, 404);
  try {
    response.requireSuccess();
    // FAIL records the failure and leaves the test. It throws no HttpError, so the handler below
    // cannot mistake it for the expected error.
    FAIL() << "a 404 is not a success";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), Kind::status);
    EXPECT_EQ(error.status(), 404);
    EXPECT_EQ(error.body(), R"({"error":"gone"})");
  }
}

TEST_F(HttpClientTest, JsonRepliesThatAreNotWhatWasAskedForFailWithTheirKind) {
  struct Case {
    const char* name;
    TestResponse reply;
    Kind kind;
  };
  // The errors come from json(), after send has already succeeded. In the last row the body is
  // valid JSON, yet the 500 decides the outcome: the kind is status, not decode.
  const Case cases[] = {
      {"malformed", TestResponse::malformedJson(), Kind::decode},
      {"wrong type", TestResponse::wrongContentType(R"({"a":1})"), Kind::decode},
      {"server error", TestResponse::json(R"({"a":1})", 500), Kind::status},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round registers the same path again and relies on the newest reply taking the place of
    // the earlier one.
    server.route("GET", "/doc", c.reply);
    const HttpResponse response = await(client.send(HttpRequest::get(server.url("/doc"))));
    try {
      (void)response.json();
      // Unlike FAIL, ADD_FAILURE lets the loop go on, so one bad row does not hide the results of
      // the others.
      ADD_FAILURE() << "expected an error";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), c.kind);
    }
  }
  // A media type with the +json suffix is accepted as JSON too, while the wrong content type above
  // is refused although its body is valid.
  server.route("GET", "/doc", TestResponse::json(R"({"a":1})").header("Content-Type", "application/problem+json"));
  EXPECT_EQ(await(client.send(HttpRequest::get(server.url("/doc")))).json(), (Json{{"a", 1}}));
}

TEST_F(HttpClientTest, DownloadReplacesTheTargetOnlyWithTheWholeBody) {
  const std::string body(200 * 1024, 'd');
  server.route("GET", "/file", TestResponse::bytes(body, "application/pdf"));
  const auto target = folder / "doc.pdf";
  // The temporary stream is closed at the end of this statement, so "old" is on disk before the
  // download begins and there is something to replace.
  std::ofstream(target) << "old";
  std::vector<HttpProgress> reports;
  auto request = HttpRequest::get(server.url("/file"));
  request.onProgress = [&](const HttpProgress& progress) { reports.push_back(progress); };

  const HttpResponse response = await(client.download(request, target));

  EXPECT_EQ(response.status, 200);
  // The bytes went to the file, so the response carries the status but no body.
  EXPECT_THAT(response.body, IsEmpty());
  EXPECT_EQ(readFile(target), body);
  // Exactly one entry means that whatever the download used on its way to the target is gone from
  // this folder.
  EXPECT_THAT(folderEntries(folder), ElementsAre("doc.pdf"));
  ASSERT_THAT(reports, Not(IsEmpty()));
  EXPECT_EQ(reports.back().bytesReceived, static_cast<std::int64_t>(body.size()));
}

// Each fault ends with its kind; a download leaves neither a partial target nor a temporary file.
TEST_F(HttpClientTest, FaultsEndWithTheirKindAndLeaveNothingHalfWritten) {
  // Starting a server and stopping it again yields a URL on a port where nothing listens any more.
  // The URL is taken while the server is still running.
  HttpTestServer closedServer;
  const std::string deadURL = closedServer.url("/x");
  closedServer.stop();

  const std::string body(64 * 1024, 'b');
  // Both routes give out 1000 of 65536 bytes. One then goes quiet and the other closes the
  // connection, and the client has to tell these apart as timedOut and connectionLost.
  server.route("GET", "/stall", TestResponse::bytes(body, "application/octet-stream").stallingAfter(1000));
  server.route("GET", "/close", TestResponse::bytes(body, "application/octet-stream").closingAfter(1000));
  server.route("GET", "/slow", TestResponse::text("late").delayed(5s));
  server.route("GET", "/gone", TestResponse::withStatus(410, "no more"));

  // idle limits the time without any progress, while total limits the whole transfer and is unset
  // where it has no value.
  struct Case {
    const char* name;
    std::string url;
    std::chrono::milliseconds idle;
    std::optional<std::chrono::milliseconds> total;
    Kind kind;
  };
  // The limits are set so that one cause can end each row in time. "total deadline" stalls with a
  // 60 s idle limit, so only the 300 ms total can stop it; "no reply in time" shows that the idle
  // limit also covers the wait for a first byte, 300 ms against a 5 s delay.
  const Case cases[] = {
      {"refused connection", deadURL, 60s, std::nullopt, Kind::couldNotConnect},
      {"stall mid-body", server.url("/stall"), 300ms, std::nullopt, Kind::timedOut},
      {"no reply in time", server.url("/slow"), 300ms, std::nullopt, Kind::timedOut},
      {"total deadline", server.url("/stall"), 60s, 300ms, Kind::timedOut},
      {"closed mid-body", server.url("/close"), 60s, std::nullopt, Kind::connectionLost},
      {"error status", server.url("/gone"), 60s, std::nullopt, Kind::status},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = HttpRequest::get(c.url);
    request.idleTimeout = c.idle;
    request.totalTimeout = c.total;
    const auto target = folder / "target.bin";
    const auto downloadError = awaitError(client.download(request, target));
    // The lines below dereference the optional, so the test has to stop here if the download
    // succeeded.
    ASSERT_TRUE(downloadError.has_value());
    EXPECT_EQ(downloadError->kind(), c.kind) << downloadError->what();
    // Checked in every round, so a leftover file is reported under the row that made it.
    EXPECT_THAT(folderEntries(folder), IsEmpty());
    // The same fault must give send the same kind. An error status is left out because send
    // returns it as a reply instead of failing.
    if (c.kind != Kind::status) {
      const auto sendError = awaitError(client.send(request));
      ASSERT_TRUE(sendError.has_value());
      EXPECT_EQ(sendError->kind(), c.kind) << sendError->what();
    } else {
      EXPECT_EQ(downloadError->status(), 410);
      // The error body is kept in the HttpError rather than written to the target.
      EXPECT_EQ(downloadError->body(), "no more");
    }
  }
}

TEST_F(HttpClientTest, CancellingTheAwaitingTaskStopsAStalledDownload) {
  // 512 of 65536 bytes arrive and then nothing more, so without the cancel the download would hang
  // until its idle time-out.
  server.route("GET", "/stall", TestResponse::bytes(std::string(64 * 1024, 's'), "image/png").stallingAfter(512));
  asio::io_context io;
  asio::cancellation_signal cancel;
  auto request = HttpRequest::get(server.url("/stall"));  // idle time-out stays at 60 s
  request.onProgress = [&](const HttpProgress& progress) {
    // Waiting for received bytes makes the cancel hit a transfer that is under way, not one that
    // has yet to start.
    if (progress.bytesReceived > 0) cancel.emit(asio::cancellation_type::terminal);
  };
  int completions = 0;
  std::exception_ptr outcome;
  // The completion handler gets a null exception_ptr on success. Counting its calls shows whether
  // the caller was resumed more than once.
  asio::co_spawn(io, client.download(request, folder / "image.png"),
                 asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr error, HttpResponse) {
                   ++completions;
                   outcome = error;
                 }));
  const auto started = std::chrono::steady_clock::now();
  // run returns once the spawned download has completed, so the checks below see its final state.
  io.run();

  EXPECT_EQ(completions, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);  // not ended by a time-out
  ASSERT_TRUE(outcome);
  // A cancel by the caller surfaces as CancellationError. Destroying the client during a transfer
  // gives an HttpError of kind cancelled instead, as the shutdown test shows.
  EXPECT_THROW(std::rethrow_exception(outcome), CancellationError);
  EXPECT_THAT(folderEntries(folder), IsEmpty());
}

TEST_F(HttpClientTest, FollowsGetRedirectsWithinTheLimitOnly) {
  server.route("GET", "/old", TestResponse::redirect("/new?page=2", 301));
  server.route("GET", "/new", TestResponse::text("moved here"));
  server.route("GET", "/loop", TestResponse::redirect("/loop"));
  server.route("POST", "/old", TestResponse::redirect("/new", 307));

  const HttpResponse moved = await(client.send(HttpRequest::get(server.url("/old"))));
  EXPECT_EQ(moved.body, "moved here");
  // The response carries the URL that finally answered, with the relative Location resolved
  // against the server's address.
  EXPECT_EQ(moved.url, server.url("/new?page=2"));

  auto loop = HttpRequest::get(server.url("/loop"));
  loop.maxRedirects = 3;
  EXPECT_EQ(awaitError(client.send(loop))->kind(), Kind::tooManyRedirects);
  // The limit counts redirects, not requests: the first request plus 3 followed redirects makes 4,
  // and the fourth redirect reply then raises the error.
  EXPECT_EQ(server.requestCount("/loop"), 4u);

  // Other methods get the redirect itself: re-sending a body elsewhere is the caller's decision.
  EXPECT_EQ(await(client.send(HttpRequest::json("POST", server.url("/old"), Json::object()))).status, 307);
}

TEST_F(HttpClientTest, RefusesSchemesOtherThanHttpAlsoThroughRedirects) {
  HttpTestServer tlsServer(HttpTestServer::Transport::https);
  // The client trusts this server's certificate, so the handshake succeeds and the later refusal
  // can only come from the redirect rule, not from TLS.
  HttpClient trusting({.trustedCertificatesPEM = tlsServer.certificatePEM()});
  server.route("GET", "/to-file", TestResponse::redirect("file:///etc/passwd"));
  server.route("GET", "/to-ftp", TestResponse::redirect("ftp://127.0.0.1/x"));
  // The target is a working http route, so what gets refused is the step down from https, not an
  // unreachable address.
  tlsServer.route("GET", "/downgrade", TestResponse::redirect(server.url("/plain")));
  server.route("GET", "/plain", TestResponse::text("insecure"));

  const auto target = folder / "f";
  EXPECT_EQ(awaitError(client.send(HttpRequest::get(server.url("/to-file"))))->kind(), Kind::redirectRefused);
  EXPECT_EQ(awaitError(client.download(HttpRequest::get(server.url("/to-ftp")), target))->kind(),
            Kind::redirectRefused);
  EXPECT_EQ(awaitError(trusting.send(HttpRequest::get(tlsServer.url("/downgrade"))))->kind(), Kind::redirectRefused);
  // No request reached /plain, so the redirect was refused before anything was sent in the clear.
  EXPECT_EQ(server.requestCount("/plain"), 0u);
  EXPECT_THAT(folderEntries(folder), IsEmpty());

  // The redirect cases above left requests on record. Clearing them lets the final check prove
  // that none of the invalid requests below reached the server.
  server.clearRequests();
  // The last entry has no scheme at all; the client rejects it rather than assuming http.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "127.0.0.1/x"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(awaitError(client.send(HttpRequest::get(url)))->kind(), Kind::invalidRequest);
  }
  auto injected = HttpRequest::get(server.url("/"));
  // If sent as it is, the line break would end X-Note and start a second header, X-Evil. The
  // client rejects the whole request.
  injected.headers.add("X-Note", "a\r\nX-Evil: 1");
  EXPECT_EQ(awaitError(client.send(injected))->kind(), Kind::invalidRequest);
  EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(HttpClientTest, AuthorizationIsNotCarriedToAnotherOrigin) {
  // A second server on the same host listens on another port, which is enough to make it a
  // different origin.
  HttpTestServer other;
  server.route("GET", "/same", TestResponse::redirect("/final"));
  server.route("GET", "/final", TestResponse::text("ok"));
  server.route("GET", "/away", TestResponse::redirect(other.url("/final")));
  other.route("GET", "/final", TestResponse::text("ok"));
  HttpClient local;  // goes before `other`, closing its connection there

  // A redirect within one origin keeps the token, which shows that the header is dropped because
  // of the origin and not on every redirect.
  await(local.send(HttpRequest::get(server.url("/same")).bearer("t")));
  EXPECT_EQ(server.lastRequest()->header("Authorization"), "Bearer t");
  // The request has both a bearer token and an Authorization header set by hand, so neither way of
  // setting it may leak to the other server.
  await(local.send(HttpRequest::get(server.url("/away")).bearer("t").header("Authorization", "Basic x")));
  // nullopt means the header was absent, which is stricter than finding it empty.
  EXPECT_EQ(other.lastRequest()->header("Authorization"), std::nullopt);
}

TEST_F(HttpClientTest, VerifiesTlsAgainstTheTrustedCertificateOnly) {
  HttpTestServer tlsServer(HttpTestServer::Transport::https);
  tlsServer.route("GET", "/hello", TestResponse::text("secure"));
  {
    HttpClient trusting({.trustedCertificatesPEM = tlsServer.certificatePEM()});
    EXPECT_EQ(await(trusting.send(HttpRequest::get(tlsServer.url("/hello")))).body, "secure");
  }
  // The fixture's client was given no certificate to trust, so the same URL that just worked must
  // now fail in the handshake.
  const auto error = awaitError(client.send(HttpRequest::get(tlsServer.url("/hello"))));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::tls) << error->what();

  // Trusting some other certificate is no way around verification either.
  HttpTestServer stranger(HttpTestServer::Transport::https);
  // This client trusts a certificate too, but that of another server, so having some trusted
  // certificate is not enough.
  HttpClient misled({.trustedCertificatesPEM = stranger.certificatePEM()});
  EXPECT_EQ(awaitError(misled.send(HttpRequest::get(tlsServer.url("/hello"))))->kind(), Kind::tls);
}

TEST_F(HttpClientTest, SecretsNeverReachTheLog) {
  // At debug level the more detailed log lines are recorded as well, so the search below covers
  // them too.
  setMinimumLogLevel(LogLevel::debug);
  const LogRecorder recorder;
  server.route("GET", "/api", TestResponse::text("ok"));
  // This secret sits in the server's Location header, not in the caller's request, and the refused
  // redirect must not log it either.
  server.route("GET", "/jump", TestResponse::redirect("file:///x?token=redirect-secret"));
  server.route("GET", "/fail", TestResponse::withStatus(500));

  await(client.send(HttpRequest::get(server.url("/api?key=query-secret&q=cats")).bearer("bearer-secret")));
  (void)awaitError(client.send(HttpRequest::get(server.url("/jump?access_token=token-secret"))));
  auto failing = HttpRequest::get(server.url("/fail"));
  failing.headers.set("X-Api-Key", "header-secret");
  (void)await(client.send(failing));
  const auto error = awaitError(client.send(HttpRequest::get("file:///x?secret=invalid-secret")));
  // The level is restored before the assertions, because a failing ASSERT returns early and would
  // leave debug on for later tests.
  setMinimumLogLevel(LogLevel::info);

  // Without this check, a client that logged nothing would pass the loop below without showing
  // anything.
  ASSERT_THAT(recorder.entries("Http"), Not(IsEmpty()));
  // Entries of every category are searched, not just those of "Http".
  for (const auto& entry : recorder.entries()) {
    for (const char* secret : {"query-secret", "bearer-secret", "token-secret", "redirect-secret", "header-secret",
                               "invalid-secret"}) {
      EXPECT_THAT(entry.message, Not(HasSubstr(secret))) << entry.message;
    }
  }
  // Here the error text must hide the query as well, although a failed connection or download
  // keeps the path and query in its message.
  EXPECT_THAT(error->what(), Not(HasSubstr("invalid-secret")));
}

TEST_F(HttpClientTest, ManyParallelRequestsEachResumeOnce) {
  // The reply echoes the number in the query, so replies handed to the wrong caller would show up.
  // The lookup needs i to be present, and each request below sends it.
  server.route("GET", "/n", [](const RecordedRequest& request) {
    return TestResponse::text(request.query.find("i")->second);
  });
  asio::io_context io;
  // All 40 slots exist up front and each handler writes its own index, so the vector never grows
  // while the requests run.
  std::vector<std::string> bodies(40);
  std::atomic<int> completions = 0;
  for (int i = 0; i < 40; ++i) {
    asio::co_spawn(io, client.send(HttpRequest::get(server.url("/n?i=" + std::to_string(i)))),
                   [&, i](std::exception_ptr error, HttpResponse response) {
                     ++completions;
                     // A failed request leaves its slot empty, which the comparison at the end
                     // then catches.
                     if (!error) bodies[static_cast<std::size_t>(i)] = response.body;
                   });
  }
  // The coroutines spawned above are only queued until run starts them; it returns when all 40
  // have finished.
  io.run();
  EXPECT_EQ(completions, 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(bodies[static_cast<std::size_t>(i)], std::to_string(i));
}

// A byte limit bounds what a reply can make the program hold: an announced length over it is
// refused before the body, a body (also a compressed one as it expands) is cut off once it passes
// it, and the stalled rows show the cut comes at the limit, not at the end of the body.
TEST_F(HttpClientTest, TheByteLimitRefusesOrCutsOffLongerReplies) {
  constexpr std::int64_t limit = 1024 * 1024;
  const std::string exact(static_cast<std::size_t>(limit), 'e');
  // 64 MiB of one repeated byte is 64 times the limit once expanded but compresses to far less
  // than 1 MiB.
  const TestResponse bomb = TestResponse::gzipped(std::string(64 * 1024 * 1024, '\0'), "application/octet-stream");
  ASSERT_LT(static_cast<std::int64_t>(bomb.body.size()), limit);  // its announced length passes
  struct Case {
    const char* name;
    TestResponse reply;
    std::optional<Kind> kind;  // none: the whole body arrives
    std::string body;
  };
  // The limit is inclusive: 1048576 bytes pass and 1048577 fail. The row stalled at 0 sends no
  // body, so its error can come only from the announced length. Half of the compressed bomb still
  // expands well past the limit, so the cut must come before the stall matters.
  const Case cases[] = {
      {"exactly the limit", TestResponse::bytes(exact, "application/pdf"), std::nullopt, exact},
      {"compressed, expands to the limit", TestResponse::gzipped(exact, "text/plain"), std::nullopt, exact},
      {"announced one byte over", TestResponse::bytes(exact + "e", "application/pdf").stallingAfter(0), Kind::tooLarge, ""},
      {"an error status over the limit", TestResponse::withStatus(500, exact + "e"), Kind::tooLarge, ""},
      {"a compressed bomb", bomb, Kind::tooLarge, ""},
      {"a compressed bomb, stalled half-way", TestResponse(bomb).stallingAfter(bomb.body.size() / 2), Kind::tooLarge, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.route("GET", "/reply", c.reply);
    auto request = HttpRequest::get(server.url("/reply"));
    request.maxBodyBytes = limit;
    request.idleTimeout = 5s;  // a client that waited for the whole body would time out instead
    if (!c.kind) {
      EXPECT_EQ(await(client.send(request)).body, c.body);
      continue;
    }
    const auto error = awaitError(client.send(request));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), *c.kind) << error->what();
  }

  // A download is held to it too, and one over it leaves nothing behind.
  server.route("GET", "/file", TestResponse::bytes(exact + "e", "application/pdf").closingAfter(exact.size()));
  // The route announces 1048577 bytes but closes after 1048576. A client that ignored the
  // announced length would see a lost connection instead of tooLarge.
  auto download = HttpRequest::get(server.url("/file"));
  download.maxBodyBytes = limit;
  const auto error = awaitError(client.download(download, folder / "big.pdf"));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::tooLarge) << error->what();
  EXPECT_THAT(folderEntries(folder), IsEmpty());
}

// A failure's log line names the method, the scheme and the host; the path and query (a cloud
// file's name and its owner's id, the site a favicon is asked for) stay in the caller's error.
TEST_F(HttpClientTest, AFailureLogsOnlyMethodSchemeAndHost) {
  const LogRecorder recorder;
  HttpTestServer closedServer;
  const std::string deadURL = closedServer.url("/favicon?sz=32&domain=private-site.example");
  closedServer.stop();
  // The missing file is fetched with download below, because send would return the 404 as a normal
  // reply rather than fail.
  server.route("GET", "/users/U-owner/files/Payslip.pdf", TestResponse::withStatus(404));

  const auto refused = awaitError(client.send(HttpRequest::get(deadURL)));
  const auto missing = awaitError(
      client.download(HttpRequest::get(server.url("/users/U-owner/files/Payslip.pdf")), folder / "Payslip.pdf"));
  ASSERT_TRUE(refused.has_value());
  ASSERT_TRUE(missing.has_value());
  // The caller's error keeps the full URL, so the detail left out of the log is still there for
  // whoever handles the error.
  EXPECT_THAT(refused->what(), HasSubstr("domain=private-site.example"));
  EXPECT_THAT(missing->what(), HasSubstr("/users/U-owner/files/Payslip.pdf"));

  const auto entries = recorder.entries("Http");
  // Each failure logs exactly one line, in request order. The count is asserted first because the
  // lines below index into the list.
  ASSERT_EQ(entries.size(), 2u);
  // "failed" follows the host directly, so the port is left out of the line too.
  EXPECT_THAT(entries[0].message, ::testing::StartsWith("GET http://127.0.0.1 failed (could not connect)"));
  EXPECT_THAT(entries[1].message, ::testing::StartsWith("GET http://127.0.0.1 failed (unexpected status)"));
  for (const auto& entry : entries) {
    for (const char* part : {"private-site", "domain", "U-owner", "Payslip", "/favicon"}) {
      EXPECT_THAT(entry.message, Not(HasSubstr(part))) << entry.message;
    }
  }
}

TEST(HttpClientShutdown, DestroyingTheClientResumesWaitingCallersWithCancelled) {
  HttpTestServer server;
  server.route("GET", "/stall", TestResponse::text(std::string(4096, 'x')).stallingAfter(10));
  asio::io_context io;
  // The optional lets the test destroy the client at a chosen moment while the io_context and the
  // waiting coroutine live on.
  std::optional<HttpClient> client(std::in_place);
  std::exception_ptr outcome;
  int completions = 0;
  auto request = HttpRequest::get(server.url("/stall"));
  request.onProgress = [&](const HttpProgress& progress) {
    // The client is destroyed once some of the 4096 bytes have arrived, during the transfer. The
    // second condition keeps a later report from touching a client that is already gone.
    if (progress.bytesReceived > 0 && client) client.reset();
  };
  asio::co_spawn(io, client->send(request), [&](std::exception_ptr error, HttpResponse) {
    ++completions;
    outcome = error;
  });
  io.run();
  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(outcome);
  try {
    // An exception of another type passes the handler below and fails the test.
    std::rethrow_exception(outcome);
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), Kind::cancelled);
  }
}

// A finished transfer can release the last reference to its client on the client's own thread
// (the caller's executor carries dependency values that hold the client; here the request's
// callback does). The client's end cannot wait for that thread from the thread itself: it used to
// end the process with "Resource deadlock avoided".
TEST(HttpClientShutdown, AClientWhoseLastReferenceGoesOnItsOwnThreadEndsCleanly) {
  // In this style GoogleTest runs the test program afresh for the child process instead of
  // continuing in a fork, which suits code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The body runs in a child process, so a crash there shows up as a wrong exit status and does
  // not take the other tests down.
  EXPECT_EXIT(
      {
        HttpTestServer server;
        server.route("GET", "/late", TestResponse::text("late").delayed(30s));
        auto client = std::make_shared<HttpClient>();
        // Lets go of the client, then says it has.
        struct LastReference {
          std::shared_ptr<HttpClient> client;
          std::promise<void> released;
          ~LastReference() {
            // The order matters: the client's destructor runs inside reset when this is the last
            // reference, so the promise is fulfilled only after that destructor has returned.
            client.reset();
            released.set_value();
          }
        };
        auto last = std::make_shared<LastReference>();
        last->client = client;
        auto released = last->released.get_future();
        auto request = HttpRequest::get(server.url("/late"));
        // Called only once bytes arrive, which they never do: the transfer holds this reference to
        // its end, on the client's thread.
        request.onProgress = [last](const HttpProgress&) {};
        last.reset();
        asio::io_context io;
        asio::cancellation_signal cancel;
        std::exception_ptr outcome;
        asio::co_spawn(io, client->send(std::move(request)),
                       asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr error, HttpResponse) {
                         outcome = error;
                       }));
        io.poll();  // the request is handed to the client's thread
        client.reset();
        cancel.emit(asio::cancellation_type::terminal);
        io.run();
        bool cancelled = false;
        try {
          // Exit status 0 needs both a CancellationError here and the release within 20 s;
          // anything else exits with 2. The route answers only after 30 s, so a late reply cannot
          // pass for a working cancel.
          if (outcome) std::rethrow_exception(outcome);
        } catch (const CancellationError&) {
          cancelled = true;
        }
        const bool ended = released.wait_for(20s) == std::future_status::ready;
        std::exit(cancelled && ended ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Platform
