#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "platform/UI/Symbols.hpp"

namespace {

using Vorna::WarningType;
using Vorna::WarningView;
namespace Symbols = Platform::UI::Symbols;

// The share of the square's pixels that the symbol covers.
double coverage(std::string_view name) {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    Symbols::draw(painter, name, QRectF(0, 0, 32, 32), {.size = 32, .color = Qt::black});
  }
  int covered = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y).alpha() > 0) ++covered;
    }
  }
  return static_cast<double>(covered) / (image.width() * image.height());
}

// --- the names the sources write -------------------------------------------------------------

// A string literal of the sources and the code just before it (comments and literals left out).
struct Literal {
  std::string text;
  std::string before;
};

// The string literals of a C++ source, skipping comments, character literals and raw strings
// (the compiled-in artwork).
std::vector<Literal> literalsOf(const std::string& source) {
  std::vector<Literal> found;
  std::string code;
  const std::size_t n = source.size();
  std::size_t i = 0;
  const auto identifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  while (i < n) {
    const char c = source[i];
    if (source.compare(i, 2, "//") == 0) {
      i = std::min(n, source.find('\n', i));
    } else if (source.compare(i, 2, "/*") == 0) {
      const std::size_t end = source.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (c == 'R' && i + 1 < n && source[i + 1] == '"' && (i == 0 || !identifierChar(source[i - 1]))) {
      const std::size_t open = source.find('(', i + 2);
      const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = source.find(close, open);
      i = end == std::string::npos ? n : end + close.size();
      code += "\"\"";
    } else if (c == '"' || (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(source[i - 1]))))) {
      std::string text;
      std::size_t j = i + 1;
      while (j < n && source[j] != c) {
        if (source[j] == '\\' && j + 1 < n) text += source[j++];
        text += source[j++];
      }
      if (c == '"') {
        found.push_back({std::move(text), code.substr(code.size() - std::min<std::size_t>(code.size(), 80))});
      }
      code += "\"\"";
      i = j + 1;
    } else {
      code += c;
      ++i;
    }
    if (code.size() > 4096) code.erase(0, 2048);
  }
  return found;
}

std::string_view trimmedEnd(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
  return text;
}

// How a literal is used as an image name: handed to the symbol painter itself (only the symbol
// table answers), named as an icon (a symbol, or an image asset of the design system), or written
// in the symbol names' own form ("square.stack") anywhere else.
enum class NameUse { none, symbol, icon, dotted };

bool hasDottedForm(std::string_view text) {
  // Lower-case words and digits joined by dots; not a file name, a reverse-domain id or a number.
  static constexpr std::array<std::string_view, 14> fileEndings = {"json", "store", "lock", "list", "desktop", "log", "ics",
                                                                   "sqlite", "svg", "png", "sock", "tmp", "txt", "conf"};
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    words.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (words.size() < 2) return false;
  bool allDigits = true;
  for (const auto word : words) {
    if (word.empty()) return false;
    for (const char c : word) {
      if (!(std::islower(static_cast<unsigned char>(c)) != 0 || std::isdigit(static_cast<unsigned char>(c)) != 0)) return false;
    }
    allDigits = allDigits && std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  }
  if (allDigits || words.front() == "com" || words.front() == "org") return false;
  // Host names of web services (the meeting links the event notes recognise).
  static constexpr std::array<std::string_view, 3> hostEndings = {"com", "us", "gg"};
  if (std::find(hostEndings.begin(), hostEndings.end(), words.back()) != hostEndings.end()) return false;
  return std::find(fileEndings.begin(), fileEndings.end(), words.back()) == fileEndings.end();
}

NameUse useOf(const Literal& literal) {
  const std::string_view before = trimmedEnd(literal.before);
  if (before.ends_with("symbol(")) return NameUse::symbol;
  if (const std::size_t call = before.rfind("Symbols::"); call != std::string_view::npos &&
      before.find_first_of(";{}", call) == std::string_view::npos && (before.ends_with(",") || before.ends_with("("))) {
    return NameUse::symbol;
  }
  if (before.ends_with("VornaImages(")) return NameUse::icon;
  if (before.ends_with("beginInterval(")) return NameUse::none;  // a signpost's name, written dotted too
  // An in-process notification's name ("ai.items.created"), posted or observed by name.
  if (before.ends_with("post(") || before.ends_with("observe(") || before.ends_with("queue(")) return NameUse::none;
  if (before.ends_with("=") && !before.ends_with("==")) {
    std::string_view name = trimmedEnd(before.substr(0, before.size() - 1));
    std::size_t first = name.size();
    while (first > 0 && (std::isalnum(static_cast<unsigned char>(name[first - 1])) != 0 || name[first - 1] == '_')) --first;
    name = name.substr(first);
    if (name.find("icon") != std::string_view::npos || name.find("Icon") != std::string_view::npos ||
        name == "imageName" || name == "systemName") {
      return NameUse::icon;
    }
    if (name.ends_with("Notification")) return NameUse::none;
  }
  return hasDottedForm(literal.text) ? NameUse::dotted : NameUse::none;
}

