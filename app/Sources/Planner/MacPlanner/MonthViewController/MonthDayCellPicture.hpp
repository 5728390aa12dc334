#pragma once

// What a month day cell paints, complete: its size and look, the resolved colours, and every text
// and frame its layout placed. It reads nothing else, so a batch of them renders on the pool while
// the GUI thread waits, to the same pixels a render on the GUI thread gives.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellEventViewModel.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellMetrics.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthShapedText.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthShapedTitles.hpp"
#include "core/Sources/DesignSystem/Appearance.hpp"

namespace Vorna {

struct MonthDayCellFonts;

struct MonthDayCellPicture {
  // The design colours a cell uses, resolved for one appearance on the GUI thread.
  struct Palette {
    QColor background;  // the secondary background, before the cell's opacity
    QColor label;
    QColor secondaryLabel;
    QColor gray;
    QColor lightGray;
    QColor border;
    QColor pill;
    QColor white;
    static Palette of(ZelCore::Appearance appearance);
  };

  QSize size;
  ZelCore::Appearance appearance = ZelCore::Appearance::light;
  double devicePixelRatio = 1;
  Palette palette;
  bool configured = false;  // a cell not configured paints its background alone
  bool isWeekend = false;
  bool isInDisplayedMonth = true;
  QString dayLabelText;
  QRectF dayLabelFrame;
  QString todayText;
  QRectF pillFrame;
  std::vector<MonthCellEventViewModel> lines;
  std::vector<QString> timeTexts;  // one for each line
  std::array<QRectF, MonthDayCellMetrics::maximumRows> rowFrames{};
  bool showsOverflow = false;
  QString overflowText;
  QRectF footerFrame;
  std::shared_ptr<const MonthShapedTitles> titles;  // laid out ahead, when any

  // Renders each picture into the image at its index, at the picture's device pixel ratio, on a
  // pool and the calling thread (the GUI thread) at once; returns when all are done. An image
  // whose pixels fit is painted over, any other replaced. The texts at the index are those the
  // picture's cell drew last: the render draws those that match again without shaping them, and
  // leaves there the ones it drew.
  static void renderAll(std::span<const MonthDayCellPicture> pictures, std::span<QImage> images,
                        std::span<std::vector<MonthShapedText>> texts);

 private:
  void prepare(QImage& image) const;
  void paintInto(QImage& image, const MonthDayCellFonts& fonts, std::vector<MonthShapedText>& texts) const;
};

}  // namespace Vorna
