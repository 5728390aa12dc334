#include "app/Sources/Planner/CalendarSelection/CalendarSelectionView.hpp"

#include <QEvent>
#include <QLayout>
#include <QStringList>

#include <algorithm>
#include <memory>

#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Calendar/CalendarFiles/CalendarFileKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarDefaultStar.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarVisibilityBox.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Box.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using Item = CalendarSelectionRow::Item;
using ZelCore::UserCalendar;

namespace {

Item calendarItem(const UserCalendar& calendar, const std::optional<std::string>& defaultID) {
  return {.id = "calendar:" + calendar.id,
          .kind = Item::Kind::calendar,
          .title = calendar.title,
          .calendarID = calendar.id,
          .color = calendar.color,
          .isVisible = calendar.isVisible,
          .isDefault = defaultID == calendar.id,
          .isLocal = !calendar.calendarSource.isGoogle()};
}
}  // namespace

std::vector<Item> CalendarSelectionView::items(const Platform::IdentifiedArray<UserCalendar>& calendars,
                                               const std::optional<std::string>& defaultID) {
  std::vector<Item> out;
  const auto local = CalendarSelectionFeature::appleCalendars(calendars);
  if (!local.empty()) {
    out.push_back({.id = "header:local",
                   .kind = Item::Kind::header,
                   .title = Platform::localized("Apple Calendar"),
                   .topPadding = ZelCore::SpacingManager::defaultSpacing});
    for (const UserCalendar& calendar : local) out.push_back(calendarItem(calendar, defaultID));
  }
  bool first = true;
  for (const auto& account : CalendarSelectionFeature::googleCalendarsByAccount(calendars)) {
    // Below the local section come its bottom padding and the panel's spacing between sections,
    // in place of one line spacing.
    const double gap = first && !local.empty()
                           ? ZelCore::SpacingManager::defaultSpacing + ZelCore::SpacingManager::defaultSpacing - ZelCore::SpacingManager::defaultSpacing
                           : 0;
    first = false;
    out.push_back({.id = "header:account:" + account.email,
                   .kind = Item::Kind::header,
                   .title = account.email,
                   .topPadding = ZelCore::SpacingManager::defaultSpacing + gap});
    for (const UserCalendar& calendar : account.calendars) out.push_back(calendarItem(calendar, defaultID));
  }
  return out;
}

CalendarSelectionView::CalendarSelectionView(QWidget* parent)
    : CalendarSelectionView(Platform::makeStore<CalendarSelectionFeature>(CalendarSelectionFeature::State{}), parent) {}

CalendarSelectionView::CalendarSelectionView(Platform::Store<CalendarSelectionFeature> store, QWidget* parent)
    : ControlWidget(parent) {
  store_.replace(std::move(store), UI::Transaction::none());
  auto rows = std::make_unique<Rows>(UI::ListBase::Options{
      .spacing = ZelCore::SpacingManager::defaultSpacing,
      .alignment = UI::Alignment::fill,
      .rowPadding = UI::Insets::of(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)});
  rows_ = rows.get();
  rows_->makeRow = [this](const Item& item) { return new CalendarSelectionRow(rowProps(item)); };  // owned by the list
  // The notice of unreadable files follows the calendars inside the scrolled content, so a long
  // one wraps in full and scrolls with them instead of being cut at the panel's bottom.
  auto content = std::make_unique<QWidget>();
  using namespace UI::Build;
  box_ = UI::Box::make(
      content.get(),
      vstack({.spacing = 0, .alignment = UI::Alignment::fill},
             control(std::unique_ptr<QWidget>(std::move(rows))).maxSize(UI::infinity),
             text(QString(), {.font = customFont(ZelCore::TextStyle::footnote),
                              .lineLimit = 0,
                              .wrapWidth = panelWidth - 2 * ZelCore::SpacingManager::defaultSpacing})
                 .into(notice_)
                 .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                 .padding(UI::Edges::vertical, ZelCore::SpacingManager::defaultSpacing)
                 .maxSize(UI::infinity)
                 .key("unreadableFiles")
                 .hidden()));
  auto scroll = std::make_unique<UI::ScrollView>(
      UI::ScrollOptions{.axis = UI::Axis::vertical, .showsIndicators = true, .indicator = ZelScrollBar::look()});
  scroll_ = scroll.get();
  scroll_->setContent(std::move(content));
  scroll_->setFocusPolicy(Qt::NoFocus);
  // A line measured anew (a text scale change) changes the height the panel asks for.
  rows_->installEventFilter(this);
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             control(std::unique_ptr<QWidget>(std::move(scroll))).maxSize(UI::infinity, UI::infinity)));
  tint(*notice_, ZelCore::DesignColor::yellow());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The selector panel is dark in either desktop scheme: its texts and symbols take the colours
  // made for a dark surface (the theme's text colour there), so they read in light mode too.
  Theme::setAppearance(*this, ZelCore::Appearance::dark);

  host_.bind(
      store_, [](const CalendarSelectionFeature::State& s) { return items(s.allCalendars.value(), s.defaultCalendarID.value()); },
      [this](const std::vector<Item>& now, const UI::Transaction& tx) { render(now, tx); });
  unreadable_ = Platform::Shared(CalendarFileKeys::unreadableFiles).observe([this](const auto& files) { showUnreadableFiles(files); });
  showUnreadableFiles(Platform::Shared(CalendarFileKeys::unreadableFiles).value());
}

