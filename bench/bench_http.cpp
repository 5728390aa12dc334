// Requests per second of the HTTP client against the loopback test server: 1,000 small GETs, one
// after another and 16 at a time.
#include <benchmark/benchmark.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <string>

#include "bench/BenchHome.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace {

// Spreads a fixed number of GETs over coroutines that share one client and one event loop run by a
// single thread, so the parallel case measures overlapping requests, not extra threads.
constexpr int requestCount = 1000;

// Awaits each response before the next send, so a worker has at most one request in flight. The
// coroutine keeps its own copy of the URL, but the client must outlive it.
Platform::Async<void> sendMany(Platform::HttpClient& client, std::string url, int count) {
  for (int i = 0; i < count; ++i) {
    const Platform::HttpResponse response = co_await client.send(Platform::HttpRequest::get(url));
    benchmark::DoNotOptimize(response.body.data());
  }
}

void requests(benchmark::State& state) {
  const int parallel = static_cast<int>(state.range(0));
  Platform::HttpTestServer server;
  server.route("GET", "/ping", Platform::TestResponse::json(R"({"ok":true})"));
  Platform::HttpClient::Options options;
  options.maxConnectionsPerHost = parallel;
  Platform::HttpClient client(options);
  const std::string url = server.url("/ping");
  for (auto _ : state) {
    asio::io_context io;
    for (int worker = 0; worker < parallel; ++worker) {
      // The first workers take the remainder: 1000 over 16 gives eight workers 63 and eight 62.
      const int share = requestCount / parallel + (worker < requestCount % parallel ? 1 : 0);
      asio::co_spawn(io, sendMany(client, url, share), [](const std::exception_ptr& error) {
        if (error) std::rethrow_exception(error);  // ends the run: a failed request is no measurement
      });
    }
    // Runs the spawned coroutines and returns once all have finished.
    io.run();
  }
  state.counters["requests_per_second"] =
      benchmark::Counter(static_cast<double>(requestCount) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

}  // namespace

// Wall time, since CPU time would omit waiting on sockets and inflate the rate.
BENCHMARK(requests)->Arg(1)->Arg(16)->ArgName("parallel")->Unit(benchmark::kMillisecond)->UseRealTime();

VORNA_BENCH_MAIN();
