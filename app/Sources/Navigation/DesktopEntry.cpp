/*
 * Builds the text of a desktop entry, installs it with its icons, and edits the user's list of
 * default programs. The functions that make text (execValue, contents, associating) touch no
 * folders, and install() reads the present files, compares them with that text and writes the
 * differences. The order in install() is entry, icons, association, so an exception in one step
 * skips those after it. Text taken from existing files is handled as views into the string that
 * was read, which has to outlive them.
 */
#include "app/Sources/Navigation/DesktopEntry.hpp"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <exception>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {
namespace {

const Platform::Logger desktopEntryLogger("DesktopEntry");

constexpr std::string_view defaultsGroup = "[Default Applications]";

// Characters that may stand in an Exec path without quotes. The percent sign is among them because
// execValue doubles it instead of quoting it.
bool isPlainPathCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
         c == '_' || c == '-' || c == '+' || c == ',' || c == '@' || c == ':' || c == '%' || c == '=';
}

// Checks the form of each sequence: the lead byte gives the length and the bytes after it must
// start with the bits 10. For 0xC3 0xA9, 0xC3 >> 5 is 6, so the length is 2, and 0xA9 >> 6 is 2,
// so it passes. A stray continuation byte such as 0x80 gets length 0 and fails, as does a sequence
// cut off by the end of the text.
bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    i += length;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Text of blanks alone ends here; going on with npos would make substr throw.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The file's lines without their line ends; a last line without one counts too.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    // After a final line end the text is empty and the loop stops, so "a\nb\n" gives two lines and
    // not three. The second loop in associating() relies on this count.
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Where a write to `path` lands: the end of its chain of links, which need not exist. A chain
// that does not end (a loop) throws.
std::filesystem::path linkTarget(std::filesystem::path path) {
  constexpr int maximumLinks = 40;  // as the kernel allows in one path
  // The bound is inclusive so that the path is tested once more after the fortieth link: a chain
  // of 40 links is resolved, one of 41 throws.
  for (int followed = 0; followed <= maximumLinks; ++followed) {
    // is_symlink is false for a path that does not exist, which is how a dangling link's target
    // gets returned. A relative target is resolved against the folder of the link that holds it.
    if (!std::filesystem::is_symlink(path)) return path;
    const auto target = std::filesystem::read_symlink(path);
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  throw std::filesystem::filesystem_error("too many links", path, std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

// A variable that is empty or holds a relative path counts as unset. With HOME=/home/me and no
// XDG_DATA_HOME, ".local/share" gives "/home/me/.local/share"; without a usable HOME the root
// folder takes its place.
std::filesystem::path environmentBase(const char* variable, const char* belowHome) {
  if (const char* value = std::getenv(variable); value != nullptr && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && *home != '\0' ? home : "/") / belowHome;
}

// The program's icon in the user's icon theme: the scalable picture and the sizes the theme
// looks for, each written only when it is missing or differs.
void installIcon(const std::filesystem::path& theme) {
  const ImageAsset* icon = VornaAsset::findImage("app-icon-image");
  if (icon == nullptr || icon->svg.empty()) return;
  const std::string name = std::string(DesktopEntry::themeEntryName);
  const auto scalable = theme / "scalable" / "apps" / (name + ".svg");
  // Stands in for comparing the pictures too: when the stored SVG differs, every size is drawn
  // again, and when it matches, only sizes whose file is missing are.
  const bool same = Platform::readFileIfExists(scalable) == icon->svg;
  if (!same) Platform::writeFileAtomically(scalable, icon->svg);
  QSvgRenderer renderer(QByteArray::fromStdString(icon->svg));
  for (const int side : DesktopEntry::iconSizes) {
    const auto path = theme / fmt::format("{0}x{0}", side) / "apps" / (name + ".png");
    if (same && std::filesystem::exists(path)) continue;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which would show through wherever the picture is
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting has to be finished before the image is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Platform::writeFileAtomically(path, bytes.toStdString());
  }
}

}  // namespace

// Takes the first Exec key of the main group. The group check is needed because an action's group
// has an Exec key of its own. The value keeps its quotes and escapes.
std::optional<std::string> DesktopEntry::existingExec(std::string_view entry) {
  bool inMainGroup = false;
  for (const auto line : linesOf(entry)) {
    const auto text = trimmed(line);
    if (text.starts_with('[')) {
      inMainGroup = text == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const auto equals = text.find('=');
    if (equals != std::string_view::npos && trimmed(text.substr(0, equals)) == "Exec") {
      return std::string(trimmed(text.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

// A path of plain characters is written bare; any other is put in double quotes. "/opt/vorna"
// becomes /opt/vorna %u, and "/opt/My App/vorna" becomes "/opt/My App/vorna" %u.
std::optional<std::string> DesktopEntry::execValue(const std::filesystem::path& executable) {
  const auto& path = executable.native();
  if (!executable.is_absolute() || !isUtf8(path)) return std::nullopt;
  bool plain = true;
  for (const char c : path) {
    // The cast matters where char is signed: bytes of 0x80 and above would be negative there and
    // be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    plain = plain && isPlainPathCharacter(c);
  }
  // Quoting first (a backslash before ", `, $ and \ inside double quotes), then the string
  // escape of the file format (every backslash doubled), and a literal % written as %%.
  std::string argument;
  if (!plain) argument.push_back('"');
  for (const char c : path) {
    // Writes the quoting backslash already doubled for the file format, so a $ becomes \\$. A
    // backslash in the path gets two characters here and two from the branch below, four in all,
    // which a reader undoes to two and then to one.
    if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += "\\\\";
    if (c == '\\') {
      argument += "\\\\";
    } else if (c == '%') {
      argument += "%%";
    } else {
      argument.push_back(c);
    }
  }
  if (!plain) argument.push_back('"');
  return argument + " %u";
}

std::optional<std::string> DesktopEntry::addTaskExecValue(const std::filesystem::path& executable) {
  auto exec = execValue(executable);
  if (!exec) return std::nullopt;
  // Cuts off exactly the suffix that execValue appends; a change to that suffix has to be made in
  // both places.
  exec->resize(exec->size() - std::string_view(" %u").size());
  return *exec + " intent add-task --ask";
}

// addTaskExecValue can be dereferenced below because it is none only when execValue is, and that
// case has returned by then. install() compares this text as a whole, so any change to it, the
// translated action title included, makes the entry be written again.
std::optional<std::string> DesktopEntry::contents(const std::filesystem::path& executable) {
  const auto exec = execValue(executable);
  if (!exec) return std::nullopt;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.5\n"
         "Name=Vorna\n"
         "GenericName=Planner\n"
         "Comment=Tasks, projects and your calendar\n"
         "Exec=" + *exec + "\n"
         "Icon=" + std::string(themeEntryName) + "\n"
         "Terminal=false\n"
         "StartupNotify=true\n"
         "Categories=Office;ProjectManagement;Calendar;\n"
         "MimeType=" + std::string(schemeType) + ";\n"
         "Actions=" + std::string(addTaskAction) + ";\n"
         "\n"
         "[Desktop Action " + std::string(addTaskAction) + "]\n"
         "Name=" + LocalizedStringKey("addTaskIntentTitle").localizedText().value_or("Add a Task") + "\n"
         "Icon=list-add\n"
         "Exec=" + *addTaskExecValue(executable) + "\n";
}

// Works in two passes. The first only reads and returns as soon as a line is malformed or names a
// program for the scheme; lines after that are not looked at. The second runs when no program was
// found and copies the text with our line put in one place.
DesktopEntry::AssociationChange DesktopEntry::associating(std::optional<std::string_view> existing) {
  const std::string ours = std::string(schemeType) + "=" + std::string(fileName) + ";";
  if (!existing || trimmed(*existing).empty()) {
    return {Association::added, std::string(defaultsGroup) + "\n" + ours + "\n"};
  }
  const auto lines = linesOf(*existing);
  bool inDefaults = false;
  bool anyGroup = false;
  std::optional<std::size_t> defaultsHeader;
  std::optional<std::size_t> emptyHandler;  // a key for the scheme that names no program
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto text = trimmed(lines[i]);
    if (text.empty() || text.starts_with('#')) continue;
    if (text.starts_with('[')) {
      // A group needs at least one character between its brackets, so "[]" is malformed.
      if (!text.ends_with(']') || text.size() < 3) return {Association::malformed, {}};
      anyGroup = true;
      inDefaults = text == defaultsGroup;
      if (inDefaults && !defaultsHeader) defaultsHeader = i;
      continue;
    }
    const auto equals = text.find('=');
    // Refuses a key before the first group, a line without "=", and one with nothing before the
    // "=".
    if (!anyGroup || equals == std::string_view::npos || trimmed(text.substr(0, equals)).empty()) {
      return {Association::malformed, {}};
    }
    if (!inDefaults || trimmed(text.substr(0, equals)) != schemeType || emptyHandler) continue;
    auto programs = trimmed(text.substr(equals + 1));
    while (programs.starts_with(';')) programs.remove_prefix(1);
    if (programs.empty()) {
      emptyHandler = i;
      continue;
    }
    // Only the first program of the list counts: "other.desktop;vorna.desktop;" is reported as
    // another program's.
    const auto first = trimmed(programs.substr(0, programs.find(';')));
    return {first == fileName ? Association::alreadyOurs : Association::anotherProgram, {}};
  }

  // Everything stays as written; one line is replaced or added.
  const std::string_view text = *existing;
  // A single Windows line end anywhere in the file makes the added lines use that form too.
  const std::string_view lineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::string out;
  std::size_t offset = 0;
  // Splits at the same line ends as linesOf, so i means the same line as in the first pass, but
  // raw keeps the line end so that the line can be copied unchanged.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto end = text.find('\n', offset);
    const auto raw = text.substr(offset, end == std::string_view::npos ? std::string_view::npos : end + 1 - offset);
    offset = end == std::string_view::npos ? text.size() : end + 1;
    // An empty optional equals no index, so this is skipped when there was no such line. Otherwise
    // the line without a program is replaced and not copied, which avoids a second key for the
    // scheme.
    if (emptyHandler == i) {
      out += ours;
      out += lineEnd;
      continue;
    }
    out += raw;
    // A last line without its line end gets one; one that ends in half of a windows line end gets
    // the other half (a whole one after it would leave a line holding a carriage return).
    if (!raw.ends_with('\n')) out += raw.ends_with('\r') ? std::string_view("\n") : lineEnd;
    // Puts our line directly below the first defaults header. With "[Default Applications]"
    // followed by "text/html=b.desktop", ours lands between the two.
    if (!emptyHandler && defaultsHeader == i) {
      out += ours;
      out += lineEnd;
    }
  }
  // emptyHandler is set only inside the defaults group, so without a header neither branch above
  // has written our line, and it is added exactly once. The leading line end leaves a blank line
  // before the new group.
  if (!defaultsHeader) {
    out += lineEnd;
    out += defaultsGroup;
    out += lineEnd;
    out += ours;
    out += lineEnd;
  }
  return {Association::added, std::move(out)};
}

DesktopEntry::Folders DesktopEntry::Folders::fromEnvironment() {
  return {environmentBase("XDG_DATA_HOME", ".local/share") / "applications",
          environmentBase("XDG_CONFIG_HOME", ".config"), environmentBase("XDG_DATA_HOME", ".local/share") / "icons" / "hicolor"};
}

// On failure the path comes back empty; execValue refuses it as not absolute, so install() then
// writes nothing.
std::filesystem::path DesktopEntry::currentExecutable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) desktopEntryLogger.error("Cannot find the program's own path: {}", Platform::pub(error.message()));
  return path;
}

// The result starts as "not written" and malformed, and is filled in as the steps go. When the
// entry was written but the icons then fail, entryWritten is true while association still holds
// its starting value.
DesktopEntry::InstallResult DesktopEntry::install(const std::filesystem::path& executable, const Folders& folders) {
  InstallResult result;
  const auto entry = contents(executable);
  if (!entry) {
    desktopEntryLogger.error("No desktop entry: the program's path {} cannot stand in one", Platform::priv(executable.string()));
    return result;
  }
  try {
    const auto entryPath = folders.applications / fileName;
    const auto existing = Platform::readFileIfExists(entryPath);
    // A missing file reads as an empty optional, which differs from the entry, so the first start
    // and a changed text take the same path.
    if (existing != entry) {
      Platform::writeFileAtomically(entryPath, *entry);
      result.entryWritten = true;
      desktopEntryLogger.info("Desktop entry written for {}", Platform::priv(executable.string()));
    }

    installIcon(folders.icons);

    // A list kept elsewhere and linked here (a dotfiles folder) is written where it lives, also when
    // it is not there yet: the link stays.
    const auto listPath = linkTarget(folders.config / "mimeapps.list");
    const auto list = Platform::readFileIfExists(listPath);
    auto change = associating(list ? std::optional<std::string_view>(*list) : std::nullopt);
    result.association = change.association;
    switch (change.association) {
      case Association::added:
        Platform::writeFileAtomically(listPath, change.text);
        desktopEntryLogger.info("Made the desktop entry the default for kobrant links");
        break;
      case Association::alreadyOurs:
        break;
      case Association::anotherProgram:
        desktopEntryLogger.info("Another program opens kobrant links; the association is left as it is");
        break;
      case Association::malformed:
        desktopEntryLogger.error("{} holds a line that is no group, key or comment; it is left as it is",
                     Platform::priv(listPath.string()));
        break;
    }
  } catch (const std::exception& failure) {
    desktopEntryLogger.error("Cannot write the desktop entry: {}", Platform::priv(failure.what()));
  }
  return result;
}

}  // namespace Vorna
