// How much memory an attachment's download or preview takes, whatever the reply: 300 MiB files,
// plain and sealed, downloaded into a scratch Downloads folder, and a preview of a 300 MiB reply
// and of a compressed one that expands to 256 MiB. The loopback server runs in a child process, so
// the figures are the client's alone: the growth of the peak resident memory over each transfer.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/Sources/TaskEditor/AttachmentTransfer.hpp"
#include "bench/BenchGoal.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace {

constexpr std::size_t fileBytes = 300u << 20;
constexpr std::size_t bombBytes = 256u << 20;
constexpr char recoveryCode[] = "correct horse";

// Serves the replies until `stop` closes; tells its port through `ready`.
[[noreturn]] void serve(int ready, int stop) {
  const std::string plain(fileBytes, 'p');
  const auto sealed = ZelCore::CryptoUtils::encryptData(
      std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), recoveryCode);
  Platform::HttpTestServer server;
  server.route("GET", "/plain", Platform::TestResponse::bytes(plain, "application/pdf"));
  server.route("GET", "/sealed", Platform::TestResponse::bytes(std::string(sealed.begin(), sealed.end()),
                                                               "application/octet-stream"));
  server.route("GET", "/bomb", Platform::TestResponse::gzipped(std::string(bombBytes, '\0'), "text/plain"));
  const int port = server.port();
  if (::write(ready, &port, sizeof port) != sizeof port) std::_Exit(EXIT_FAILURE);
  char byte = 0;
  while (::read(stop, &byte, 1) > 0) {
  }
  std::_Exit(EXIT_SUCCESS);
}

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::strtol(line.c_str() + std::char_traits<char>::length(field), nullptr, 10);
  }
  return -1;
}

// The growth of the peak resident memory while `work` runs, in MiB.
template <class Work>
double peakGrowthMiB(Work work) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from the current size
  const long before = statusKiB("VmRSS:");
  work();
  return static_cast<double>(statusKiB("VmHWM:") - before) / 1024.0;
}

}  // namespace

int main() {
  // Nothing of the user's is touched: the program's folders (its log too) are scratch ones.
  const auto home = std::filesystem::temp_directory_path() / ("vorna-attachment-memory-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  ::setenv("VORNA_HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

  int ready[2];
  int stop[2];
  if (::pipe(ready) != 0 || ::pipe(stop) != 0) return EXIT_FAILURE;
  const pid_t child = ::fork();  // before this process has any thread
  if (child == 0) {
    ::close(stop[1]);
    serve(ready[1], stop[0]);
  }
  ::close(stop[0]);
  int port = 0;
  if (child < 0 || ::read(ready[0], &port, sizeof port) != sizeof port) return EXIT_FAILURE;

  {
    // The loopback server stands in for the cloud file storage, so its addresses are the downloads.
    const std::string storage = "http://127.0.0.1:" + std::to_string(port) + "/";
    Vorna::AttachmentTransfer transfer({.downloadsFolder = home / "Downloads",
                                        .cacheFolder = home / "cache",
                                        .recoveryCode = []() -> Platform::Async<std::optional<std::string>> {
                                          co_return std::string(recoveryCode);
                                        },
                                        .isDownloadAddress = [&storage](std::string_view url) {
                                          return url.starts_with(storage);
                                        }});
    const auto attachment = [&](const char* path) {
      ZelCore::Attachment a;
      a.id = path;
      a.kind = ZelCore::AttachmentKind::file;
      a.url = storage + (path + 1);
      a.fileName = std::string(path + 1) + ".bin";
      a.fileSize = static_cast<std::int64_t>(fileBytes);
      return a;
    };
    const auto download = [&](const char* path) {
      return peakGrowthMiB([&] {
        const auto saved = Platform::Testing::awaitBlocking(transfer.download(attachment(path), {}));
        if (std::filesystem::file_size(saved) != fileBytes) std::_Exit(EXIT_FAILURE);
      });
    };
    const auto preview = [&](const char* path) {
      return peakGrowthMiB([&] {
        try {
          Platform::Testing::awaitBlocking(transfer.preview(attachment(path)));
          std::_Exit(EXIT_FAILURE);  // a preview over the limit was made
        } catch (const Vorna::AttachmentTransferError&) {
        }
      });
    };
    const double plain = download("/plain");
    const double sealed = download("/sealed");
    const double large = preview("/plain");
    const double bomb = preview("/bomb");
    std::printf("peak memory growth of one transfer (MiB):\n");
    std::printf("  download of a 300 MiB file:               %7.1f\n", plain);
    std::printf("  download of a sealed 300 MiB file:        %7.1f\n", sealed);
    std::printf("  preview of a 300 MiB reply:               %7.1f\n", large);
    std::printf("  preview of a reply expanding to 256 MiB:  %7.1f\n", bomb);
    VornaBench::reportGoal("attachment-download-300mib-peak", std::max(plain, sealed), "MiB", 32);
    VornaBench::reportGoal("attachment-preview-over-limit-peak", std::max(large, bomb), "MiB", 16);
  }
  std::filesystem::remove_all(home);
  ::close(stop[1]);
  ::waitpid(child, nullptr, 0);
  return EXIT_SUCCESS;
}
