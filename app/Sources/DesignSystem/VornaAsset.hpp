#pragma once

// The application's image and colour assets by name. Icons that the open icon set holds are drawn
// from it; the program's own artwork (application icons, the planner and brand marks, badges) is
// SVG made for it and compiled in. Template images take the colour they are drawn in; the others
// keep their own colours. A name the catalogue lacks logs once and draws nothing.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorna {

class ImageRenderCache;

struct ImageAsset {
  std::string_view name;
  std::string_view iconSetFile;  // a file of the open icon set, or empty
  std::string svg;               // the program's own artwork, or empty
  bool isTemplate = true;
};

namespace VornaAsset {
inline constexpr std::string_view accentColor = "AccentColor";
// Every image asset with artwork, in catalogue order.
const std::vector<ImageAsset>& images();
const ImageAsset* findImage(std::string_view name);
}  // namespace VornaAsset

class VornaImages {
 public:
  explicit VornaImages(std::string_view name) : name_(name) {}
  const std::string& name() const { return name_; }
  bool exists() const { return VornaAsset::findImage(name_) != nullptr; }
  // The image fitted into `frame` keeping its proportions, centred; a template image tinted.
  void draw(QPainter& painter, const QRectF& frame, const std::optional<QColor>& tint = std::nullopt) const;
  // What the drawing of every image keeps for the next paint.
  static ImageRenderCache& renderCache();

 private:
  std::string name_;
};

}  // namespace Vorna
