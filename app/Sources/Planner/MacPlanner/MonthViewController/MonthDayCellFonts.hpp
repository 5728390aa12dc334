#pragma once

// The month day cell's fonts. The grid keeps its point sizes whatever the font factor (its row
// pitch is fixed), so they are made once, on the GUI thread (their sizes go through the screen's
// DPI), and every render copies them.

#include <QFont>

namespace Vorna {

struct MonthDayCellFonts {
  // A font's ascent and descent, which place every line's baseline. Measured once: asking a font
  // takes a lock all threads share.
  struct Extent {
    double ascent = 0;
    double descent = 0;
  };

  QFont day;
  QFont today;
  QFont row;
  QFont struckRow;  // a declined event's title
  QFont footer;
  Extent dayExtent;
  Extent todayExtent;
  Extent rowExtent;  // a struck row's too
  Extent footerExtent;

  // Made on first use, which must be on the GUI thread.
  static const MonthDayCellFonts& shared();
  // Copies that share no font data with these: a font loads its glyph engines lazily into its
  // shared data, and threads rendering at once must not trade them back and forth.
  MonthDayCellFonts unshared() const;
  // A pool thread's own copies, made and loaded the first time the thread asks, after the shared
  // fonts were made: loading them costs more than several renders.
  static const MonthDayCellFonts& onThisThread();
};

}  // namespace Vorna
