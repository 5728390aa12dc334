/*
 * Shows up to two cards in a vertical scroll view. The constructor sets up the scroll view once,
 * and rebuild then makes a whole new content widget from the props and hands it over; setProps
 * repeats that only when the summary, the memory or the width has changed. showsSummary and
 * profileLines decide which cards exist, and the titles are collected in the same pass, so they
 * match the cards on screen.
 */
#include "app/Sources/Intelligence/MemoriesTabView.hpp"

#include <QPainter>
#include <QPainterPath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/Text.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
constexpr double headerTop = 10;
constexpr double bodyBottom = 12;
constexpr double lineSpacing = 6;
constexpr double bulletSize = 6;

// Makes color and tint public, so that rebuild and the cards' paint callback can call them on the
// content widget from outside the class.
class MemoriesContent final : public ControlWidget {
 public:
  using ControlWidget::ControlWidget;
  using ControlWidget::color;
  using ControlWidget::tint;
};
}  // namespace

std::vector<std::string> MemoriesTabView::profileLines(const std::string& memory) {
  std::vector<std::string> lines;
  // Trimming first means blank lines at either end never reach the loop. For example, "\nlikes
  // tea\n \n  runs\n" gives "likes tea" and "  runs": the middle line is blank and dropped, while
  // the indent of the last one stays.
  const auto trimmed = Platform::Text::trimmingWhitespaceAndNewlinesView(memory);
  std::string piece;
  // Whole characters: a carriage return with its line feed is one character, not a line feed.
  for (const auto& character : Platform::Text::graphemes(trimmed)) {
    if (character == "\n") {
      // The trimmed copy serves only the blank test; the piece is stored with its own spaces.
      if (!Platform::Text::trimmingWhitespace(piece).empty()) lines.push_back(piece);
      piece.clear();
    } else {
      piece += character;
    }
  }
  // The trimmed text does not end in a line feed, so its last line, or its only one, is still in
  // piece when the loop ends. For empty memory piece is empty and nothing is added.
  if (!Platform::Text::trimmingWhitespace(piece).empty()) lines.push_back(piece);
  return lines;
}

// A summary of nothing but whitespace counts as none. The test trims only for itself; rebuild
// shows the summary as written.
bool MemoriesTabView::showsSummary(const std::optional<std::string>& summary) {
  return summary && !Platform::Text::trimmingWhitespaceAndNewlinesView(*summary).empty();
}

MemoriesTabView::MemoriesTabView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             control(scroll_, UI::ScrollOptions{.axis = UI::Axis::vertical,
                                                                .showsIndicators = true,
                                                                .indicator = ZelScrollBar::look()})
                                 .maxSize(UI::infinity, UI::infinity)));
  rebuild();
}

void MemoriesTabView::setProps(Props props, const UI::Transaction&) {
  // Compared before the move, which hands the new values over to props_. The width counts as a
  // change because the wrap widths of the texts are computed from it.
  const bool same = props.summary == props_.summary && props.staticUserMemory == props_.staticUserMemory &&
                    props.width == props_.width;
  props_ = std::move(props);
  if (!same) rebuild();
}

