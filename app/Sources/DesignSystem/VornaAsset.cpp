/*
 * Holds the catalogue of named images and draws them. A draw finds the asset by name, works out
 * where its artwork comes from, and passes the render cache a loader that is run only when the
 * artwork is not parsed yet. Artwork is either SVG text held in the program or a file in an icon
 * folder. An unknown name or unreadable artwork draws nothing and is logged once per name. The
 * catalogue is built on first use and its images must then stay put, because the cache keys hold
 * their addresses.
 */
#include "app/Sources/DesignSystem/VornaAsset.hpp"

#include <QByteArray>
#include <QFile>

#include <fmt/format.h>

#include <mutex>
#include <set>

#include "app/Sources/DesignSystem/ImageRenderCache.hpp"
#include "app/Sources/DesignSystem/VornaIllustrations.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace {

// The application icon: a rounded square in two tones with a white tick over a calendar strip.
std::string appIcon(std::string_view top, std::string_view bottom, std::string_view mark = "FFFFFF") {
  // {0} and {1} are the gradient's top and bottom, and {2} colours both the strip and the tick.
  // Colours are hex digits without the hash, which the template adds. A literal brace in this text
  // would have to be doubled for fmt.
  return fmt::format(
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">)svg"
      R"svg(<stop offset="0" stop-color="#{0}"/><stop offset="1" stop-color="#{1}"/></linearGradient></defs>)svg"
      R"svg(<rect x="2" y="2" width="60" height="60" rx="15" fill="url(#g)"/>)svg"
      R"svg(<rect x="12" y="14" width="40" height="6" rx="3" fill="#{2}" opacity="0.45"/>)svg"
      R"svg(<path d="M19 36 l9 9 l18 -19" fill="none" stroke="#{2}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg",
      top, bottom, mark);
}

// A badge: a coloured medallion with a white star.
std::string badge(std::string_view colour) {
  // Only the disc takes the colour; the ring and star stay white.
  return fmt::format(
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><circle cx="32" cy="32" r="29" fill="#{0}"/>)svg"
      R"svg(<circle cx="32" cy="32" r="23" fill="none" stroke="#FFFFFF" stroke-width="2" opacity="0.5"/>)svg"
      R"svg(<path d="M32 17 l4.4 9.6 10.6 1.2 -7.9 7.1 2.2 10.4 -9.3 -5.3 -9.3 5.3 2.2 -10.4 -7.9 -7.1 10.6 -1.2z" fill="#FFFFFF"/></svg>)svg",
      colour);
}

// Drawn in black because it is a template: with a tint, only its alpha survives and the colour is
// replaced.
const char* const plannerOutline =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" d="M3.5 1a.5.5 0 0 1 .5.5V2h8v-.5a.5.5 0 0 1 1 0V2h.5A1.5 1.5 0 0 1 15 3.5v10a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 1 13.5v-10A1.5 1.5 0 0 1 2.5 2H3v-.5a.5.5 0 0 1 .5-.5zM2 5v8.5a.5.5 0 0 0 .5.5h11a.5.5 0 0 0 .5-.5V5H2z"/><rect fill="#000" x="3.5" y="6.5" width="4" height="2" rx=".6"/><rect fill="#000" x="8.5" y="9" width="4" height="3" rx=".6"/></svg>)svg";
// The even-odd rule turns the two inner rectangles into holes, where the outline version paints
// them as bars.
const char* const plannerFilled =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" fill-rule="evenodd" d="M3.5 1a.5.5 0 0 1 .5.5V2h8v-.5a.5.5 0 0 1 1 0V2h.5A1.5 1.5 0 0 1 15 3.5v10a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 1 13.5v-10A1.5 1.5 0 0 1 2.5 2H3v-.5a.5.5 0 0 1 .5-.5zM3.5 6.5v2h4v-2zM8.5 9v3h4V9z"/></svg>)svg";
const char* const markOutline =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.5" y="1.5" width="13" height="13" rx="4" fill="none" stroke="#000" stroke-width="1.3"/><path d="M4.8 8.3l2.2 2.2 4.2-4.6" fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg";
// The tick is a hole cut by the even-odd rule, so the background shows through it.
const char* const markFilled =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" fill-rule="evenodd" d="M5 1h6a4 4 0 0 1 4 4v6a4 4 0 0 1-4 4H5a4 4 0 0 1-4-4V5a4 4 0 0 1 4-4zm-.7 7.8l2.7 2.7 4.7-5.1-1-.9-3.7 4.1-1.7-1.7z"/></svg>)svg";
// The view box is 12 by 10, not square, and drawing keeps that proportion.
const char* const bubbleStem =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 10"><path fill="#000" d="M0 10 C4 9 6 6 6 0 L12 0 C11 6 7 10 0 10z"/></svg>)svg";

