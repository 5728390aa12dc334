/*
 * Turns a symbol name into a tinted pixmap and paints it. A name goes through the static table to
 * an SVG file, which is rendered into a square image at device resolution and recoloured. The
 * result is kept in a cache shared by all callers, so repeated paints skip the file. A name that
 * cannot be resolved or read gives a null pixmap, which draw() takes as nothing to paint.
 */
#include "platform/UI/Symbols.hpp"

#include <QDir>
#include <QSvgRenderer>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "platform/Log/Logger.hpp"

namespace Platform::UI::Symbols {

namespace {

QString folder() {
  // An empty variable counts as unset.
  if (const char* dir = std::getenv("VORNA_SYMBOLS_DIR"); dir != nullptr && *dir != '\0') {
    return QString::fromLocal8Bit(dir);
  }
  return QStringLiteral(VORNA_SYMBOLS_DEFAULT_DIR);
}

const Platform::Logger& logger() {
  static const Platform::Logger l("Symbols");
  return l;
}

}  // namespace

const std::vector<Entry>& table() {
  static const std::vector<Entry> entries = {
#define SYMBOL(name, file, scale) Entry{name, file, scale},
#include "platform/UI/SymbolTable.inc"
#undef SYMBOL
  };
  return entries;
}

std::optional<Entry> lookup(std::string_view name) {
  // A linear search: if a name were listed twice, the first entry would win.
  for (const auto& e : table()) {
    if (e.name == name) return e;
  }
  return std::nullopt;
}

QString filePath(std::string_view name) {
  const auto entry = lookup(name);
  if (!entry) return {};
  return QDir(folder()).filePath(QString::fromUtf8(entry->file.data(), static_cast<qsizetype>(entry->file.size())) +
                                 QStringLiteral(".svg"));
}

QPixmap pixmap(std::string_view name, const Style& style, double dpr) {
  // GUI thread only, like all painting.
  using Key = std::tuple<std::string, int, QRgb, int>;
  static std::map<Key, QPixmap> cache;
  static std::set<std::string, std::less<>> reported;
  const auto entry = lookup(name);
  if (!entry) {
    // insert() reports true the first time only, so a symbol repainted many times logs one error.
    // Both failures below share the set.
    if (reported.insert(std::string(name)).second) {
      logger().error("No image for the symbol {}", Platform::pub(std::string(name)));
    }
    return {};
  }
  // A size of 13 at a ratio of 1.5 is 19.5, rounded to 20 pixels; the floor of 1 keeps a tiny size
  // from asking for an empty image.
  const int px = std::max(1, static_cast<int>(std::lround(style.size * dpr)));
  // The ratio is part of the key because size 26 at 1 and size 13 at 2 are both 26 pixels wide but
  // carry different device pixel ratios.
  const Key key{std::string(name), px, style.color.rgba(), static_cast<int>(std::lround(dpr * 100))};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QSvgRenderer renderer(filePath(name));
  if (!renderer.isValid()) {
    if (reported.insert(std::string(name)).second) {
      logger().error("The image of the symbol {} cannot be read", Platform::pub(std::string(name)));
    }
    return {};
  }
  QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(16, 16) : QSizeF(renderer.defaultSize());
    // With 26 pixels and a scale of 0.5, a 24 by 12 drawing is fitted to 13 by 6.5 and centred.
    const double side = px * entry->scale;
    const QSizeF fitted = natural.scaled(side, side, Qt::KeepAspectRatio);
    const QRectF target((px - fitted.width()) / 2, (px - fitted.height()) / 2, fitted.width(), fitted.height());
    renderer.render(&p, target);
    // The set's shapes are a mask; the colour comes from the style.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), style.color);
  }
  QPixmap out = QPixmap::fromImage(image);
  out.setDevicePixelRatio(dpr);
  // Every shade of a gliding colour adds an entry, so the cache is emptied once it holds more than
  // 512. Pixmaps share their data, so copies already handed out stay valid.
  if (cache.size() > 512) cache.clear();
  cache.emplace(key, out);
  return out;
}

bool mirrorsInRightToLeft(std::string_view name) { return name == "chevron.backward" || name == "chevron.forward"; }

void draw(QPainter& painter, std::string_view name, const QRectF& frame, const Style& style) {
  const double dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const double side = std::min({frame.width(), frame.height(), style.size});
  Style s = style;
  s.size = side;
  const QPixmap image = pixmap(name, s, dpr);
  if (image.isNull()) return;  // an unknown name leaves its square empty
  const QRectF target(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
  if (painter.layoutDirection() == Qt::RightToLeft && mirrorsInRightToLeft(name)) {
    painter.save();
    // Together these map x to 2c - x, with c the target's centre: for a target from 10 to 30, x =
    // 10 lands on 30, so the square stays in place and only its content flips.
    painter.translate(target.center().x() * 2, 0);
    painter.scale(-1, 1);
    painter.drawPixmap(target, image, QRectF(image.rect()));
    painter.restore();
    return;
  }
  painter.drawPixmap(target, image, QRectF(image.rect()));
}

}  // namespace Platform::UI::Symbols