// The repository: the first folder above this test program that holds the symbol table.
std::filesystem::path sourceRoot() {
  std::error_code error;
  for (auto dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::exists(dir / "platform/UI/SymbolTable.inc")) return dir;
    if (dir == dir.root_path()) break;
  }
  return {};
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's sources, and the test headers the sample-workspace tool compiles in (the sample
// data is a test fixture), followed from the tool's includes.
std::vector<std::filesystem::path> programSources(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"app/Sources", "core/Sources", "app/Tools"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const auto extension = entry.path().extension();
      if (entry.is_regular_file() && (extension == ".cpp" || extension == ".hpp")) files.push_back(entry.path());
    }
  }
  std::set<std::filesystem::path> seen(files.begin(), files.end());
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (files[index].string().find("/app/Tools/") == std::string::npos &&
        files[index].string().find("/app/Tests/") == std::string::npos) {
      continue;
    }
    std::istringstream lines(readFile(files[index]));
    for (std::string line; std::getline(lines, line);) {
      constexpr std::string_view marker = "#include \"app/Tests/";
      if (!line.starts_with(marker)) continue;
      const auto header = root / line.substr(10, line.find('"', 10) - 10);
      if (seen.insert(header).second) files.push_back(header);
    }
  }
  return files;
}

TEST(SymbolNames, EveryNameTheScreensUseDrawsAnImage) {
  struct Row {
    std::string screen;
    std::string name;
  };
  const Row rows[] = {
      {"welcome page: Get Started", "arrow.forward"},
      {"notification preferences: selector", "clock.badge"},
      {"notification preferences: at start of event", "clock.badge"},
      {"notification preferences: 5 minutes before", "5.arrow.trianglehead.counterclockwise"},
      {"notification preferences: 10 minutes before", "10.arrow.trianglehead.counterclockwise"},
      {"notification preferences: 15 minutes before", "15.arrow.trianglehead.counterclockwise"},
      {"picker row: selected", "checkmark"},
      {"alert button: return hint", "return"},
      {"date picker: previous month", "chevron.backward"},
      {"date picker: next month", "chevron.forward"},
      {"calendar picker: calendar colour", "circle.fill"},
      {"warning banner: info", std::string(WarningView::symbolName(WarningType::info))},
      {"warning banner: warning", std::string(WarningView::symbolName(WarningType::warning))},
      {"warning banner: error", std::string(WarningView::symbolName(WarningType::error))},
      {"warning banner: success", std::string(WarningView::symbolName(WarningType::success))},
      {"warning banner: streak", std::string(WarningView::symbolName(WarningType::streak))},
      {"response selector: yes", "checkmark.circle.fill"},
      {"response selector: no", "xmark.circle.fill"},
      {"response selector: maybe", "questionmark.circle.fill"},
      {"scope dialog: this event", "calendar"},
      {"scope dialog: this and following events", "calendar.badge.clock"},
      {"scope dialog: all events", "calendar.badge.exclamationmark"},
      {"sync indicator: done", "checkmark"},
      {"sidebar: Search", "magnifyingglass"},
      {"sidebar: New Features", "sparkles"},
      {"sidebar: App Settings", "gearshape.fill"},
      {"tray: New Task", "plus"},
      {"project tray: New Section", "plus.diamond"},
      {"highlight editor: Move Tasks", "arrow.up.folder.fill"},
      {"highlight editor: Delete Tasks", "xmark.bin.fill"},
      {"collapsed event bar: expand", "chevron.up"},
      {"collapsed event bar: close", "xmark"},
      {"event editor place: collapse", "chevron.down"},
      {"project editor: Color", "camera.filters"},
      {"project editor: Mark as Active", "arrow.uturn.backward.circle"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.screen + " (" + row.name + ")");
    ASSERT_TRUE(Symbols::lookup(row.name).has_value());
    EXPECT_FALSE(Symbols::pixmap(row.name, {.size = 16}).isNull());
    EXPECT_GT(coverage(row.name), 0.02);
  }
  // What a name missing from the table would show instead.
  EXPECT_FALSE(Symbols::lookup("no.such.symbol").has_value());
  EXPECT_EQ(coverage("no.such.symbol"), 0.0);
}

