/*
 * Lays out, measures and draws the project header: a card with the notes, an optional tag line and
 * an optional title for the first group. frames computes the geometry from the model, the width
 * and the group title, and measuring, painting and hit testing all use it, so they agree as long
 * as they get the same inputs. measuredHeight is static and can be asked before a view exists.
 * configure stores the model and title that painting and clicks read later. A click on the card of
 * an ordinary project writes its id to the shared selection.
 */
#include "app/Sources/Projects/AppKitProject/ProjectHeaderView.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <map>
#include <tuple>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Projects/AppKitProject/SectionHeaderView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {

QFont noteFont() { return customFont(TextStyle::callout); }
QFont tagFont() { return customFont(TextStyle::callout, ZelCore::FontWeight::medium); }
QFont groupFont() { return customFont(TextStyle::headline); }
QString placeholder() { return QString::fromStdString(LocalizedStringKey("Description...").localizedText().value_or("Description...")); }

// Orders entries by what the height depends on, plus the project id. Title and color are not
// compared because they do not change the height; a new model field that does must be added to the
// comparison, or stale heights are returned.
struct CacheKey {
  ProjectHeaderModel model;
  std::optional<std::string> group;
  double width;
  double scale;
  bool operator<(const CacheKey& o) const {
    return std::tie(model.project.id, model.project.notes, model.tagsString, group, width, scale) <
           std::tie(o.model.project.id, o.model.project.notes, o.model.tagsString, o.group, o.width, o.scale);
  }
};

}  // namespace

ProjectHeaderView::ProjectHeaderView() : model_{ZelCore::Project::makeBaseProject("inbox"), std::nullopt} {}

ProjectHeaderView::Frames ProjectHeaderView::frames(const ProjectHeaderModel& model, double width,
                                                    const std::optional<std::string>& groupTitle) {
  Frames f;
  // Both widths stay at 1 or more, so a view that is still very narrow does not wrap text in a
  // negative rectangle.
  const double cardWidth = std::max(width - 2 * (horizontalPadding + cardInset), 1.0);
  const double textWidth = std::max(cardWidth - 2 * cardPadding, 1.0);
  const QFontMetricsF notes(noteFont());
  // Empty notes take the height of one line, which is where the placeholder goes.
  double textHeight = notes.height();
  if (!model.project.notes.empty()) {
    // The height of 1e6 is in effect no limit, so the bounds cover all the wrapped text; the cut
    // to noteLines comes next.
    const QRectF bounds = notes.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap,
                                             QString::fromStdString(model.project.notes));
    // The 0.01 absorbs rounding in the measured height. With a line spacing of 20 and bounds of
    // 40.1, 2.005 - 0.01 rounds up to 2 lines, where 2.005 alone would give 3.
    const int lines = std::clamp(static_cast<int>(std::ceil(bounds.height() / notes.lineSpacing() - 0.01)), 1, noteLines);
    textHeight = lines * notes.lineSpacing();
  }
  f.card = QRectF(horizontalPadding + cardInset, 0, cardWidth, textHeight + 2 * cardPadding);
  f.text = f.card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
  double y = f.card.bottom();
  if (model.tagsString && !model.tagsString->empty()) {
    y += stackSpacing;
    f.tags = QRectF(horizontalPadding + cardInset, y, cardWidth, QFontMetricsF(tagFont()).height() + 2 * tagPadding);
    y = f.tags.bottom();
  }
  y += bottomPadding;
  // The group title spans the full width, unlike the card and tags, and gets its side padding when
  // painted.
  if (groupTitle) f.group = QRectF(0, y, width, SectionHeaderView::preferredHeight());
  return f;
}

double ProjectHeaderView::measuredHeight(const ProjectHeaderModel& model, double width,
                                         const std::optional<std::string>& groupTitle) {
  static std::map<CacheKey, double> cache;
  // The font factor is part of the key, so a new text scale measures again and does not find the
  // old height.
  const CacheKey key{model, groupTitle, width, Platform::Shared(ZelCore::fontFactor).value()};
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  const auto f = frames(model, width, groupTitle);
  // Both branches give the bottom of the content. The group's frame already lies below
  // bottomPadding; without a group, the card, the tags with their gap and the padding are added up
  // here. Rounding up keeps a fractional height such as 80.2 from being cut off, giving 81.
  const double height = std::max(1.0, std::ceil(groupTitle ? f.group.bottom() : f.card.bottom() +
                                                    (f.tags.isNull() ? 0 : stackSpacing + f.tags.height()) + bottomPadding));
  // Each new width or edit of the notes adds an entry, so the cache is emptied whole once it holds
  // more than 512; the cost is measuring again.
  if (cache.size() > 512) cache.clear();
  cache.emplace(key, height);
  return height;
}

