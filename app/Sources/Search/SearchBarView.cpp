/*
 * Turns the keyboard and mouse into search actions and draws the state that comes back. Typed
 * text, a chosen row, Escape, appearing and disappearing pass through `send` to the store; the
 * store's text and suggestions return through bindings on `host_`, which fill the field and the
 * list. The list's own height, capped, drives the height of the card around it. The constructor
 * must build the field, list and box before it binds, since the bindings write into them.
 */
#include "app/Sources/Search/SearchBarView.hpp"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "app/Sources/Search/SearchSuggestionView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/TextBinding.hpp"
#include "platform/UI/DesktopSettings.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Bar = SearchBarFeature;
using ZelCore::FontWeight;
using ZelCore::SpacingManager;
using ZelCore::TextStyle;

namespace {
// The list is lazy, so this height counts for rows that have not been built and measured.
constexpr double estimatedRowHeight = 52;
// Room kept around the card for its shadow; below it the bar's own inset comes on top.
constexpr double shadowRoom = RoundedBackground::shadowRadius;
constexpr auto searchSpring = Platform::Animation::spring(0.5, 1.0, 0);

QFont fieldFont() { return customFont(TextStyle::headline, FontWeight::medium); }

// Built on first use and then shared. The look holds no resolved appearance: `paint` is given the
// widget's appearance each time, so the same object serves light and dark.
const RoundedBackground& cardLook() {
  static const RoundedBackground look{.backgroundColor = DC::background(),
                                      .borderColor = DC::border(),
                                      .borderWidth = 0.5,
                                      .cornerRadius = SearchBarView::cornerRadius,
                                      .showBorder = true,
                                      .showShadow = true};
  return look;
}
}  // namespace

// The rows in a scroll view with visible indicators, as tall as they are up to the bar's maximum.
class SearchBarView::SuggestionList final : public QWidget {
 public:
  using Rows = UI::KeyedList<SearchSuggestion, SearchSuggestionView>;

  explicit SuggestionList(std::function<void(const SearchSuggestion&)> onSelect) : onSelect_(std::move(onSelect)) {
    auto rows = std::make_unique<Rows>(UI::ListBase::Options{.spacing = rowSpacing,
                                                             .alignment = UI::Alignment::fill,
                                                             .lazy = true,
                                                             .estimatedExtent = estimatedRowHeight});
    // The plain pointers `rows_` and `scroll_` are taken before ownership moves into the scroll
    // view and the box; they are for access and must not be deleted here.
    rows_ = rows.get();
    rows_->makeRow = [this](const SearchSuggestion& s) {
      return new SearchSuggestionView({.suggestion = s, .onSelect = onSelect_});  // owned by the list
    };
    auto scroll = std::make_unique<UI::ScrollView>(UI::ScrollOptions{.axis = UI::Axis::vertical, .showsIndicators = true, .indicator = ZelScrollBar::look()});
    scroll_ = scroll.get();
    scroll_->setContent(std::move(rows));
    scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes from the field straight to the rows
    // A row measured once it is built changes the height the list asks for.
    scroll_->viewport()->installEventFilter(this);
    using namespace UI::Build;
    UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                               control(std::unique_ptr<QWidget>(std::move(scroll))).maxSize(UI::infinity, UI::infinity)));
    // With a fixed vertical policy the layout gives the list exactly the height of `sizeHint`, so
    // spare room in the bar does not stretch it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // Rows that stay are given new props rather than rebuilt, with the same handler that `makeRow`
  // gives to new ones. The final `updateGeometry` is needed because `sizeHint` follows the rows'
  // total height.
  void apply(const std::vector<SearchSuggestion>& suggestions, const UI::Transaction& tx) {
    rows_->apply(suggestions, tx, [this](SearchSuggestionView& row, const SearchSuggestion& s) {
      row.setProps({.suggestion = s, .onSelect = onSelect_});
    });
    updateGeometry();
  }

  Rows& rows() const { return *rows_; }
  // Rows 180 high in total give a list of 180; rows 500 high give 320, and the rest is reached by
  // scrolling.
  QSize sizeHint() const override {
    const int height = std::min(static_cast<int>(maxListHeight), rows_->sizeHint().height());
    return {static_cast<int>(SearchBarView::width), height};
  }
  // The minimum height equals the wanted one, so a tight layout may narrow the list but not
  // flatten it.
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  // The event is only observed: the base returns false, so the viewport still handles its own
  // layout request.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::eventFilter(watched, event);
  }

 private:
  std::function<void(const SearchSuggestion&)> onSelect_;
  Rows* rows_ = nullptr;
  UI::ScrollView* scroll_ = nullptr;
};