// The directional chevrons point the other way in a right-to-left layout; other symbols do not.
TEST(SymbolNames, DirectionalChevronsMirrorInRightToLeftLayouts) {
  const auto drawn = [](std::string_view name, Qt::LayoutDirection direction) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    Symbols::draw(painter, name, QRectF(0, 0, 32, 32), {.size = 32, .color = Qt::black});
    painter.end();
    return image;
  };
  EXPECT_NE(drawn("chevron.backward", Qt::LeftToRight), drawn("chevron.backward", Qt::RightToLeft));
  EXPECT_EQ(drawn("chevron.backward", Qt::LeftToRight), drawn("chevron.left", Qt::LeftToRight));
  EXPECT_EQ(drawn("chevron.backward", Qt::RightToLeft), drawn("chevron.left", Qt::LeftToRight).mirrored(true, false));
  EXPECT_EQ(drawn("chevron.forward", Qt::RightToLeft), drawn("chevron.right", Qt::LeftToRight).mirrored(true, false));
  EXPECT_EQ(drawn("chevron.left", Qt::RightToLeft), drawn("chevron.left", Qt::LeftToRight));
}

// Every name the program's sources write for an image (the symbol painter's argument, an icon
// field, a text in the symbols' dotted form) and every icon a project or area can pick is in the
// symbol table, or, where it is not handed to the symbol painter itself, among the design
// system's image assets.
TEST(SymbolNames, EveryNameTheSourcesWriteIsInTheTable) {
  const auto root = sourceRoot();
  ASSERT_FALSE(root.empty()) << "no source tree above the test program";
  std::vector<std::string> missing;
  std::size_t checked = 0;
  const auto check = [&](const std::string& name, NameUse use, const std::string& where) {
    ++checked;
    const bool symbol = Symbols::lookup(name).has_value();
    if (symbol || (use != NameUse::symbol && Vorna::VornaAsset::findImage(name) != nullptr)) return;
    missing.push_back("\"" + name + "\" in " + where);
  };
  for (const auto& file : programSources(root)) {
    const std::string where = std::filesystem::relative(file, root).string();
    for (const auto& literal : literalsOf(readFile(file))) {
      if (const NameUse use = useOf(literal); use != NameUse::none) check(literal.text, use, where);
    }
  }
  for (const auto name : ZelCore::IconManager::projectIcons()) check(std::string(name), NameUse::icon, "the project icons");
  for (const auto name : ZelCore::IconManager::customIcons()) check(std::string(name), NameUse::icon, "the custom icons");
  EXPECT_GT(checked, 200U);  // the scan found the sources' names
  std::string list;
  for (const auto& entry : missing) list += "\n  " + entry;
  EXPECT_TRUE(missing.empty()) << "Names without an image (a text in the dotted form that names no image belongs "
                                  "among the file endings and ids of hasDottedForm):"
                               << list;
}

// The scan tells names from other texts by how they are written and used.
TEST(SymbolNames, TheScanFindsNamesByTheirUse) {
  const auto uses = [](const std::string& source) {
    std::vector<std::pair<std::string, NameUse>> out;
    for (const auto& literal : literalsOf(source)) out.emplace_back(literal.text, useOf(literal));
    return out;
  };
  using P = std::vector<std::pair<std::string, NameUse>>;
  EXPECT_EQ(uses(R"(symbol("tray", {.size = 4}); UI::Symbols::draw(p, "plus", r); Symbols::pixmap("link", s);)"),
            (P{{"tray", NameUse::symbol}, {"plus", NameUse::symbol}, {"link", NameUse::symbol}}));
  EXPECT_EQ(uses(R"(p.icon = "flag"; look.leadingIcon = "star"; x.title = "flag"; if (icon == "gear") {})"),
            (P{{"flag", NameUse::icon}, {"star", NameUse::icon}, {"flag", NameUse::none}, {"gear", NameUse::none}}));
  EXPECT_EQ(uses(R"(return "square.stack"; f("settings.json", "com.kobrant.task", "1.0.0", "Every day.", "a.b");)"),
            (P{{"square.stack", NameUse::dotted}, {"settings.json", NameUse::none}, {"com.kobrant.task", NameUse::none},
               {"1.0.0", NameUse::none}, {"Every day.", NameUse::none}, {"a.b", NameUse::dotted}}));
  // Notification names are written dotted too, and name no image.
  EXPECT_EQ(uses(R"(center.post("ai.items.created", p); c.observe("ai.tool.didFinish", f); x = "ai.chat.open";
                    auto doneNotification = "ai.tool.willExecute";)"),
            (P{{"ai.items.created", NameUse::none}, {"ai.tool.didFinish", NameUse::none}, {"ai.chat.open", NameUse::dotted},
               {"ai.tool.willExecute", NameUse::none}}));
  // Comments, character literals and raw strings hold no names; escaped quotes stay inside.
  EXPECT_EQ(uses("// symbol(\"a.b\")\n/* \"c.d\" */ char q = '\"'; auto svg = R\"x(\"e.f\")x\"; s = \"g\\\"h\";"),
            (P{{"g\\\"h", NameUse::none}}));
}

}  // namespace
