#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Vorna {

// The program's desktop entry, through which the desktop opens kobrant:// links with it: the file
// "vorna.desktop" in the user's applications folder, made the scheme's default in the user's
// mimeapps.list unless another program already is. Only the user's own folders are written,
// never the system's.
struct DesktopEntry {
  static constexpr std::string_view fileName = "vorna.desktop";
  static constexpr std::string_view schemeType = "x-scheme-handler/kobrant";
  // The name under which the program's picture is installed into the user's icon theme; the entry
  // and the notifications name it.
  static constexpr std::string_view themeEntryName = "vorna";
  // The sizes of the icon written as pictures beside the scalable one.
  static constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

  // The launcher's action that asks for a task's title and adds it.
  static constexpr std::string_view addTaskAction = "add-task";

  // The entry's text for the program at `executable`, with its add-task action; none when
  // `execValue` is none.
  static std::optional<std::string> contents(const std::filesystem::path& executable);
  // The Exec value: the path, quoted and escaped when it holds anything but plain path characters,
  // then the link's field code "%u". None for a path no desktop entry can hold (a line break, a
  // control character, bytes that are not UTF-8, a relative path).
  static std::optional<std::string> execValue(const std::filesystem::path& executable);
  // The add-task action's Exec value: the same path, then "intent add-task --ask".
  static std::optional<std::string> addTaskExecValue(const std::filesystem::path& executable);
  // The Exec value of an entry's text (its "[Desktop Entry]" group), as written; none without one.
  static std::optional<std::string> existingExec(std::string_view entry);

  // What a start does to the user's mimeapps.list.
  enum class Association {
    added,           // the scheme had no default: ours is added, everything else kept as written
    alreadyOurs,     // nothing to do
    anotherProgram,  // another program is the default: left alone
    malformed,       // a line that is no group, key or comment: left alone, so nothing is lost
  };
  struct AssociationChange {
    Association association = Association::malformed;
    std::string text;  // the new text, for `added`
  };
  // `existing` is the file's text, none when there is no file.
  static AssociationChange associating(std::optional<std::string_view> existing);

  // The folders written: $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME (their defaults below
  // the home folder when unset).
  struct Folders {
    std::filesystem::path applications;
    std::filesystem::path config;
    std::filesystem::path icons;  // the user's "hicolor" icon theme folder
    static Folders fromEnvironment();
  };
  struct InstallResult {
    bool entryWritten = false;
    Association association = Association::malformed;
  };
  // Writes the entry whenever its text is not `contents` (missing, another executable, an older
  // program's text), then the association as above. A failure is logged and ends the step; the program runs on either way.
  static InstallResult install(const std::filesystem::path& executable, const Folders& folders);
  // The running program's own executable.
  static std::filesystem::path currentExecutable();

  DesktopEntry() = delete;
};

}  // namespace Vorna
