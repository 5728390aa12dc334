#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellPicture.hpp"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRawFont>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellFonts.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "platform/Concurrency/RunShared.hpp"

namespace Vorna {

namespace M = MonthDayCellMetrics;

namespace {

// Below this many pictures a batch renders on the calling thread alone: handing work to the pool
// costs more than one render.
constexpr std::size_t sharedFrom = 2;
// The most pool threads that render with the GUI thread: beyond three, the lock Qt takes for
// every text measured or drawn holds them up more than they add.
constexpr int maximumHelpers = 3;

// The pool renders share with the GUI thread. Its threads are its own and never expire: each
// keeps the fonts it loaded (Qt keeps font data per thread) instead of loading them again after
// a pause. It belongs to the application, which ends its threads while Qt is still there to take
// their font caches back. None without an application, nor on a single core.
QThreadPool* renderPool() {
  static QPointer<QThreadPool> pool;
  if (pool.isNull() && QCoreApplication::instance() != nullptr) {
    const int cores = std::max(QThread::idealThreadCount(), 1);
    if (cores < 2) return nullptr;
    pool = new QThreadPool(QCoreApplication::instance());  // owned by the application
    pool->setObjectName(QStringLiteral("MonthDayCellRender"));
    pool->setMaxThreadCount(std::min(cores - 1, maximumHelpers));
    pool->setExpiryTimeout(-1);
  }
  return pool.data();
}

using Face = MonthShapedText::Face;

// A font as one render measures and draws it: its metrics, its extent, and its glyphs on the
// render's thread.
struct Measure {
  const QFont& font;
  QFontMetricsF metrics;
  MonthDayCellFonts::Extent extent;
  QRawFont glyphs;
  Measure(const QFont& f, MonthDayCellFonts::Extent e) : font(f), metrics(f), extent(e), glyphs(QRawFont::fromFont(f)) {}
};

// The fonts of one render and their measures, on one thread, and the cell's texts shaped: those
// of its last render are taken again when they match, the others shaped now.
struct Ink {
  Ink(const MonthDayCellFonts& f, std::vector<MonthShapedText> kept, const MonthShapedTitles* laidOut)
      : fonts(f),
        titles(laidOut),
        faces{Measure(f.day, f.dayExtent), Measure(f.today, f.todayExtent), Measure(f.row, f.rowExtent),
              Measure(f.struckRow, f.rowExtent), Measure(f.footer, f.footerExtent)},
        lastTexts(std::move(kept)) {
    texts.reserve(lastTexts.size() + 2 * M::maximumRows + 3);
  }
  const MonthDayCellFonts& fonts;
  const MonthShapedTitles* titles;  // laid out in the row font ahead of the render, when any
  std::array<Measure, 5> faces;  // in the order of Face
  std::vector<MonthShapedText> lastTexts;
  std::vector<MonthShapedText> texts;  // those this render drew

  const Measure& of(Face face) const { return faces[static_cast<std::size_t>(face)]; }

