/*
 * Checks the design layer against fixed numbers and freshly drawn pixels: fonts and icon sizes
 * worked out from stored settings, colours resolved through a widget's pinned appearance, surface
 * colours, text helpers, cloud configuration and image assets. Tests that depend on settings set
 * up a temporary home first, then write a setting and read its effect back. The image tests set
 * two helpers against each other, one parsing and painting the SVG from scratch, the other drawing
 * by name through a render cache that successive draws share. The expected values are exact, so
 * changing a style's size or a default colour means changing them here too.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/FontManager.hpp"
#include "app/Sources/DesignSystem/GoogleServiceInfo.hpp"
#include "app/Sources/DesignSystem/ImageRenderCache.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"

namespace {

using namespace Vorna;
using ZelCore::Appearance;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

TEST(CustomFontsScale, SizeWeightDesignFromTheSharedSettings) {
  // Has to exist before the first font is made: the checks that follow count on a factor of 1 and
  // the rounded design, which hold only while nothing has been stored.
  const Platform::SharedTesting::TemporaryHome home;
  const auto body = CustomFonts::make(TextStyle::body);
  EXPECT_EQ(body.pointSize(), 13);
  EXPECT_EQ(body.resolvedWeight(), FontWeight::regular);
  EXPECT_EQ(FontManager::currentDesign(), FontDesign::rounded);  // never written

  // Sizes scale with the factor from here on. title2 is 17 points at factor 1, so it becomes 17 ×
  // 1.5 = 25.5, and the half point is kept instead of being rounded away.
  FontManager::setFontFactor(1.5);
  EXPECT_EQ(CustomFonts::make(TextStyle::title2).pointSize(), 25.5);
  EXPECT_EQ(CustomFonts::make(TextStyle::title2).resolvedWeight(), FontWeight::semibold);
  EXPECT_EQ(CustomFonts::make(TextStyle::headline).resolvedWeight(), FontWeight::medium);
  // A weight passed in wins over the style's own: headline alone gives medium, as checked just
  // above.
  EXPECT_EQ(CustomFonts::make(TextStyle::headline, FontWeight::bold).resolvedWeight(), FontWeight::bold);
  // make() puts the current factor into the value and leaves an absent weight absent. The style's
  // own weight comes in only through resolvedWeight().
  EXPECT_EQ(CustomFonts::make(TextStyle::body, std::nullopt, false, FontDesign::serif),
            (CustomFonts{1.5, FontDesign::serif, false, TextStyle::body, std::nullopt}));

  FontManager::setFontDesign(FontDesign::monospaced);
  EXPECT_EQ(Platform::Shared<std::string>(DesignKeys::fontDesign).value(), "monospaced");
  // The monospaced family found depends on the fonts installed, so either the fixed pitch flag or
  // a family name with "Mono" in it is accepted.
  EXPECT_TRUE(customFont(TextStyle::body).fixedPitch() || customFont(TextStyle::body).family().contains("Mono"));
  EXPECT_TRUE(customFont(TextStyle::largeTitle).letterSpacing() < 0);
}

TEST(CustomFontsScale, DesignNamesCompareExactly) {
  // The lookup is case sensitive and has an answer for unknown names: "Serif" and the empty name
  // both give the standard design, just as "default" does.
  const std::pair<std::string_view, FontDesign> cases[] = {
      {"default", FontDesign::standard}, {"serif", FontDesign::serif},   {"rounded", FontDesign::rounded},
      {"monospaced", FontDesign::monospaced}, {"Serif", FontDesign::standard}, {"", FontDesign::standard}};
  for (const auto& [name, design] : cases) EXPECT_EQ(FontManager::designFromName(name), design) << name;
  // Name and design have to convert both ways without loss, or a design saved by its name would
  // come back as another one.
  for (auto d : {FontDesign::standard, FontDesign::serif, FontDesign::rounded, FontDesign::monospaced}) {
    EXPECT_EQ(FontManager::designFromName(FontManager::designName(d)), d);
  }
}

TEST(ThemeColours, AppearanceIsInheritedAndAssetsFallBack) {
  QWidget window;
  auto* child = new QWidget(&window);
  // The child has no pin of its own yet, so it reports the window's. Once it gets one, its own
  // wins over the dark one above it.
  Theme::setAppearance(window, Appearance::dark);
  EXPECT_EQ(Theme::appearanceOf(child), Appearance::dark);
  Theme::setAppearance(*child, Appearance::light);
  EXPECT_EQ(Theme::appearanceOf(child), Appearance::light);
  // Resolving for a widget uses that widget's appearance, so the background is the light one
  // although the window around the child is dark.
  EXPECT_EQ(Theme::resolve(ZelCore::DesignColor::background(), child), QColor(Qt::white));
  // A name with no colour behind it yields the fallback passed in, here gray, and not an invalid
  // colour.
  EXPECT_EQ(DesignNSColor::named("Missing", Appearance::light, Qt::gray), QColor(Qt::gray));
  EXPECT_EQ(DesignNSColor::background(Appearance::dark), Theme::qColor(ZelCore::DesignColor::background().dark));
}

TEST(ThemeColours, APinHoldsUntilItsOwnWidgetIsClearedOrGone) {
  // One window keeps its pin while another is pinned, cleared and destroyed in turn.
  const Appearance desktop = Theme::appearanceOf(nullptr);
  // The opposite of what an unpinned widget reports, so that a lost pin shows: on a dark desktop
  // the pin is light, and falling back would read dark.
  const Appearance other = desktop == Appearance::dark ? Appearance::light : Appearance::dark;
  QWidget kept;
  const auto* keptChild = new QWidget(&kept);
  Theme::setAppearance(kept, other);
  struct Case {
    // One thing done to a pinned window. The change gets the owning pointer itself, so it can also
    // replace or destroy the window, and childAfter is what a child of that window must report
    // afterwards.
    const char* name;
    std::function<void(std::unique_ptr<QWidget>&)> change;
    Appearance childAfter;
  };
  const Case cases[] = {
      {"pinned again", [&](auto& w) { Theme::setAppearance(*w, other); }, other},
      {"cleared", [](auto& w) { Theme::setAppearance(*w, std::nullopt); }, desktop},
      {"cleared twice", [](auto& w) {
         Theme::setAppearance(*w, std::nullopt);
         Theme::setAppearance(*w, std::nullopt);
       }, desktop},
      {"pinned twice, cleared", [&](auto& w) {
         // The second pin replaces the first and is not stacked on it. If clearing went back one
         // step, the child would report the earlier pin and not the desktop's appearance.
         Theme::setAppearance(*w, desktop);
         Theme::setAppearance(*w, std::nullopt);
       }, desktop},
      {"never pinned, cleared", [](auto& w) {
         // Assigning the new window destroys the pinned one, so the clear below meets a widget
         // that was never pinned. The new window needs a child of its own because the check after
         // the change looks one up.
         w = std::make_unique<QWidget>();
         new QWidget(w.get());
         Theme::setAppearance(*w, std::nullopt);
       }, desktop},
      {"destroyed", [](auto& w) { w.reset(); }, desktop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pinned = std::make_unique<QWidget>();
    new QWidget(pinned.get());
    Theme::setAppearance(*pinned, other);
    c.change(pinned);
    // The case that destroys the window leaves the pointer empty, so there is no child left to
    // ask; only the other window is checked then.
    if (pinned) {
      EXPECT_EQ(Theme::appearanceOf(pinned->findChild<QWidget*>()), c.childAfter);
    }
    EXPECT_EQ(Theme::appearanceOf(keptChild), other);
  }
  // With its own pin cleared, the window returns to the appearance read at the start, which shows
  // that none of the cases has altered the default.
  Theme::setAppearance(kept, std::nullopt);
  EXPECT_EQ(Theme::appearanceOf(keptChild), desktop);
}

TEST(RoundedBackgroundSurface, ClearStrokeAndShadowWhenOff) {
  // Only the border colour is given and both switches stay at their defaults. Having a colour must
  // not make the border visible: "off" is expressed as opacity 0, not as a missing colour.
  const RoundedBackground off{.borderColor = ZelCore::DesignColor::border()};
  EXPECT_EQ(off.fill(), ZelCore::DesignColor::secondaryBackground());
  EXPECT_EQ(off.stroke().light.opacity, 0);
  EXPECT_EQ(off.shadowColor(Appearance::light).opacity, 0);
  const RoundedBackground on{.borderColor = ZelCore::DesignColor::border(), .showBorder = true, .showShadow = true};
  EXPECT_EQ(on.stroke(), ZelCore::DesignColor::border());
  EXPECT_EQ(on.shadowColor(Appearance::light), ZelCore::DesignColor::border().light);
  // In the light appearance the shadow borrows the border's light colour, but in the dark one it
  // is black at 0.4 opacity, not the border's dark colour.
  EXPECT_EQ(on.shadowColor(Appearance::dark), (ZelCore::Color{0, 0, 0, 0.4}));
}

TEST(TextHelpers, LocalizedKeysAndFullNames) {
  EXPECT_EQ(LocalizedStringKey("Plain").localizedText(), "Plain");
  EXPECT_EQ(LocalizedStringKey("Every %lld days", {Platform::FormatArg(3)}).localizedText(), "Every 3 days");
  // More placeholders than arguments: the text unformatted, nothing read that is not there.
  EXPECT_EQ(LocalizedStringKey("%lld of %lld", {Platform::FormatArg(1)}).localizedText(), "%lld of %lld");
  using P = PersonNameComponents;
  // Missing and empty parts differ. A missing family name also drops the space, giving "Ada",
  // while an empty given name still counts as present and leaves the leading space in " Lovelace".
  const std::pair<std::optional<P>, std::string> cases[] = {
      {std::nullopt, ""},
      {P{"Ada", std::nullopt}, "Ada"},
      {P{"Ada", "Lovelace"}, "Ada Lovelace"},
      {P{"", "Lovelace"}, " Lovelace"},
      {P{std::nullopt, std::nullopt}, ""},
  };
  for (const auto& [components, name] : cases) EXPECT_EQ(P::fullName(components), name);
}

TEST(CloudConfiguration, NothingOfADeploymentIsBuiltIn) {
  const Platform::SharedTesting::TemporaryHome home;
  const Platform::Testing::ScopedEnvironment noFake{{"VORNA_CLOUD_SERVICE", nullptr}};
  const auto info = GoogleServiceInfo::current();
  EXPECT_TRUE(info.apiKey.empty());
  EXPECT_TRUE(info.clientID.empty());
  EXPECT_TRUE(info.projectID.empty());
  EXPECT_TRUE(info.storageBucket.empty());
  // The service addresses do have defaults, so isConfigured() has to stay false even though these
  // four are filled in.
  EXPECT_EQ(info.authURL, "https://identitytoolkit.googleapis.com");
  EXPECT_EQ(info.tokenURL, "https://securetoken.googleapis.com");
  EXPECT_EQ(info.databaseURL, "https://firestore.googleapis.com");
  EXPECT_EQ(info.storageURL, "https://firebasestorage.googleapis.com");
  EXPECT_FALSE(info.isConfigured());
  EXPECT_EQ(info.bundleID, "com.kobrant");
  Platform::Shared<std::string>(Platform::SharedKey<std::string>::appStorage("cloud.apiKey")).set("k");
  Platform::Shared<std::string>(Platform::SharedKey<std::string>::appStorage("cloud.projectID")).set("p");
  // A second call picks up the values just stored, so the configuration is not fixed by the first
  // call.
  const auto configured = GoogleServiceInfo::current();
  EXPECT_EQ(configured.apiKey, "k");
  // The app id nothing reads is not asked for.
  EXPECT_TRUE(configured.isConfigured());
  // The key and the project id are enough for the general check, but not for storage, whose bucket
  // has not been set.
  EXPECT_FALSE(configured.isStorageConfigured());
}

TEST(ImageAssets, EveryCatalogueImageRendersAndAMissingOneDrawsNothing) {
  for (const auto& asset : VornaAsset::images()) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent makes a single pixel with any alpha proof that the asset has
    // drawn something.
    image.fill(Qt::transparent);
    QPainter p(&image);
    VornaImages(asset.name).draw(p, QRectF(0, 0, 24, 24), QColor(Qt::red));
    // Finishes the drawing before the pixels are read.
    p.end();
    bool painted = false;
    for (int y = 0; y < 24 && !painted; ++y)
      for (int x = 0; x < 24 && !painted; ++x) painted = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(painted) << asset.name;
  }
  for (auto name : ZelCore::IconManager::customIcons()) EXPECT_TRUE(VornaImages(name).exists()) << name;
  EXPECT_FALSE(VornaImages("no-such-image").exists());
}

// The drawing without anything kept: the artwork parsed afresh, a tinted image rendered afresh.
QImage drawnAfresh(const ImageAsset& asset, QSizeF canvas, double dpr, const QRectF& frame, const std::optional<QColor>& tint) {
  // The size is in device pixels, so a canvas of 48 by 36 at ratio 1.5 takes 72 by 54 pixels. With
  // the ratio set on the image, the painter goes on working in logical units.
  QImage out((canvas * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  QByteArray svg = QByteArray::fromStdString(asset.svg);
  // Artwork that carries no SVG text is read from the icon set's directory, which the environment
  // variable can move. If the file does not open, svg stays empty.
  if (svg.isEmpty()) {
    const QString dir = qEnvironmentVariableIsSet("VORNA_SYMBOLS_DIR") ? qEnvironmentVariable("VORNA_SYMBOLS_DIR")
                                                                       : QStringLiteral("/usr/share/bootstrap-icons/svg");
    // The length is passed along with the data, so the file name needs no terminating zero.
    QFile file(dir + "/" + QString::fromUtf8(asset.iconSetFile.data(), static_cast<qsizetype>(asset.iconSetFile.size())) + ".svg");
    if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
  }
  QSvgRenderer renderer(svg);
  QPainter painter(&out);
  // Fits the artwork into the frame without distorting it and centres it there. A square icon in a
  // frame of 40 by 20 becomes 20 by 20 with its top left corner at (10, 0).
  QSizeF size = renderer.defaultSize();
  size.scale(frame.size(), Qt::KeepAspectRatio);
  const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(), size.height());
  // Artwork that is not a template keeps its own colours even when a tint is given, and a template
  // without a tint is drawn as it is. Both go straight to the canvas.
  if (!asset.isTemplate || !tint) {
    renderer.render(&painter, target);
    return out;
  }
  // Rounded to whole device pixels and never below 1 by 1, because a painter cannot work on an
  // image without pixels. A target of 12 by 12 at ratio 2 gives 24 by 24.
  QImage image((target.size() * dpr).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())));
    // SourceIn replaces the colour but keeps the alpha already there, so soft edges survive and a
    // half transparent tint makes them fainter still. The artwork therefore has to be rendered
    // before the fill.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), *tint);
  }
  // Set only after the painting above, which counts in plain pixels. From here the image measures
  // its logical size, so it covers the target without being scaled up.
  image.setDevicePixelRatio(dpr);
  painter.drawImage(target.topLeft(), image);
  return out;
}

// Draws the same asset by its name through VornaImages, which may reuse a kept rendering. The
// canvas has to be set up just as in drawnAfresh, with the same format, ratio and transparent
// start, because the tests compare the two images for equality.
QImage drawnByTheAsset(const ImageAsset& asset, QSizeF canvas, double dpr, const QRectF& frame, const std::optional<QColor>& tint) {
  QImage out((canvas * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  VornaImages(asset.name).draw(painter, frame, tint);
  return out;
}

// What drawing keeps for the next paint looks exactly like drawing afresh: the first and the
// next draws of icons of the set, the program's own template and coloured artwork, at several
// sizes and pixel ratios, untinted and in colours of both appearances.
TEST(ImageAssets, KeptRenderingsLookExactlyLikeFreshOnes) {
  namespace DC = ZelCore::DesignColor;
  std::vector<std::optional<QColor>> tints = {std::nullopt, QColor(Qt::black), QColor(Qt::white), QColor(255, 0, 0, 128),
                                              QColor::fromHsvF(0.6, 0.5, 0.9)};
  // Adds two theme colours as they come out in each appearance, which makes 5 + 2 × 2 = 9 tints
  // for every name and place.
  for (const auto appearance : {Appearance::light, Appearance::dark}) {
    tints.push_back(Theme::resolve(DC::gray(), appearance));
    tints.push_back(Theme::resolve(DC::customAccent(), appearance));
  }
  struct Place {
    QRectF frame;
    double dpr;
  };
  // Besides the plain square these cover an offset at ratio 2, a position and size with fractions,
  // and a wide frame at ratio 1.5, where centring and rounding have the most room to differ.
  const Place places[] = {{{0, 0, 24, 24}, 1}, {{3, 2, 12, 12}, 2}, {{1.5, 0.5, 17.5, 30}, 1}, {{0, 0, 40, 20}, 1.5}};
  for (const char* name : {"zoom", "xmark", "google-icon", "planner", "bubble-stem", "dev-badge", "app-icon-image"}) {
    const ImageAsset* asset = VornaAsset::findImage(name);
    ASSERT_NE(asset, nullptr) << name;
    for (const Place& place : places) {
      for (const auto& tint : tints) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(place.frame.width()) + "x" + std::to_string(place.dpr) +
                     (tint ? " in " + tint->name(QColor::HexArgb).toStdString() : " untinted"));
        const QImage fresh = drawnAfresh(*asset, {48, 36}, place.dpr, place.frame, tint);
        const QImage first = drawnByTheAsset(*asset, {48, 36}, place.dpr, place.frame, tint);
        // Counted between the two draws: the first may still add a rendering, the second may not.
        const std::size_t kept = VornaImages::renderCache().renderings();
        const QImage next = drawnByTheAsset(*asset, {48, 36}, place.dpr, place.frame, tint);
        EXPECT_EQ(VornaImages::renderCache().renderings(), kept);  // the next draw made nothing new
        EXPECT_EQ(first, fresh);
        EXPECT_EQ(next, fresh);
      }
    }
  }
}

// Beyond its capacity the cache lets the least recently drawn renderings go, and a dropped one
// is made again alike.
TEST(ImageAssets, TheRenderingsKeptStayWithinTheCapacity) {
  const ImageAsset& asset = *VornaAsset::findImage("xmark");
  const QRectF frame(0, 0, 16, 16);
  const QImage reference = drawnAfresh(asset, {16, 16}, 1, frame, QColor(0, 0, 0));
  // Every step has a tint of its own, with i split over red and green: 300 becomes (44, 1, 7).
  // Blue is always 7, so the black drawn at the end is not among them and has to be rendered
  // again.
  for (int i = 0; i < static_cast<int>(ImageRenderCache::capacity) + 40; ++i) {
    drawnByTheAsset(asset, {16, 16}, 1, frame, QColor(i % 256, i / 256, 7));
  }
  // Exactly the capacity, whatever earlier tests left behind, since more distinct renderings than
  // that have just been drawn.
  EXPECT_EQ(VornaImages::renderCache().renderings(), ImageRenderCache::capacity);
  EXPECT_EQ(drawnByTheAsset(asset, {16, 16}, 1, frame, QColor(0, 0, 0)), reference);
}

TEST(ZelIconSquare, SizedByTheStyleAndTheTextScale) {
  const Platform::SharedTesting::TemporaryHome home;
  ZelIcon star({.imageName = "star.fill", .style = TextStyle::body});
  EXPECT_TRUE(star.drawsCustomImage());
  // The side of the square is the style's point size, 13 for body at factor 1.
  EXPECT_EQ(star.sizeHint(), QSize(13, 13));
  // Set before the next icons are made. title2 is 17 points at factor 1, so their squares measure
  // 17 × 2 = 34.
  FontManager::setFontFactor(2.0);
  ZelIcon heart({.imageName = "heart.fill", .style = TextStyle::title2});
  EXPECT_FALSE(heart.drawsCustomImage());
  EXPECT_EQ(heart.sizeHint(), QSize(34, 34));
  // A name that is not found still takes up the square its style asks for, so the layout does not
  // depend on the symbol being there.
  ZelIcon unknown({.imageName = "no.such.symbol", .style = TextStyle::title2});
  EXPECT_EQ(unknown.sizeHint(), QSize(34, 34));
}

}  // namespace