// Each row gives the name, the icon-set file without its extension, the program's own SVG, and
// whether it is a template to tint. A row has either a file or an SVG. Names may share a file, as
// faceTime.icon and google.meet do; each is still parsed separately, since the cache tells assets
// apart by address.
std::vector<ImageAsset> makeCatalogue() {
  std::vector<ImageAsset> c = {
      {"bubble-stem", "", bubbleStem, true},
      {"app-icon-image", "", appIcon("5AA9FF", "2F7BF0"), false},
      {"beta-app-icon-image", "", appIcon("B38CFF", "7A4AE6"), false},
      {"dark-app-icon-image", "", appIcon("3A3A3E", "1C1C1E", "4A9DFF"), false},
      {"dog-app-icon-image", "", appIcon("FFC276", "F98200"), false},
      {"off-white-app-icon-image", "", appIcon("FFFFFF", "E9E9EC", "3E95FF"), false},
      {"orange-app-icon-image", "", appIcon("FF9A5A", "FE7100"), false},
      {"kobrant-app-icon-image", "", appIcon("4FC7FF", "0049C6"), false},
      {"calendar.fill", "calendar-fill", {}, true},
      {"calendar", "calendar", {}, true},
      {"checkmark.icon", "check-lg", {}, true},
      {"cloud.fill", "cloud-fill", {}, true},
      {"cloud.slash.fill", "cloud-slash-fill", {}, true},
      {"daily", "calendar-day", {}, true},
      {"discord.icon", "discord", {}, true},
      {"faceTime.icon", "camera-video-fill", {}, true},
      {"vorna-icon.fill", "", markFilled, true},
      {"vorna-icon", "", markOutline, true},
      {"gear.fill", "gear-fill", {}, true},
      {"google-icon", "google", {}, true},
      {"google.meet", "camera-video-fill", {}, true},
      {"monthly", "calendar-month", {}, true},
      {"party-popper", "balloon-fill", {}, true},
      {"person.crop.circle.fill", "person-circle", {}, true},
      {"person.crop.circle", "person-circle", {}, true},
      {"person.fill", "person-fill", {}, true},
      {"planner.fill", "", plannerFilled, true},
      {"planner", "", plannerOutline, true},
      {"shield.fill", "shield-fill", {}, true},
      {"sidebar.fill", "layout-sidebar-inset", {}, true},
      {"sidebar", "layout-sidebar", {}, true},
      {"skype.icon", "skype", {}, true},
      {"square.grid.2x2.fill", "grid-fill", {}, true},
      {"square.grid.2x2", "grid", {}, true},
      {"star.fill", "star-fill", {}, true},
      {"star", "star", {}, true},
      {"teams.icon", "microsoft-teams", {}, true},
      {"webex.icon", "chat-fill", {}, true},
      {"weekly", "calendar-week", {}, true},
      {"xmark", "x-lg", {}, true},
      {"yearly", "calendar-range", {}, true},
      {"zoom", "webcam-fill", {}, true},
  };
  const auto cards = VornaIllustrations::cards();
  // Relies on the bubble stem being the first row; a row added before it would shift where the
  // cards land.
  c.insert(c.begin() + 1, cards.begin(), cards.end());  // after the bubble stem
  for (auto& image : VornaIllustrations::onboarding()) c.push_back(std::move(image));
  const std::vector<ImageAsset> badges = {
      {"admin-badge", "", badge("FE3131"), false},
      {"beta-tester-badge", "", badge("8740F8"), false},
      {"design-badge", "", badge("E80FC0"), false},
      {"dev-badge", "", badge("3E95FF"), false},
      {"one-year-badge", "", badge("FF9D10"), false},
  };
  c.insert(c.end(), badges.begin(), badges.end());
  return c;
}