void ProjectHeaderView::configure(const ProjectHeaderModel& model, std::optional<std::string> groupTitle) {
  model_ = model;
  group_ = std::move(groupTitle);
  // The cursor depends on the project, so a reused view has to set it in both cases.
  setCursor(cardIsButton() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  UI::Accessibility::set(*this, {.label = QString::fromStdString(model_.project.title), .description = shownDescription()});
  update();
}

QString ProjectHeaderView::shownDescription() const {
  return showsPlaceholder() ? placeholder() : QString::fromStdString(model_.project.notes);
}

// The inbox, completed and deleted pages are fixed pages, so their card shows an arrow cursor and
// does not take clicks.
bool ProjectHeaderView::cardIsButton() const {
  const auto& id = model_.project.id;
  return id != "inbox" && id != "completed" && id != "deleted";
}

void ProjectHeaderView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto f = frames(model_, width(), group_);
  const auto radii = UI::Shapes::CornerRadii::all(cornerRadius);
  const QColor card = Theme::resolve(DC::secondaryBackground(), this);
  painter.fillPath(UI::Shapes::roundedRect(f.card, radii), card);
  painter.setFont(noteFont());
  painter.setPen(Theme::resolve(showsPlaceholder() ? DC::lightGray() : DC::gray(), this));
  QString text = shownDescription();
  // The placeholder is one line and is elided. Notes wrap and are clipped, since text longer than
  // noteLines would otherwise run out of the card.
  if (showsPlaceholder()) {
    text = QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, f.text.width());
    painter.drawText(f.text, Qt::AlignLeading | Qt::AlignTop, text);
  } else {
    painter.save();
    painter.setClipRect(f.text);
    painter.drawText(f.text, Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.restore();
  }
  if (showsTags()) {
    painter.fillPath(UI::Shapes::roundedRect(f.tags, radii), card);
    const QColor tint = Theme::qColor(ZelCore::Color::fromHex(model_.project.color));
    const QRectF inner = f.tags.adjusted(tagPadding, tagPadding, -tagPadding, -tagPadding);
    // The symbol is a square as high as the padded line, and the label starts one default spacing
    // after it.
    const double side = inner.height();
    UI::Symbols::draw(painter, "tag", QRectF(inner.left(), inner.top(), side, side), {.size = side, .color = tint});
    painter.setFont(tagFont());
    painter.setPen(tint);
    const QRectF label = inner.adjusted(side + ZelCore::SpacingManager::defaultSpacing, 0, 0, 0);
    painter.drawText(label, Qt::AlignLeading | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(QString::fromStdString(*model_.tagsString), Qt::ElideRight, label.width()));
  }
  if (group_) {
    painter.setFont(groupFont());
    painter.setPen(Theme::resolve(DC::neutral(), this));
    const double inset = horizontalPadding;
    painter.drawText(f.group.adjusted(inset, 0, -inset, 0), Qt::AlignLeading | Qt::AlignVCenter, QString::fromStdString(*group_));
  }
}

void ProjectHeaderView::mousePressEvent(QMouseEvent* event) {
  // Accepting the press makes Qt send the matching release to this view; an ignored press would go
  // on to the parent, and the release with it.
  if (event->button() == Qt::LeftButton && cardIsButton() && frames(model_, width(), group_).card.contains(event->position())) {
    event->accept();
    return;
  }
  ReusableView::mousePressEvent(event);
}

void ProjectHeaderView::mouseReleaseEvent(QMouseEvent* event) {
  // The release has to be inside the card too, so moving off the card before letting go cancels
  // the click.
  if (event->button() == Qt::LeftButton && cardIsButton() && frames(model_, width(), group_).card.contains(event->position())) {
    Platform::Shared(SharedKeys::selectedProject).set(model_.project.id);
    event->accept();
    return;
  }
  ReusableView::mouseReleaseEvent(event);
}

}  // namespace Vorna