SearchBarView::SearchBarView(Props props, QWidget* parent)
    : ControlWidget(parent), escape_(*this, QKeySequence(Qt::Key_Escape), [this] { send(Bar::ExitCommand{}); }) {
  // A live switch between light and dark resolves the kept colours again.
  connect(&Platform::UI::DesktopSettings::shared(), &Platform::UI::DesktopSettings::colorSchemeChanged, this,
          [this] { textScaleChanged(); });
  store_.keepFirst([&] { return props.store ? std::move(*props.store) : Platform::makeStore<Bar>(Bar::State{}); });
  using namespace UI::Build;
  // `field_` is kept before the box takes ownership of the field further down.
  auto field = std::make_unique<QLineEdit>();
  field_ = field.get();
  field_->setFrame(false);
  field_->setPlaceholderText(QString::fromStdString(Platform::localized("Search")));
  field_->setAccessibleName(field_->placeholderText());
  field_->setAttribute(Qt::WA_MacShowFocusRect, false);
  // A transparent base lets the card's background show through the field. `textScaleChanged` later
  // edits the field's current palette instead of a new one, which preserves this.
  QPalette palette = field_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(palette);

  auto glass = std::make_unique<ZelIcon>(
      ZelIcon::Props{.imageName = "magnifyingglass", .style = TextStyle::headline, .color = DC::gray()});
  // The magnifying glass is decoration; the field next to it already carries the accessible name.
  UI::Accessibility::set(*glass, {.hidden = true});
  // The keys are looked up by name elsewhere: "list" by the suggestions binding and `showsList`,
  // "card" by `cardRect`. The list starts hidden until suggestions arrive. The background belongs
  // to the framed inner stack, so the outer paddings for shadow and bottom inset lie outside the
  // card's rectangle.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = 0, .alignment = UI::Alignment::center},
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::fill},
                    hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                           control(std::unique_ptr<QWidget>(std::move(glass))),
                           control(std::unique_ptr<QWidget>(std::move(field))).maxSize(UI::infinity))
                        .padding(SpacingManager::defaultPadding),
                    control(list_, [this](const SearchSuggestion& s) { send(Bar::SuggestionSelected{s}); })
                        .padding(UI::Edges::horizontal, SpacingManager::defaultPadding)
                        .key("list")
                        .hidden())
                 .frame(width)
                 .background([this](QPainter& p, const QRectF& r) { cardLook().paint(p, r, Theme::appearanceOf(this)); })
                 .key("card"))
          .padding(UI::Edges::horizontal, shadowRoom)
          .padding(UI::Edges::top, shadowRoom)
          .padding(UI::Edges::bottom, shadowRoom + bottomInset));
  // Needs `field_`, and gives it its font and text colours before the first text is bound.
  textScaleChanged();

  // The binding works both ways: the state's text fills the field, and an edit is sent as an
  // action. The spring goes with the edit because blank text empties the list at once, within that
  // same action.
  UI::bindText(host_, *field_, store_, [](const Bar::State& s) { return s.searchText; }, [this](const QString& text) {
    send(Bar::SearchTextChanged{text.toStdString()}, searchSpring);
  });
  host_.bind(store_, [](const Bar::State& s) { return s.suggestions; },
             [this](const std::vector<SearchSuggestion>& suggestions, const UI::Transaction& tx) {
               // The rows are applied before the list is shown, so its height is already known
               // when it opens. Both steps use one transaction and therefore move together.
               list_->apply(suggestions, tx);
               box_->item("list")->setShown(!suggestions.empty(), tx);
             });
  // Search results arrive after the delay, not through this view's `send`, so the spring of the
  // keystroke does not cover them; this gives them the same one.
  host_.animateChanges(store_, [](const Bar::State& s) { return s.suggestions; }, searchSpring);
  host_.onAppear([this] {
    // Focus is taken here and not in the constructor, because a widget can hold the keyboard only
    // once it is in a shown window.
    field_->setFocus(Qt::OtherFocusReason);
    send(Bar::Task{});
  });
  host_.onDisappear([this] { send(Bar::OnDisappear{}); });
}

SearchBarView::~SearchBarView() = default;

void SearchBarView::setProps(Props props, const UI::Transaction&) {
  store_.keepFirst([&] { return props.store ? std::move(*props.store) : Platform::makeStore<Bar>(Bar::State{}); });
}

// Without a store the action is dropped. With no animation given, an empty optional is passed on
// to the store.
void SearchBarView::send(Bar::Action action, std::optional<Platform::Animation> animation) {
  if (store_.isPresent()) store_->send(std::move(action), animation);
}

void SearchBarView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  textScaleChanged();  // the appearance is known once the bar sits in its window
}

// Runs from the constructor, on each show and on a colour scheme change, besides the base class's
// own calls. It must therefore be repeatable: it resolves font and colours afresh and leaves the
// palette's other roles alone.
void SearchBarView::textScaleChanged() {
  field_->setFont(fieldFont());
  QPalette palette = field_->palette();
  palette.setColor(QPalette::Text, color(DC::neutral()));
  palette.setColor(QPalette::PlaceholderText, color(DC::gray()));
  field_->setPalette(palette);
}

std::vector<std::string> SearchBarView::rowIds() const { return list_->rows().ids(); }
SearchSuggestionView* SearchBarView::row(const std::string& id) const { return list_->rows().row(id); }
bool SearchBarView::showsList() const { return box_->item("list")->shown(); }
QRectF SearchBarView::cardRect() const { return box_->item("card")->frame(); }

// The card takes the clicks that none of its controls takes; around it they fall through.
void SearchBarView::mousePressEvent(QMouseEvent* event) {
  // An event that is not accepted is offered by Qt to the parent widget. A click in the 48 points
  // under the card is outside `cardRect` and so goes on to the parent.
  event->setAccepted(cardRect().contains(event->position()));
}
void SearchBarView::mouseReleaseEvent(QMouseEvent* event) {
  // The same test as for the press, so that both halves of a click on the card stay here.
  event->setAccepted(cardRect().contains(event->position()));
}

}  // namespace Vorna