// Where an asset's artwork comes from: the icon set's folder, or nothing for the program's own.
QString originOf(const ImageAsset& asset) {
  // An empty origin keeps the cache key of built-in artwork independent of the icon folder.
  if (!asset.svg.empty()) return {};
  // Read at each draw. The folder is part of the cache key, so a changed variable loads from the
  // new folder instead of reusing the old artwork.
  return qEnvironmentVariableIsSet("VORNA_SYMBOLS_DIR") ? qEnvironmentVariable("VORNA_SYMBOLS_DIR")
                                                        : QStringLiteral("/usr/share/bootstrap-icons/svg");
}

QByteArray svgOf(const ImageAsset& asset, const QString& origin) {
  if (!asset.svg.empty()) return QByteArray::fromStdString(asset.svg);
  // For checkmark.icon and the default folder this is /usr/share/bootstrap-icons/svg/check-lg.svg.
  QFile file(origin + "/" +
             QString::fromUtf8(asset.iconSetFile.data(), static_cast<qsizetype>(asset.iconSetFile.size())) + ".svg");
  // Empty bytes make the cache's draw return false, which leads to the missing-image report.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The images and what their drawing keeps for the next paint.
struct Catalogue {
  // Complete before anyone can take a pointer into it. Adding images later could move the elements
  // and break both the cache keys and the pointers findImage returned.
  std::vector<ImageAsset> images = makeCatalogue();
  ImageRenderCache renders;
};

Catalogue& catalogue() {
  // A function-local static: built once, at the first call, even when several threads arrive
  // together.
  static Catalogue instance;
  return instance;
}

// Limits the log to one line per name for the whole run, as a missing icon would otherwise be
// logged at every paint.
void reportMissing(const std::string& name) {
  // Guards the set, since draws may come from more than one thread; the render cache's own lock is
  // already released here.
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::scoped_lock lock(mutex);
  // insert reports true only for a name not seen before.
  if (reported.insert(name).second) {
    static const Platform::Logger logger("DesignSystem");
    logger.error("Unable to load image asset named {}.", Platform::pub(name));
  }
}

}  // namespace

namespace VornaAsset {
const std::vector<ImageAsset>& images() { return catalogue().images; }
// An exact, case-sensitive match by linear search; with duplicate names the first row wins. The
// pointer stays valid while the catalogue lives, and is null for an unknown name.
const ImageAsset* findImage(std::string_view name) {
  for (const auto& a : images()) {
    if (a.name == name) return &a;
  }
  return nullptr;
}
}  // namespace VornaAsset

void VornaImages::draw(QPainter& painter, const QRectF& frame, const std::optional<QColor>& tint) const {
  const ImageAsset* asset = VornaAsset::findImage(name_);
  if (asset == nullptr) {
    reportMissing(name_);
    return;
  }
  const QString origin = originOf(*asset);
  // Capturing by reference is fine because the loader is called, if at all, before draw returns.
  // An empty frame returns true and so is not reported.
  if (!catalogue().renders.draw(*asset, origin, [&] { return svgOf(*asset, origin); }, painter, frame, tint)) {
    reportMissing(name_);
  }
}

// The same cache that draw uses, so its count of renderings reflects the images drawn by name.
ImageRenderCache& VornaImages::renderCache() { return catalogue().renders; }

}  // namespace Vorna