void MemoriesTabView::rebuild() {
  using namespace UI::Build;
  titles_.clear();
  auto content = std::make_unique<MemoriesContent>();
  // Taken before the unique_ptr is given away at the end, since the box, the tints and the paint
  // callback all need the widget. The callback is used by the box inside this same widget, so the
  // pointer stays valid for it.
  auto* owner = content.get();
  // Two pairs of side insets come off: the content's padding here and each card's own padding in
  // the next line. At a width of 456 the body text wraps at 456 less four medium insets, so a
  // change to either padding must be matched here.
  const double inner = props_.width - 2 * ZelCore::SpacingManager::medium;
  const double bodyWidth = inner - 2 * ZelCore::SpacingManager::medium;
  // Wraps a body in the common heading and background. Each call also appends its title, so the
  // order of calls is the order cardTitles reports. The leaf pointers are filled while the nodes
  // are being built, so tinting has to come afterwards.
  const auto card = [&](const std::string& title, const std::string& icon, Node body) {
    titles_.push_back(title);
    UI::TextLeaf* heading = nullptr;
    UI::SymbolLeaf* glyph = nullptr;
    auto made = vstack({.spacing = ZelCore::SpacingManager::small, .alignment = UI::Alignment::fill},
                       hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center}, symbol(icon).into(glyph),
                              text(QString::fromStdString(title), {.font = customFont(TextStyle::headline, ZelCore::FontWeight::bold)})
                                  .into(heading),
                              spacer(0))
                           .padding(UI::Insets{headerTop, ZelCore::SpacingManager::medium, 0, ZelCore::SpacingManager::medium}),
                       std::move(body).padding(UI::Insets{0, ZelCore::SpacingManager::medium, bodyBottom, ZelCore::SpacingManager::medium}))
                    .background([owner](QPainter& painter, const QRectF& rect) {
                      painter.setRenderHint(QPainter::Antialiasing);
                      QPainterPath path;
                      // Drawn in by half of the 0.5 pen, so the border is not cut off at the
                      // card's edge.
                      path.addRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), cardCornerRadius, cardCornerRadius);
                      painter.fillPath(path, owner->color(DC::secondaryBackground()));
                      painter.setPen(QPen(owner->color(DC::border()), 0.5));
                      painter.drawPath(path);
                    });
    owner->tint(*heading, DC::neutral());
    owner->tint(*glyph, DC::customAccent());
    return made;
  };
  std::vector<Node> cards;
  if (showsSummary(props_.summary)) {
    UI::TextLeaf* leaf = nullptr;
    auto body = text(QString::fromStdString(*props_.summary), {.font = customFont(TextStyle::body), .lineLimit = 0, .wrapWidth = bodyWidth})
                    .into(leaf);
    owner->tint(*leaf, DC::neutral());
    cards.push_back(card("Conversation Summary", "bubble.left.and.bubble.right.fill", std::move(body)));
  }
  // The card is skipped when no line is left, so a memory of blank lines shows no empty profile.
  if (const auto lines = profileLines(props_.staticUserMemory); !lines.empty()) {
    std::vector<Node> rows;
    for (const auto& line : lines) {
      UI::TextLeaf* leaf = nullptr;
      UI::SymbolLeaf* bullet = nullptr;
      // The text wraps at 14 less than the body width, 6 for the bullet and 8 beside it, because
      // both share one row. The inset of 6 above the bullet lowers it from the top of the row
      // towards the first line of text.
      rows.push_back(hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                            symbol("circle.fill", {}, QSizeF(bulletSize, bulletSize)).into(bullet).padding(UI::Insets{6, 0, 0, 0}),
                            text(QString::fromStdString(line),
                                 {.font = customFont(TextStyle::body), .lineLimit = 0, .wrapWidth = bodyWidth - bulletSize - 8})
                                .into(leaf),
                            spacer(0)));
      owner->tint(*leaf, DC::neutral());
      owner->tint(*bullet, DC::gray());
    }
    cards.push_back(card("Static Profile", "person.crop.circle.fill",
                         stack(UI::StackLayout::Kind::vertical, {.spacing = lineSpacing, .alignment = UI::Alignment::fill},
                               std::move(rows))));
  }
  // Added whether or not there are cards, so the stack has a child even when both are missing, and
  // spare height falls below the last card.
  cards.push_back(spacer(0));
  UI::Box::make(owner, stack(UI::StackLayout::Kind::vertical, {.spacing = cardSpacing, .alignment = UI::Alignment::fill},
                             std::move(cards))
                           .padding(UI::Insets{ZelCore::SpacingManager::defaultPadding, ZelCore::SpacingManager::medium, ZelCore::SpacingManager::defaultPadding, ZelCore::SpacingManager::medium}));
  // Comes last, once the box is complete, because ownership of the content passes to the scroll
  // view here.
  scroll_->setContent(std::move(content));
}

}  // namespace Vorna
