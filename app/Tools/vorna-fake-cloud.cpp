// vorna-fake-cloud [--port N] [--token-lifetime S] [--user EMAIL:PASSWORD]
//
// Serves the local fake of the cloud platform's identity, token and file storage services and its
// document database (gRPC, plaintext) on 127.0.0.1, prints the line that points Vorna at them
// (VORNA_CLOUD_SERVICE=http://127.0.0.1:<port> VORNA_CLOUD_DATABASE=http://127.0.0.1:<port>) and
// runs until Ctrl+C or SIGTERM. Its ID tokens last S seconds (3600 by default), so a short
// lifetime shows token refreshes within a few minutes. The "/__fake/…" endpoints steer it (see
// CloudTestServer.hpp). Memory only, test tokens, no protection: never a server for real use.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Tools/ToolSupport.hpp"
#include "platform/CloudTestServer/CloudTestDatabase.hpp"
#include "platform/CloudTestServer/CloudTestServer.hpp"

namespace {

constexpr std::string_view usage = "usage: vorna-fake-cloud [--port N] [--token-lifetime S] [--user EMAIL:PASSWORD]\n";

}  // namespace

int main(int argc, char** argv) {
  Platform::CloudTestServer::Options options;
  std::vector<std::pair<std::string, std::string>> users;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view argument = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::optional<long> parsed;
    if (argument == "--port" && (parsed = Vorna::Tools::number(value, 1, 65535))) {
      options.port = static_cast<int>(*parsed);
    } else if (argument == "--token-lifetime" && (parsed = Vorna::Tools::number(value, 1, 86400))) {
      options.state.tokenLifetime = std::chrono::seconds(*parsed);
    } else if (argument == "--user" && value != nullptr && std::string_view(value).find(':') != std::string_view::npos) {
      const std::string_view user = value;
      const auto colon = user.find(':');
      users.emplace_back(user.substr(0, colon), user.substr(colon + 1));
    } else {
      std::fputs(usage.data(), stderr);
      return 2;
    }
  }

  const Vorna::Tools::StopSignals stopping;

  try {
    Platform::CloudTestServer fake(options);
    fake.mountControls();
    for (const auto& [email, password] : users) fake.state().addUser(email, password);
    Platform::CloudTest::CloudTestDatabase database(fake.sharedState());
    std::printf("VORNA_CLOUD_SERVICE=%s VORNA_CLOUD_DATABASE=%s\n", fake.baseURL().c_str(), database.url().c_str());
    std::printf("A test service in memory; ID tokens last %lld s; %zu account(s) seeded. Ctrl+C stops.\n",
                static_cast<long long>(options.state.tokenLifetime.count()), users.size());
    std::fflush(stdout);
    stopping.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorna-fake-cloud: %s\n", error.what());
    return 1;
  }
  return 0;
}