  const MonthShapedText& shaped(const QString& text, Face face, double room) {
    const auto last = std::find_if(lastTexts.begin(), lastTexts.end(),
                                   [&](const MonthShapedText& s) { return s.shapes(text, face, room); });
    if (last != lastTexts.end()) {
      texts.push_back(std::move(*last));
      lastTexts.erase(last);
    } else {
      const Measure& m = of(face);
      const MonthShapedText::Whole* whole = face == Face::row && titles != nullptr ? titles->find(text) : nullptr;
      texts.push_back(MonthShapedText::shape(text, face, room, m.font, m.metrics, m.glyphs, whole));
    }
    return texts.back();
  }
};

// One line of text centred on the rect's middle, at its left, right or centre, elided to the
// room: drawn at its baseline from the glyphs it was shaped into. Gives the advance drawn.
double drawLine(QPainter& p, const QRectF& r, Qt::Alignment horizontal, const QString& text, Face face, double room,
                Ink& ink) {
  if (text.isEmpty()) return 0;
  const MonthShapedText& s = ink.shaped(text, face, room);
  if (s.shown.isEmpty()) return 0;
  double x = r.left();
  if (horizontal & Qt::AlignRight) {
    x = r.right() - s.advance;
  } else if (horizontal & Qt::AlignHCenter) {
    x = r.center().x() - s.advance / 2;
  }
  const Measure& m = ink.of(face);
  const double baseline = r.center().y() - (m.extent.ascent + m.extent.descent) / 2 + m.extent.ascent;
  s.draw(p, QPointF(x, baseline), m.glyphs);
  return s.advance;
}

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

enum class Outline { none, ticked, dotted };

bool answeredAway(const MonthCellEventViewModel& line) {
  return line.selfResponseStatus == ZelCore::ResponseStatus::declined ||
         line.selfResponseStatus == ZelCore::ResponseStatus::needsAction;
}

bool declined(const MonthCellEventViewModel& line) {
  return line.selfResponseStatus == ZelCore::ResponseStatus::declined;
}

QPainterPath roundedPath(const QRectF& r, double radius, bool roundLeft, bool roundRight) {
  QPainterPath path;
  const double left = roundLeft ? radius : 0;
  const double right = roundRight ? radius : 0;
  path.moveTo(r.left() + left, r.top());
  path.lineTo(r.right() - right, r.top());
  if (right > 0) path.arcTo(r.right() - 2 * right, r.top(), 2 * right, 2 * right, 90, -90);
  path.lineTo(r.right(), r.bottom() - right);
  if (right > 0) path.arcTo(r.right() - 2 * right, r.bottom() - 2 * right, 2 * right, 2 * right, 0, -90);
  path.lineTo(r.left() + left, r.bottom());
  if (left > 0) path.arcTo(r.left(), r.bottom() - 2 * left, 2 * left, 2 * left, 270, -90);
  path.lineTo(r.left(), r.top() + left);
  if (left > 0) path.arcTo(r.left(), r.top(), 2 * left, 2 * left, 180, -90);
  path.closeSubpath();
  return path;
}

void strokeOutline(QPainter& p, const QRectF& row, Outline outline, const QColor& color, bool selected, bool segment,
                   bool connectsLeft, bool connectsRight, double radius) {
  if (outline == Outline::none) return;
  const QRectF r = row.adjusted(0.5, 0.5, -0.5, -0.5);
  if (r.isEmpty()) return;
  QPen pen(withOpacity(color, selected ? 1.0 : M::outlineOpacity), 1);
  pen.setDashPattern(outline == Outline::ticked ? QVector<qreal>{4, 2} : QVector<qreal>{1, 2});
  pen.setCapStyle(segment && (!connectsLeft || !connectsRight) ? Qt::RoundCap : Qt::FlatCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  if (segment) {
    // Open where the bar runs on, so the pieces of neighbouring cells join into one outline.
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    if (!connectsLeft) p.drawLine(r.topLeft(), r.bottomLeft());
    if (!connectsRight) p.drawLine(r.topRight(), r.bottomRight());
  } else if (radius > 0) {
    p.drawRoundedRect(r, radius, radius);
  } else {
    p.drawRect(r);
  }
}

void drawRow(QPainter& p, Ink& ink, const MonthDayCellPicture::Palette& palette, const QRectF& row,
             const MonthCellEventViewModel& line, const QString& time, ZelCore::Appearance appearance) {
  const ZelCore::Color base = ZelCore::Color::fromPlatformHex(line.colorHex);
  const QColor c = Theme::qColor(base);
  const QColor shade = WeekViewStyle::textShade(base, appearance);
  const QColor& gray = palette.gray;
  const bool away = answeredAway(line);
  const bool strike = declined(line);
  const Face titleFace = strike ? Face::struckRow : Face::row;
  p.save();
  if (line.isAllDay) {
    const bool ticked = away;
    const double fill = line.isReferenceOverlay ? M::overlayBarOpacity
                        : line.isSelected       ? 1.0
                        : ticked                ? M::awaitingBarOpacity
                                                : M::barOpacity;
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c, fill));
    p.drawPath(roundedPath(row, M::cornerRadius, !line.allDayConnectsLeft, !line.allDayConnectsRight));
    if (line.allDayShowsTitle && !line.title.empty()) {
      const QColor titleColor = line.isReferenceOverlay ? gray : line.isSelected ? palette.white : shade;
      p.setFont(strike ? ink.fonts.struckRow : ink.fonts.row);
      p.setPen(titleColor);
      const QRectF text(row.left() + M::plainTextX, row.top() + M::textInsetY,
                        std::max(row.width() - M::plainTextX - M::textTrailingInset, 0.0), row.height() - 2 * M::textInsetY);
      drawLine(p, text, Qt::AlignLeft, QString::fromStdString(line.title), titleFace, text.width(), ink);
    }
    const Outline outline = ticked ? Outline::ticked : line.isReferenceOverlay ? Outline::dotted : Outline::none;
    strokeOutline(p, row, outline, c, line.isSelected, true, line.allDayConnectsLeft, line.allDayConnectsRight, 0);
  } else {
    if (away && !line.isSelected) p.setOpacity(M::answeredAwayOpacity);
    const double radius = line.isSelected ? M::cornerRadius : 0;
    if (line.isReferenceOverlay || line.isSelected) {
      p.setPen(Qt::NoPen);
      p.setBrush(line.isReferenceOverlay ? withOpacity(c, M::overlayTimedOpacity) : c);
      p.drawRoundedRect(row, radius, radius);
    }
    if (!line.isSelected) {
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      const QRectF stripe(row.left() + M::stripeX, row.top() + (row.height() - M::stripeHeight) / 2, M::stripeWidth,
                          M::stripeHeight);
      p.drawRoundedRect(stripe, M::stripeRadius, M::stripeRadius);
    }
    const QRectF text(row.left() + M::stripedTextX, row.top() + M::textInsetY,
                      std::max(row.width() - M::stripedTextX - M::textTrailingInset, 0.0), row.height() - 2 * M::textInsetY);
    double x = text.left();
    p.setFont(ink.fonts.row);
    if (!time.isEmpty()) {
      const QString timePart = time + "  ";
      p.setPen(gray);
      x += drawLine(p, QRectF(x, text.top(), text.width(), text.height()), Qt::AlignLeft, timePart, Face::row,
                    MonthShapedText::unbounded, ink);
    }
    const double room = std::max(text.right() - x, 0.0);
    p.setFont(strike ? ink.fonts.struckRow : ink.fonts.row);
    p.setPen(line.isReferenceOverlay ? gray : line.isSelected ? palette.white : shade);
    drawLine(p, QRectF(x, text.top(), room, text.height()), Qt::AlignLeft, QString::fromStdString(line.title), titleFace,
             room, ink);
    p.setOpacity(1);
    strokeOutline(p, row, line.isReferenceOverlay ? Outline::dotted : Outline::none, c, line.isSelected, false, false,
                  false, radius);
  }
  p.restore();
}

}  // namespace