QString CalendarSelectionView::noticeText(const std::vector<CalendarFileProblem>& files) {
  QStringList lines;
  for (const CalendarFileProblem& file : files) {
    lines << QString::fromStdString(Platform::localized("“%1” in %2 could not be read: %3"))
                 .arg(QString::fromStdString(file.fileName), QString::fromStdString(file.calendarTitle),
                      QString::fromStdString(file.reason));
  }
  return lines.join(QStringLiteral("\n"));
}

void CalendarSelectionView::showUnreadableFiles(const std::vector<CalendarFileProblem>& files) {
  notice_->setText(noticeText(files));
  box_->item("unreadableFiles")->setShown(!files.empty(), UI::Transaction::none());
  updateGeometry();
  selectorContentChanged(*this);
}

std::optional<QString> CalendarSelectionView::unreadableFilesNotice() const {
  if (!box_->item("unreadableFiles")->shown()) return std::nullopt;
  return notice_->text();
}

std::optional<QRectF> CalendarSelectionView::unreadableFilesFrame() const {
  if (!box_->item("unreadableFiles")->shown() || notice_->host() == nullptr) return std::nullopt;
  const QRectF frame = notice_->frame();
  return QRectF(QPointF(notice_->host()->mapTo(this, frame.topLeft().toPoint())), frame.size());
}

CalendarSelectionView::~CalendarSelectionView() = default;

CalendarSelectionRow::Props CalendarSelectionView::rowProps(const Item& item) {
  return {.item = item,
          .onToggleVisibility = [this](const std::string& id) {
            store_->send(CalendarSelectionFeature::ToggleCalendarVisibility{id});
          },
          .onSelectDefault = [this](const std::string& id) {
            store_->send(CalendarSelectionFeature::SelectDefaultCalendar{id});
          }};
}

void CalendarSelectionView::render(const std::vector<Item>& items, const UI::Transaction& tx) {
  rows_->apply(items, tx, [this](CalendarSelectionRow& row, const Item& item) { row.setProps(rowProps(item)); });
  QWidget* previous = nullptr;
  for (CalendarSelectionRow* row : rows()) {
    for (QWidget* control : {static_cast<QWidget*>(row->visibilityBox()), static_cast<QWidget*>(row->star())}) {
      if (control == nullptr) continue;
      if (previous != nullptr) setTabOrder(previous, control);
      previous = control;
    }
  }
  updateGeometry();
  selectorContentChanged(*this);
}

std::vector<CalendarSelectionRow*> CalendarSelectionView::rows() const {
  std::vector<CalendarSelectionRow*> found;
  for (const std::string& id : rows_->ids()) found.push_back(rows_->row(id));
  return found;
}

CalendarSelectionRow* CalendarSelectionView::calendarRow(const std::string& calendarID) const {
  return rows_->row("calendar:" + calendarID);
}

QSize CalendarSelectionView::sizeHint() const {
  // The content's own measure: the calendars and the notice as laid out, wrapped lines included.
  const double content = scroll_ != nullptr && scroll_->content() != nullptr ? scroll_->content()->sizeHint().height() : 0;
  return {static_cast<int>(panelWidth), static_cast<int>(std::min(maxPanelHeight, content))};
}

bool CalendarSelectionView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rows_ && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    selectorContentChanged(*this);
  }
  return ControlWidget::eventFilter(watched, event);
}

}  // namespace Vorna
