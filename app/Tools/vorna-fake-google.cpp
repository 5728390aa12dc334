// vorna-fake-google [--port N] [--token-lifetime S]
//
// Serves the local fake of Google's sign-in, Calendar and People services on 127.0.0.1 with a
// sample account, prints the line that points Vorna at it (VORNA_GOOGLE_SERVICE=http://127.0.0.1:<port>)
// and runs until Ctrl+C or SIGTERM. Its access tokens last S seconds (3600 by default), so a short
// lifetime shows token refreshes within a few minutes.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "app/Tools/ToolSupport.hpp"
#include "platform/GoogleTestServer/GoogleTestSample.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"

namespace {

constexpr std::string_view usage = "usage: vorna-fake-google [--port N] [--token-lifetime S]\n";

}  // namespace

int main(int argc, char** argv) {
  Platform::GoogleTestServer::Options options;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view argument = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::optional<long> parsed;
    if (argument == "--port" && (parsed = Vorna::Tools::number(value, 1, 65535))) {
      options.port = static_cast<int>(*parsed);
    } else if (argument == "--token-lifetime" && (parsed = Vorna::Tools::number(value, 1, 86400))) {
      options.accessTokenLifetime = std::chrono::seconds(*parsed);
    } else {
      std::fputs(usage.data(), stderr);
      return 2;
    }
  }

  const Vorna::Tools::StopSignals stopping;

  try {
    Platform::GoogleTestServer fake(options);
    fake.addAccount({.email = "sam.sample@example.com", .sub = "100000000000000000001", .grants = {},
                     .domainAccount = true});
    Platform::GoogleTestSample::seed(fake, fake.now());
    std::printf("VORNA_GOOGLE_SERVICE=%s\n", fake.baseURL().c_str());
    std::printf("Signing in as sam.sample@example.com; access tokens last %lld s. Ctrl+C stops.\n",
                static_cast<long long>(options.accessTokenLifetime.count()));
    std::fflush(stdout);
    stopping.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorna-fake-google: %s\n", error.what());
    return 1;
  }
  return 0;
}