MonthDayCellPicture::Palette MonthDayCellPicture::Palette::of(ZelCore::Appearance appearance) {
  return {.background = DesignNSColor::secondaryBackground(appearance),
          .label = DesignNSColor::label(appearance),
          .secondaryLabel = DesignNSColor::secondaryLabel(appearance),
          .gray = DesignNSColor::gray(appearance),
          .lightGray = DesignNSColor::lightGray(appearance),
          .border = DesignNSColor::border(appearance),
          // The pill's red: the palette's red through its hex text, as every red of the program is made.
          .pill = Theme::qColor(ZelCore::Color::fromPlatformHex(ZelCore::currentColorManager().red)),
          .white = Theme::white()};
}

void MonthDayCellPicture::prepare(QImage& image) const {
  const double ratio = devicePixelRatio;
  const QSize pixels =
      QSize(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))).expandedTo(QSize(1, 1));
  // The pixels of the cell's last image are used again when they fit: a pass that changes every
  // cell would otherwise free and take as many buffers, and fresh memory faults in page by page
  // as the renders first write it, which threads rendering at once pay for together.
  if (image.size() != pixels || image.format() != QImage::Format_ARGB32_Premultiplied || !image.isDetached()) {
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  }
  image.setDevicePixelRatio(ratio);
}

