// The user's mimeapps.list and the desktop entry as a start reads them. The input is the list;
// its first line also stands for the program's path. Only `added` gives new text, and that text
// read again is `alreadyOurs`. The Exec value read back from the entry written for a path is the
// value written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Navigation/DesktopEntry.hpp"
#include "fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::DesktopEntry;
  using Vorna::Fuzz::check;
  const auto input = Vorna::Fuzz::text(data, size);

  const auto change = DesktopEntry::associating(input);
  if (change.association != DesktopEntry::Association::added) {
    check(change.text.empty(), "only an added association gives new text");
  } else {
    const auto again = DesktopEntry::associating(std::string_view(change.text));
    check(again.association == DesktopEntry::Association::alreadyOurs, "an added association reads as ours");
    check(again.text.empty(), "reading our own association gives no new text");
  }

  DesktopEntry::existingExec(input);
  const std::filesystem::path executable{std::string(input.substr(0, input.find('\n')))};
  if (const auto entry = DesktopEntry::contents(executable)) {
    check(DesktopEntry::existingExec(*entry) == DesktopEntry::execValue(executable),
          "the entry's Exec value reads back as written");
  }
  return 0;
}
