#pragma once

// Symbol images by the views' symbol names, through one name table onto the installed icon set
// (filled names onto its filled variants). An unknown name leaves its square empty and is
// logged once. The icon folder is VORNA_SYMBOLS_DIR when set, else the installed set's.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::UI::Symbols {

struct Style {
  double size = 13;                     // points: the square the symbol is fitted into
  QFont::Weight weight = QFont::Normal;  // the icon set has one weight; kept for the text styles
  QColor color = Qt::black;
};

struct Entry {
  std::string_view name;
  std::string_view file;
  double scale;
};
// The whole table (tests check that every file exists).
const std::vector<Entry>& table();
std::optional<Entry> lookup(std::string_view name);
// The SVG file of a name, or an empty string for an unknown one.
QString filePath(std::string_view name);

// Whether the symbol points along the reading direction ("chevron.backward", "chevron.forward"),
// so that a right-to-left layout draws it mirrored.
bool mirrorsInRightToLeft(std::string_view name);

// Draws the symbol fitted and centred in `frame`, tinted with the style's colour; mirrored when
// the painter's layout direction is right to left and the symbol is a directional one.
void draw(QPainter& painter, std::string_view name, const QRectF& frame, const Style& style);
// The tinted symbol at `dpr` (cached); null for an unknown name.
QPixmap pixmap(std::string_view name, const Style& style, double dpr = 1);

}  // namespace Platform::UI::Symbols
