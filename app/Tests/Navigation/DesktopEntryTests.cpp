/*
 * Checks the launcher entry and the link association that the program installs for its user. The
 * first two tests work on text alone: the Exec line and entry for a program path, and the changed
 * mimeapps.list for an existing one. The DesktopEntryInstall tests then run the whole install in
 * temporary folders and read the written files back, including lists reached through symbolic
 * links. The fixture also compares the user's own entry and list before and after each test, so an
 * install that strayed outside the temporary folders would fail.
 */
#include <gmock/gmock.h>

#include <QImage>

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Navigation/DesktopEntry.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace Vorna {
namespace {

using Association = DesktopEntry::Association;
using Platform::Testing::ScopedEnvironment;
using Platform::Testing::TemporaryFolder;

TEST(DesktopEntry, ExecHoldsTheAbsolutePathQuotedAsTheFormatAsks) {
  struct Case {
    const char* name;
    std::string path;
    std::optional<std::string> exec;
  };
  // Two layers of escaping meet in the quoted rows. Quoting puts a backslash before a double
  // quote, backtick, dollar or backslash, and the file's string format then doubles each
  // backslash. So a\b becomes a\\b and then a\\\\b, and $x ends as \\$x. A percent sign is doubled
  // because %u is a field code, but does not by itself call for quotes.
  const Case cases[] = {
      {"plain", "/usr/local/bin/vorna", "/usr/local/bin/vorna %u"},
      {"space", "/home/a b/vorna", "\"/home/a b/vorna\" %u"},
      {"dollar and backtick", "/opt/$x/`y`/vorna", "\"/opt/\\\\$x/\\\\`y\\\\`/vorna\" %u"},
      {"double quote", "/opt/a\"b/vorna", "\"/opt/a\\\\\"b/vorna\" %u"},
      {"backslash", "/opt/a\\b/vorna", "\"/opt/a\\\\\\\\b/vorna\" %u"},
      {"percent", "/opt/100%/vorna", "/opt/100%%/vorna %u"},
      {"quoted percent", "/opt/a b%/vorna", "\"/opt/a b%%/vorna\" %u"},
      {"letters beyond ASCII", "/home/zoë/vorna", "\"/home/zoë/vorna\" %u"},
      {"relative", "build/vorna", std::nullopt},
      {"line break", "/opt/a\nb/vorna", std::nullopt},
      {"tab", "/opt/a\tb/vorna", std::nullopt},
      {"not UTF-8", "/opt/\xff/vorna", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DesktopEntry::execValue(c.path), c.exec);
    // An entry exists exactly when its Exec value does, so a path that cannot be written never
    // yields a half-filled entry.
    EXPECT_EQ(DesktopEntry::contents(c.path).has_value(), c.exec.has_value());
  }
  // The action's name is a localized string, so the English table has to be loaded before its text
  // is compared.
  loadEnglishStrings();
  const auto entry = DesktopEntry::contents("/usr/bin/vorna");
  ASSERT_TRUE(entry);
  EXPECT_THAT(*entry, ::testing::StartsWith("[Desktop Entry]\n"));
  // The line breaks on both sides make the match cover a whole line, not a part of a longer one.
  EXPECT_THAT(*entry, ::testing::HasSubstr("\nExec=/usr/bin/vorna %u\n"));
  EXPECT_THAT(*entry, ::testing::HasSubstr("\nMimeType=x-scheme-handler/kobrant;\n"));
  EXPECT_THAT(*entry, ::testing::HasSubstr("\nIcon=vorna\n"));
  // The launcher's "Add a Task" action runs the command's question window.
  EXPECT_THAT(*entry, ::testing::HasSubstr("\nActions=add-task;\n"));
  // The action's group must come last, after a blank line: keys written after its header would
  // belong to the action and not to the main entry.
  EXPECT_THAT(*entry, ::testing::EndsWith("\n\n[Desktop Action add-task]\nName=Add a Task\nIcon=list-add\n"
                                          "Exec=/usr/bin/vorna intent add-task --ask\n"));
  // The action takes no link, so it has no %u, but its path follows the same quoting and must be
  // absolute too.
  EXPECT_EQ(DesktopEntry::addTaskExecValue("/home/me/my apps/vorna"), "\"/home/me/my apps/vorna\" intent add-task --ask");
  EXPECT_EQ(DesktopEntry::addTaskExecValue("relative/vorna"), std::nullopt);
}

TEST(DesktopEntry, MimeAppsListGetsOurDefaultOnlyWhereNoOtherProgramHasIt) {
  const std::string ours = "x-scheme-handler/kobrant=vorna.desktop;";
  struct Case {
    const char* name;
    std::optional<std::string> existing;
    Association association;
    std::string text;  // for `added`
  };
  // The first program named for the scheme decides: "vorna.desktop;old.desktop" is ours, while
  // "other.desktop;vorna.desktop;" is another program's. A new line goes straight below the
  // [Default Applications] header, and a missing group is added at the end after a blank line. For
  // the list ending in "eog.desktop;\r", the last line is completed to "\r\n", another "\r\n"
  // makes the blank line, and then the group follows.
  const Case cases[] = {
      {"absent", std::nullopt, Association::added, "[Default Applications]\n" + ours + "\n"},
      {"empty", "", Association::added, "[Default Applications]\n" + ours + "\n"},
      {"ours", "[Default Applications]\nx-scheme-handler/kobrant=vorna.desktop;\n", Association::alreadyOurs, ""},
      {"ours among others, spaced", "[Default Applications]\ntext/plain=gedit.desktop\nx-scheme-handler/kobrant = vorna.desktop;old.desktop\n",
       Association::alreadyOurs, ""},
      {"another program's", "[Default Applications]\nx-scheme-handler/kobrant=other.desktop;vorna.desktop;\n",
       Association::anotherProgram, ""},
      {"malformed line", "[Default Applications]\nthis is not a key\n", Association::malformed, ""},
      {"key before any group", "x-scheme-handler/kobrant=other.desktop\n", Association::malformed, ""},
      {"broken group header", "[Default Applications\ntext/plain=a.desktop\n", Association::malformed, ""},
      {"empty key", "[Default Applications]\n=a.desktop\n", Association::malformed, ""},
      // Added: every other line stays as written.
      {"group with other defaults",
       "# mine\n[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n",
       Association::added,
       "# mine\n[Default Applications]\n" + ours + "\ntext/html=firefox.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n"},
      {"no defaults group, no final line end", "[Added Associations]\nimage/png=eog.desktop;", Association::added,
       "[Added Associations]\nimage/png=eog.desktop;\n\n[Default Applications]\n" + ours + "\n"},
      {"the scheme named in another group only",
       "[Added Associations]\nx-scheme-handler/kobrant=other.desktop;\n[Default Applications]\n", Association::added,
       "[Added Associations]\nx-scheme-handler/kobrant=other.desktop;\n[Default Applications]\n" + ours + "\n"},
      {"a key naming nobody is replaced", "[Default Applications]\nx-scheme-handler/kobrant=;\ntext/html=f.desktop\n",
       Association::added, "[Default Applications]\n" + ours + "\ntext/html=f.desktop\n"},
      {"windows line ends kept", "[Default Applications]\r\ntext/html=f.desktop\r\n", Association::added,
       "[Default Applications]\r\n" + ours + "\r\ntext/html=f.desktop\r\n"},
      // A last line that ends in half a windows line end is completed, not followed by a whole one:
      // "\r\r\n" would be a line holding a carriage return, which the next start could not read.
      {"a last line ending in a carriage return", "[Added Associations]\r\nimage/png=eog.desktop;\r",
       Association::added,
       "[Added Associations]\r\nimage/png=eog.desktop;\r\n\r\n[Default Applications]\r\n" + ours + "\r\n"},
      {"blank lines of carriage returns", "\r\n\r", Association::added,
       "\r\n\r\n\r\n[Default Applications]\r\n" + ours + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An absent list and an empty one are different inputs, so nullopt is passed on as such. The
    // view points into the table's own string, which outlives the call.
    const auto change = DesktopEntry::associating(c.existing ? std::optional<std::string_view>(*c.existing) : std::nullopt);
    EXPECT_EQ(change.association, c.association);
    if (c.association == Association::added) {
      EXPECT_EQ(change.text, c.text);
      // Feeding the result back must find our default in place; otherwise each start would change
      // the list again.
      EXPECT_EQ(DesktopEntry::associating(change.text).association, Association::alreadyOurs) << "read again";
    }
  }
}

// Redirects the user's folders to temporary ones and guards the real files. Member order carries
// this: real_ is read before environment_ changes the variables, and folders_ after it.
class DesktopEntryInstall : public ::testing::Test {
 protected:
  static std::string read(const std::filesystem::path& path) {
    return Platform::readFileIfExists(path).value_or("<none>");
  }
  // The user's own files, as they were before the test pointed the folders elsewhere.
  struct RealFiles {
    DesktopEntry::Folders folders = DesktopEntry::Folders::fromEnvironment();
    std::string entry = read(folders.applications / "vorna.desktop");
    std::string list = read(folders.config / "mimeapps.list");
  };
  // The variables are still redirected at this point, but real_ kept the paths it found earlier,
  // so the user's own files are the ones read again.
  void TearDown() override {
    EXPECT_EQ(read(real_.folders.applications / "vorna.desktop"), real_.entry);
    EXPECT_EQ(read(real_.folders.config / "mimeapps.list"), real_.list);
  }

  RealFiles real_;
  TemporaryFolder home_;
  TemporaryFolder data_;
  TemporaryFolder config_;
  // HOME is redirected as well, so that a fallback to the folders below it would also end in a
  // temporary folder, where a test can look for it.
  ScopedEnvironment environment_{
      {"HOME", home_.path().c_str()}, {"XDG_DATA_HOME", data_.path().c_str()}, {"XDG_CONFIG_HOME", config_.path().c_str()}};
  DesktopEntry::Folders folders_ = DesktopEntry::Folders::fromEnvironment();
  // Built from the temporary folders and not from folders_, so a wrong result of fromEnvironment
  // cannot hide itself.
  std::filesystem::path entry_ = data_.path() / "applications" / "vorna.desktop";
  std::filesystem::path list_ = config_.path() / "mimeapps.list";
};

TEST_F(DesktopEntryInstall, WritesTheUsersFilesOnlyAndRewritesTheEntryWhenThePathChanged) {
  EXPECT_EQ(folders_.applications, data_.path() / "applications");
  EXPECT_EQ(folders_.config, config_.path());

  const auto first = DesktopEntry::install("/opt/vorna/bin/vorna", folders_);
  EXPECT_TRUE(first.entryWritten);
  EXPECT_EQ(first.association, Association::added);
  // The right side is an optional, so this fails both for another text and for a path that gives
  // no entry.
  EXPECT_EQ(read(entry_), DesktopEntry::contents("/opt/vorna/bin/vorna"));
  EXPECT_EQ(read(list_), "[Default Applications]\nx-scheme-handler/kobrant=vorna.desktop;\n");

  // The same path again: nothing to write.
  const auto same = DesktopEntry::install("/opt/vorna/bin/vorna", folders_);
  EXPECT_FALSE(same.entryWritten);
  EXPECT_EQ(same.association, Association::alreadyOurs);
  // An entry of another text (an older program's, without the action) is brought up to date.
  Platform::writeFileAtomically(entry_, "[Desktop Entry]\nName=My planner\nExec=/opt/vorna/bin/vorna %u\n");
  const auto again = DesktopEntry::install("/opt/vorna/bin/vorna", folders_);
  EXPECT_TRUE(again.entryWritten);
  // The entry and the list are judged separately: rewriting the first leaves the association as it
  // was.
  EXPECT_EQ(again.association, Association::alreadyOurs);
  EXPECT_EQ(read(entry_), DesktopEntry::contents("/opt/vorna/bin/vorna"));

  // A moved program needs a new Exec line. The list names vorna.desktop and not the program's
  // path, so its line stays valid.
  const auto moved = DesktopEntry::install("/home/me/vorna/vorna", folders_);
  EXPECT_TRUE(moved.entryWritten);
  EXPECT_EQ(read(entry_), DesktopEntry::contents("/home/me/vorna/vorna"));

  // The icon the entry names is in the user's icon theme: scalable and at the sizes the theme
  // looks for.
  EXPECT_EQ(folders_.icons, data_.path() / "icons" / "hicolor");
  EXPECT_THAT(read(folders_.icons / "scalable/apps/vorna.svg"), ::testing::StartsWith("<svg"));
  for (const int side : DesktopEntry::iconSizes) {
    SCOPED_TRACE(side);
    const QImage icon(QString::fromStdString((folders_.icons / fmt::format("{0}x{0}/apps/vorna.png", side)).string()));
    // An image that cannot be loaded has the size 0 by 0, so this also catches a missing or broken
    // file.
    EXPECT_EQ(icon.size(), QSize(side, side));
    EXPECT_GT(qAlpha(icon.pixel(side / 2, side / 2)), 0) << "drawn, not blank";
  }

  // Nothing was written to the defaults below the home folder.
  EXPECT_FALSE(std::filesystem::exists(home_.path() / ".local/share/applications"));
  EXPECT_FALSE(std::filesystem::exists(home_.path() / ".config/mimeapps.list"));
}

TEST_F(DesktopEntryInstall, LeavesAnotherProgramsOrAMalformedListAsItIs) {
  for (const std::string list : {"[Default Applications]\nx-scheme-handler/kobrant=other.desktop\n",
                                 "[Default Applications]\nnot a key\n"}) {
    SCOPED_TRACE(list);
    // Each pass replaces the list of the one before, and the comparison after the install is of
    // the whole text.
    Platform::writeFileAtomically(list_, list);
    DesktopEntry::install("/opt/vorna", folders_);
    EXPECT_EQ(read(list_), list);
  }
}

TEST_F(DesktopEntryInstall, AListLinkedFromElsewhereIsWrittenWhereItLives) {
  TemporaryFolder dotfiles;
  const auto target = dotfiles.path() / "mimeapps.list";
  Platform::writeFileAtomically(target, "[Default Applications]\ntext/html=f.desktop\n");
  // The list is only a link here. Replacing the file at the link's own path would leave a plain
  // file there and the target unchanged, so the test checks both the link and the target's text.
  std::filesystem::create_symlink(target, list_);

  DesktopEntry::install("/opt/vorna", folders_);
  EXPECT_TRUE(std::filesystem::is_symlink(list_));
  EXPECT_EQ(read(target), "[Default Applications]\nx-scheme-handler/kobrant=vorna.desktop;\ntext/html=f.desktop\n");
}

TEST_F(DesktopEntryInstall, ALinkToAListNotThereYetMakesItWhereTheLinkPoints) {
  const struct {
    const char* name;
    bool relative;
    bool throughSecondLink;
  } rows[] = {
      {"absolute link", false, false},
      {"relative link", true, false},
      {"a link to a link", false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TemporaryFolder dotfiles;
    // Neither the list nor its vorna-dots folder exists yet, so the install has to follow a
    // dangling link and create the folder as well.
    const auto target = dotfiles.path() / "vorna-dots" / "mimeapps.list";
    // Removes the link left by the previous row, not what it points at; create_symlink would fail
    // on an existing path.
    std::filesystem::remove(list_);
    // A relative link is resolved from the folder that holds it, so the path is worked out from
    // the list's parent.
    auto pointsAt = row.relative ? std::filesystem::relative(target, list_.parent_path()) : target;
    if (row.throughSecondLink) {
      // This row makes a chain: the list points to middle.list, which points to the target.
      // Stopping after one step would replace the middle link with a file, and is_symlink on the
      // list alone would not show it; the text read from the target does not depend on which link
      // was followed.
      const auto middle = dotfiles.path() / "middle.list";
      std::filesystem::create_symlink(pointsAt, middle);
      pointsAt = middle;
    }
    std::filesystem::create_symlink(pointsAt, list_);

    DesktopEntry::install("/opt/vorna", folders_);
    EXPECT_TRUE(std::filesystem::is_symlink(list_));
    EXPECT_EQ(read(target), "[Default Applications]\nx-scheme-handler/kobrant=vorna.desktop;\n");
  }
}

TEST_F(DesktopEntryInstall, ALoopOfLinksIsLeftAsItIs) {
  const auto other = list_.parent_path() / "other.list";
  std::filesystem::create_symlink(other, list_);
  // The two links point at each other, so following them never reaches a file and the install must
  // give up on the list.
  std::filesystem::create_symlink(list_, other);
  DesktopEntry::install("/opt/vorna", folders_);
  // read_symlink reads a single step without following it, so it works inside the loop and shows
  // that both links are unchanged.
  EXPECT_EQ(std::filesystem::read_symlink(list_), other);
  EXPECT_EQ(std::filesystem::read_symlink(other), list_);
}

TEST_F(DesktopEntryInstall, APathNoEntryCanHoldWritesNothing) {
  // The line break leaves no valid Exec value. The list must stay unwritten too, as it would
  // otherwise name an entry that does not exist.
  const auto result = DesktopEntry::install("/opt/a\nb", folders_);
  EXPECT_FALSE(result.entryWritten);
  EXPECT_FALSE(std::filesystem::exists(entry_));
  EXPECT_FALSE(std::filesystem::exists(list_));
}

}  // namespace
}  // namespace Vorna