void MonthDayCellPicture::renderAll(std::span<const MonthDayCellPicture> pictures, std::span<QImage> images,
                                    std::span<std::vector<MonthShapedText>> texts) {
  const std::size_t count = std::min({pictures.size(), images.size(), texts.size()});
  // Images are made here: a new image takes its resolution from the screen, which only the GUI
  // thread reads.
  for (std::size_t i = 0; i < count; ++i) pictures[i].prepare(images[i]);
  const MonthDayCellFonts& fonts = MonthDayCellFonts::shared();
  QThreadPool* pool = count >= sharedFrom ? renderPool() : nullptr;
  if (pool == nullptr) {
    for (std::size_t i = 0; i < count; ++i) pictures[i].paintInto(images[i], fonts, texts[i]);
    return;
  }
  // The calling thread renders with the shared fonts, each pool thread with its own.
  const auto caller = std::this_thread::get_id();
  Platform::runShared(
      count,
      [&](std::size_t i) {
        pictures[i].paintInto(images[i], std::this_thread::get_id() == caller ? fonts : MonthDayCellFonts::onThisThread(), texts[i]);
      },
      [pool](std::function<void()> job) { pool->start(std::move(job)); });
}

void MonthDayCellPicture::paintInto(QImage& image, const MonthDayCellFonts& fonts,
                                    std::vector<MonthShapedText>& texts) const {
  image.fill(Qt::transparent);
  QPainter p(&image);
  Ink ink(fonts, std::exchange(texts, {}), titles.get());
  p.setRenderHint(QPainter::Antialiasing);
  const double W = size.width();
  const double H = size.height();
  const double opacity = isWeekend ? 1.0 : isInDisplayedMonth ? M::displayedMonthBackgroundOpacity : M::otherMonthBackgroundOpacity;
  // The image is clear, so blending the translucent background over it gives the colour itself:
  // writing it outright gives the same pixels without the blend, which cost as much as the rest
  // of a render.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(QRect(QPoint(), size), withOpacity(palette.background, opacity));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!configured) {
    texts.clear();
    return;
  }

  p.setFont(fonts.day);
  p.setPen(isInDisplayedMonth ? palette.label : palette.secondaryLabel);
  if (!dayLabelFrame.isEmpty()) drawLine(p, dayLabelFrame, Qt::AlignRight, dayLabelText, Face::day, MonthShapedText::unbounded, ink);
  if (!pillFrame.isEmpty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(palette.pill);
    p.drawEllipse(pillFrame);
    p.setFont(fonts.today);
    p.setPen(palette.white);
    drawLine(p, pillFrame, Qt::AlignHCenter, todayText, Face::today, MonthShapedText::unbounded, ink);
  }
  for (std::size_t i = 0; i < lines.size() && i < rowFrames.size() && i < timeTexts.size(); ++i) {
    drawRow(p, ink, palette, rowFrames[i], lines[i], timeTexts[i], appearance);
  }
  if (showsOverflow) {
    p.setFont(fonts.footer);
    p.setPen(palette.lightGray);
    drawLine(p, footerFrame, Qt::AlignLeft, overflowText, Face::footer, footerFrame.width(), ink);
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRectF(W - M::dividerWidth, 0, M::dividerWidth, H), palette.border);
  p.fillRect(QRectF(0, H - M::dividerWidth, W, M::dividerWidth), palette.border);
  texts = std::move(ink.texts);
}

}  // namespace Vorna
