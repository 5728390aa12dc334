#pragma once

// A font factory by family design, size in points (fractional sizes kept), weight, italic and
// tracking, for the design system's text styles.

#include <QFont>
#include <QString>

namespace Platform::UI::Fonts {

enum class Design { standard, rounded, serif, monospaced };

// The family installed for a design ("Inter", "Quicksand", a serif, "JetBrains Mono"): looked up
// once, and again after the application's font database changes.
QString family(Design design);

// points: the design's size in points at 72 per inch; converted through the screen's logical DPI,
// since setPixelSize takes only whole numbers and sizes such as 19.5 are not.
QFont make(double points, QFont::Weight weight = QFont::Normal, Design design = Design::standard, bool italic = false,
           double tracking = 0);

}  // namespace Platform::UI::Fonts
