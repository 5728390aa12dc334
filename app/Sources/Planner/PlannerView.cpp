/*
 * Lays out the planner page: a toolbar above one grid that shows a day, a week or a month. The
 * stored layout and the page's width together choose the grid, and the width also decides which
 * toolbar controls appear and whether the trailing ones move to a second row. Changes in the store
 * and resizes lead to render, which refreshes the controls, fits the toolbar and shows the grid.
 * The page and its grids share coordinators, through which the navigation buttons reach the grid's
 * controller. No grid is made before the first resize has given the page a width.
 */
#include "app/Sources/Planner/PlannerView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarSelectionView.hpp"
#include "app/Sources/Planner/MacPlanner/DayCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/MacPlannerDayView.hpp"
#include "app/Sources/Planner/MacPlanner/MacPlannerMonthView.hpp"
#include "app/Sources/Planner/MacPlanner/MonthCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "app/Sources/Planner/MacPlanner/PlannerWeekView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "app/Sources/Planner/MeetingToolbar/PlannerMeetingToolbarField.hpp"
#include "app/Sources/Planner/MeetingToolbar/PlannerSelectedPeopleToolbarControl.hpp"
#include "app/Sources/Planner/PlannerViewHeader.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;
using F = PlannerFeature;

namespace {

constexpr double toolbarVertical = 8;
constexpr double toolbarHorizontal = 24;
constexpr double headerGap = 6;
constexpr double layoutListWidth = 160;
constexpr double dotSide = 14;
// Negative spacing: each circle starts 14 - 4 = 10 points after the one before it.
constexpr double dotOverlap = -4;
constexpr double dotStroke = 1;
constexpr std::size_t maximumDots = 3;

Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

// The visible calendars in list order.
std::vector<ZelCore::UserCalendar> visibleCalendars(const Platform::IdentifiedArray<ZelCore::UserCalendar>& all) {
  std::vector<ZelCore::UserCalendar> out;
  for (const ZelCore::UserCalendar& calendar : all) {
    if (calendar.isVisible) out.push_back(calendar);
  }
  return out;
}

// One has its own wording; every other count, zero included, uses the plural text.
LocalizedStringKey calendarCount(std::size_t count) {
  if (count == 1) return LocalizedStringKey("1 Calendar");
  return LocalizedStringKey("%lld Calendars", {Platform::FormatArg(static_cast<long long>(count))});
}

// Up to three overlapping circles in the colours of the first visible calendars.
std::optional<ZelIconButton::CustomView> calendarDots(const std::vector<ZelCore::UserCalendar>& visible,
                                                      const QWidget* owner) {
  const std::size_t count = std::min(visible.size(), maximumDots);
  if (count == 0) return std::nullopt;
  std::vector<QColor> fills;
  for (std::size_t i = 0; i < count; ++i) {
    // Colours are resolved here, against the owner's current appearance, and the paint closure
    // keeps copies. It therefore needs neither the calendar list nor the owner later, but new
    // colours show up only once the dots are built again.
    fills.push_back(Theme::resolve(ZelCore::ThemedColor::same(ZelCore::Color::fromHex(visible[i].color)), owner));
  }
  const QColor outline = Theme::resolve(DC::background(), owner);
  // The first circle counts in full and each further one adds 10 points, so three circles take 14
  // + 2 * 10 = 34 points.
  const double width = dotSide + static_cast<double>(count - 1) * (dotSide + dotOverlap);
  return ZelIconButton::CustomView{
      .width = width, .height = dotSide, .paint = [fills, outline](QPainter& painter, const QRectF& rect, const QColor&) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const double top = rect.center().y() - dotSide / 2;
        // Painted from left to right, so each circle covers the right edge of the one before it,
        // and its outline in the background colour separates the two.
        for (std::size_t i = 0; i < fills.size(); ++i) {
          const QRectF circle(rect.left() + static_cast<double>(i) * (dotSide + dotOverlap), top, dotSide, dotSide);
          // The pen straddles the ellipse's edge; insetting by half the stroke keeps the outline
          // within the 14 point square.
          const double inset = dotStroke / 2;
          painter.setBrush(fills[i]);
          painter.setPen(QPen(outline, dotStroke));
          painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
        }
        painter.restore();
      }};
}

// The title is given for both layouts, but it becomes visible text only with iconText. The
// icon-only arrows therefore still carry a title.
ZelIconButton::Props navigationButton(LocalizedStringKey title, std::optional<std::string> icon,
                                      IconButtonLayout layout, std::optional<QKeySequence> shortcut,
                                      std::function<void()> action) {
  return {.alignment = ControlAlignment::topTrailing,
          .buttonLayout = layout,
          .buttonStyle = IconButtonStyle::normal,
          .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
          .icon = std::move(icon),
          .systemIcon = true,
          .title = title,
          .text = layout == IconButtonLayout::iconText ? std::optional<LocalizedStringKey>(title) : std::nullopt,
          .shortcut = std::move(shortcut),
          .isSelected = false,
          .isHoverEnabled = true,
          .isTipEnabled = true,
          .action = std::move(action)};
}

// The look shared by both selector buttons. It sets no icon, which render adds afterwards: a
// chevron for the layout, the coloured dots for the calendars. The button's own action is empty
// because the panel comes from the selector's content callback.
ZelIconButton::Props selectorLook(LocalizedStringKey title, LocalizedStringKey description, LocalizedStringKey text) {
  return {.alignment = ControlAlignment::top,
          .buttonLayout = IconButtonLayout::iconText,
          .buttonStyle = IconButtonStyle::normal,
          .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
          .description = std::move(description),
          .systemIcon = true,
          .title = std::move(title),
          .text = std::move(text),
          .isHoverEnabled = true,
          .action = [] {}};
}

}  // namespace

// Makes a fresh set of coordinators for one page. The month coordinator is given the time zone and
// locale that are current at this call.
PlannerView::Coordinators PlannerView::Coordinators::live() {
  return {.week = std::make_shared<WeekCoordinator>(),
          .day = std::make_shared<DayCoordinator>(),
          .month = MonthCoordinator::make(Platform::Calendar::gregorian(), Platform::TimeZone::current(),
                                          Platform::Locale::current())};
}

PlannerView::PlannerView(QWidget* parent)
    : PlannerView(Platform::makeStore<PlannerFeature>(PlannerFeature::State(std::nullopt, 60)), Coordinators::live(),
                  parent) {}

// Builds the widget tree first, then places the trailing group and only then starts watching the
// store, because the callbacks use the header, the selectors and both boxes. The labels and counts
// set here are replaced by render once the real layout and calendars are read.
PlannerView::PlannerView(Store store, Coordinators coordinators, QWidget* parent)
    : ControlWidget(parent),
      store_(std::move(store)),
      weekCoordinator_(std::move(coordinators.week)),
      dayCoordinator_(std::move(coordinators.day)),
      monthCoordinator_(std::move(coordinators.month)),
      displayStartDate_(SharedKeys::displayStartDate),
      displayEndDate_(SharedKeys::displayEndDate),
      grid_(*this, UI::Transition::identity()) {
  using namespace UI::Build;
  setAccessibleName(QStringLiteral("Planner"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Captured by the navigation buttons below as the grid they act on. Each render sets new
  // closures, so a button does not keep aiming at a layout that has since been left.
  const PlannerLayout shown = shownLayout();
  // The calendars selector, the people and the meeting field: at the end of the toolbar's row
  // while the row holds them with the month and year whole, else on a row of their own below it.
  auto trailing = std::make_unique<QWidget>();
  trailingBox_ = UI::Box::make(
      trailing.get(),
      hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
             control(calendarsSelector_,
                     ZelSelectorButton::Props{
                         .button = selectorLook("Select Calendars", "Select which calendars to display throughout the app",
                                                calendarCount(0)),
                         .selectorContent = [] { return std::make_unique<CalendarSelectionView>(); }})
                 .key("calendars"),
             control(selectedPeople_, selectedPeopleProps()).key("people").hidden(),
             control(meetingField_, store_).key("meeting")));
  // From here to the placeTrailing call below, the group has no parent and nothing owns it. That
  // call must stay in the constructor, since it hands the group to a host that will delete it.
  trailing_ = trailing.release();  // owned by whichever host holds it
  auto inlineHost = std::make_unique<QWidget>();
  auto wrappedHost = std::make_unique<QWidget>();
  // Neither host has margins, so the group takes the same room in either row and the toolbar's own
  // padding alone sets its distance from the edges.
  for (QWidget* host : {inlineHost.get(), wrappedHost.get()}) {
    auto* layout = new QHBoxLayout(host);  // owned by the host
    layout->setContentsMargins(0, 0, 0, 0);
  }
  inlineHost_ = inlineHost.get();
  wrappedHost_ = wrappedHost.get();
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::fill},
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                    control(header_, PlannerViewHeader::Props{}).priority(1),
                    spacer(headerGap),
                    hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                           control(layoutSelector_,
                                   ZelSelectorButton::Props{.button = selectorLook("Planner Layout",
                                                                                   "Change the planner layout to your preference",
                                                                                   "Week"),
                                                            .selectorContent = [this] { return layoutList(); }})
                               .key("layout"),
                           hstack({.spacing = 0, .alignment = UI::Alignment::center},
                                  control(previous_, navigationButton("Go to previous", "chevron.backward",
                                                                      IconButtonLayout::iconOnly, QKeySequence(Qt::Key_Left),
                                                                      [this, shown] { goPrevious(shown); })),
                                  control(today_, navigationButton("Today", std::nullopt, IconButtonLayout::iconText,
                                                                   std::nullopt, [this, shown] { goToday(shown); })),
                                  control(next_, navigationButton("Go to next", "chevron.forward",
                                                                  IconButtonLayout::iconOnly, QKeySequence(Qt::Key_Right),
                                                                  [this, shown] { goNext(shown); }))),
                           control(std::move(inlineHost)).key("inline")))
                 .padding(UI::Edges::vertical, toolbarVertical)
                 .padding(UI::Edges::horizontal, toolbarHorizontal),
             hstack({.spacing = 0, .alignment = UI::Alignment::center}, spacer(0), control(std::move(wrappedHost)))
                 .padding(Platform::UI::Insets{.top = 0, .left = toolbarHorizontal, .bottom = toolbarVertical,
                                               .right = toolbarHorizontal})
                 .key("wrapped")
                 .hidden()
                 .transition(UI::Transition::identity()),
             grid_.item().maxSize(UI::infinity, UI::infinity)));
  // Starts on the toolbar's row; the width is judged later by arrangeToolbar, on the first resize
  // or render.
  placeTrailing(false);

  // Every change of either end of the shown range is told once; the first values are not.
  host_.onChange(displayStartDate_, [](const Platform::Date& d) { return d; },
                 [this](const Platform::Date&, const Platform::Date&, const UI::Transaction&) {
                   store_.send(F::PlannerDisplayRangeChanged{});
                 });
  host_.onChange(displayEndDate_, [](const Platform::Date& d) { return d; },
                 [this](const Platform::Date&, const Platform::Date&, const UI::Transaction&) {
                   store_.send(F::PlannerDisplayRangeChanged{});
                 });
  // Adding or removing a person changes the width of the trailing group, and the first or last one
  // also shows or hides the control. The toolbar is therefore fitted again after both updates, so
  // that it measures the new contents.
  host_.bind(store_, [](const F::State& s) { return s.plannerMeetingContext.value().selectedPeople; },
             [this](const auto&, const UI::Transaction& tx) {
               selectedPeople_->setProps(selectedPeopleProps(), tx);
               trailingBox_->item("people")->setShown(showsSelectedPeople(), UI::Transaction::none());
               arrangeToolbar();
             });
  // The layout and the calendar list are the two stored values that render needs. The selected
  // people and the month title have bindings of their own, so changes to those do not rebuild the
  // selectors and the navigation buttons.
  host_.bind(store_, [](const F::State& s) { return std::tuple(s.plannerLayout.value(), s.allCalendars.value()); },
             [this](const auto&, const UI::Transaction& tx) { render(tx); });
  // Every layout names the month the coordinators keep on screen, the day grid included.
  host_.bind(store_, [](const F::State& s) { return s.displayStartDate.value(); },
             [this](const Platform::Date& date, const UI::Transaction&) {
               header_->setProps({QString::fromStdString(ZelCore::monthName(date)),
                                  QString::fromStdString(ZelCore::yearString(date))});
               UI::Accessibility::set(*header_, {.label = header_->accessibleName(), .role = QAccessible::StaticText});
             });
}

PlannerView::~PlannerView() = default;

// Width comes first: below the narrow limit the day grid is shown whatever is stored. Otherwise a
// stored year falls back to the week, and day, week and month stand as they are. The stored layout
// is not changed, so a page that grows wide again returns to it; a stored month shows as day while
// narrow and as month afterwards.
PlannerLayout PlannerView::shownLayout(PlannerLayout stored, double width) {
  if (width < narrowWidth) return PlannerLayout::day;
  return stored == PlannerLayout::year ? PlannerLayout::week : stored;
}

PlannerLayout PlannerView::shownLayout() const {
  return shownLayout(store_.state().plannerLayout.value(), width());
}

bool PlannerView::showsSelectors() const { return width() >= narrowWidth; }
bool PlannerView::showsMeetingField() const { return width() >= meetingFieldWidth; }
// Needs both the room for selectors and at least one selected person, so the control leaves no
// empty place in the row.
bool PlannerView::showsSelectedPeople() const {
  return showsSelectors() && !store_.state().plannerMeetingContext.value().selectedPeople.empty();
}

// The control only reports what was clicked. Removal and clearing go to the store, and the shorter
// list comes back through the binding on the selected people, which calls this again.
PlannerSelectedPeopleToolbarControl::Props PlannerView::selectedPeopleProps() {
  return {.suggestions = store_.state().plannerMeetingContext.value().selectedPeople,
          .onSuggestionRemoved = [this](const std::string& email) { store_.send(F::PlannerMeetingPersonRemoved{email}); },
          .onClearAll = [this] { store_.send(F::PlannerMeetingPeopleCleared{}); }};
}

// Runs each time the application shows the page, not just the first time. The appearance is
// announced before the update is asked for.
void PlannerView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // A window coming back from minimised is not the page appearing.
  if (event->spontaneous()) return;
  store_.send(F::OnAppear{});
  store_.send(F::UpdatePlanner{});
}

void PlannerView::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  // Counts how many of the two width limits are reached: 0, 1 or 2. A growing width passes them in
  // a fixed order, so an equal count before and after means the same limits are met and the same
  // controls and grid apply.
  const auto band = [](int width) { return (width < narrowWidth ? 0 : 1) + (width < meetingFieldWidth ? 0 : 1); };
  // The first resize renders whatever its band, because until then no grid has been shown.
  if (!sized_ || band(event->oldSize().width()) != band(event->size().width())) {
    // Must be set before render, which skips the grid while this is false; the other way round,
    // the page would stay without a grid until the next render.
    sized_ = true;
    render(UI::Transaction::none());
  }
  // Within a band the controls stay the same, but the row may still stop fitting or fit again, so
  // this runs on every resize.
  arrangeToolbar();
}

// Larger or smaller text changes the size hints of the labels and buttons, so the row can stop
// fitting although the page's width is unchanged.
void PlannerView::textScaleChanged() { arrangeToolbar(); }

// Adds up the width the toolbar needs on one row from size hints, not from the present geometry,
// so the answer does not depend on where the trailing group sits now and the toolbar cannot flip
// back and forth. With a header of 120, buttons of 100 together, a layout selector of 90 and a
// trailing group of 200, the row needs 48 + 120 + 6 + 100 + 90 + 200 = 564 points plus four
// default spacings. An exact fit still counts as fitting.
bool PlannerView::fitsOneRow(double width) const {
  const auto wide = [](const QWidget& w) { return static_cast<double>(w.sizeHint().width()); };
  // Both side paddings, the header, the gap after it and the two spacings around that gap. A
  // spacing, padding or control added to the toolbar's row in the constructor has to be added here
  // as well.
  double row = 2 * toolbarHorizontal + wide(*header_) + headerGap + 2 * ZelCore::SpacingManager::defaultSpacing;
  row += previous_->sizeHint().width() + today_->sizeHint().width() + next_->sizeHint().width();
  if (showsSelectors()) row += wide(*layoutSelector_) + ZelCore::SpacingManager::defaultSpacing;
  const double trailing = trailing_->minimumSizeHint().width();
  // A trailing group that asks for no width adds no spacing either.
  if (trailing > 0) row += ZelCore::SpacingManager::defaultSpacing + trailing;
  return row <= width;
}

// Moves the one trailing group between its two hosts instead of keeping two copies, so its
// controls keep their state when the toolbar wraps. It then shows the host in use and hides the
// other.
void PlannerView::placeTrailing(bool wrapped) {
  QWidget* host = wrapped ? wrappedHost_ : inlineHost_;
  if (trailing_->parentWidget() != host) {
    trailing_->setParent(host);
    host->layout()->addWidget(trailing_);
    // Changing a widget's parent hides it, so it has to be shown again explicitly.
    trailing_->show();
  }
  wrapped_ = wrapped;
  box_->item("inline")->setShown(!wrapped, UI::Transaction::none());
  box_->item("wrapped")->setShown(wrapped, UI::Transaction::none());
  // Both hosts changed what they hold, so both tell their layouts to ask for their sizes again.
  inlineHost_->updateGeometry();
  wrappedHost_->updateGeometry();
}

void PlannerView::arrangeToolbar() {
  const bool wrapped = !fitsOneRow(width());
  // Acts only when the verdict changes, which keeps repeated calls during a resize cheap. The
  // parent test covers a group that has not been placed in a host yet.
  if (wrapped != wrapped_ || trailing_->parentWidget() == nullptr) placeTrailing(wrapped);
}

void PlannerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

// Brings the whole page in line with the store and the width. The stored layout names the
// selector, while the shown one picks the grid and the buttons' targets; the two differ for a
// stored year, which is labelled as the year but shown as a week.
void PlannerView::render(const UI::Transaction& tx) {
  const F::State& state = store_.state();
  const PlannerLayout stored = state.plannerLayout.value();
  const PlannerLayout shown = shownLayout();

  ZelSelectorButton::Props layoutProps{
      .button = selectorLook("Planner Layout", "Change the planner layout to your preference", std::string(rawValue(stored))),
      .selectorContent = [this] { return layoutList(); }};
  layoutProps.button.icon = "chevron.down";
  layoutSelector_->setProps(std::move(layoutProps), tx);

  // Hidden calendars count neither in the text nor in the dots. The text gives the full number
  // while the dots stop at three, so five visible calendars read "5 Calendars" beside three
  // circles.
  const std::vector<ZelCore::UserCalendar> visible = visibleCalendars(state.allCalendars.value());
  ZelSelectorButton::Props calendarsProps{
      .button = selectorLook("Select Calendars", "Select which calendars to display throughout the app",
                             calendarCount(visible.size())),
      .selectorContent = [] { return std::make_unique<CalendarSelectionView>(); }};
  // With no visible calendar there are no dots, and the button is left with its text.
  calendarsProps.button.customView = calendarDots(visible, this);
  calendarsSelector_->setProps(std::move(calendarsProps), tx);
  // The name stays fixed and the count is given as the value, so assistive tools can tell what the
  // button is from what it currently says.
  UI::Accessibility::set(calendarsSelector_->button(),
                         {.label = QStringLiteral("Select Calendars"),
                          .role = QAccessible::Button,
                          .value = QString::fromStdString(calendarCount(visible.size()).localizedText().value_or(""))});

  // The buttons act on the grid shown as they are set, as the toolbar built for it would.
  previous_->setProps(navigationButton("Go to previous", "chevron.backward", IconButtonLayout::iconOnly,
                                       QKeySequence(Qt::Key_Left), [this, shown] { goPrevious(shown); }),
                      tx);
  today_->setProps(navigationButton("Today", std::nullopt, IconButtonLayout::iconText, std::nullopt,
                                    [this, shown] { goToday(shown); }),
                   tx);
  next_->setProps(navigationButton("Go to next", "chevron.forward", IconButtonLayout::iconOnly,
                                   QKeySequence(Qt::Key_Right), [this, shown] { goNext(shown); }),
                  tx);

  // Visibility is settled before arrangeToolbar runs, because the fit is measured from the
  // controls that are to be shown. These switches are made without animation, like the grid's, so
  // a resize does not leave controls half faded.
  const bool selectors = showsSelectors();
  box_->item("layout")->setShown(selectors, UI::Transaction::none());
  trailingBox_->item("calendars")->setShown(selectors, UI::Transaction::none());
  trailingBox_->item("people")->setShown(showsSelectedPeople(), UI::Transaction::none());
  trailingBox_->item("meeting")->setShown(showsMeetingField(), UI::Transaction::none());
  arrangeToolbar();

  // The grid waits for the page's first width, so no host is made for a width it never shows.
  if (sized_) grid_.show(shown, [this, shown] { return makeGrid(shown); }, UI::Transaction::none());
}

// Each grid receives the page's own coordinator for its kind, the same object the navigation
// buttons use, and this is how they reach the grid's controller. The coordinators belong to the
// page as well, so they outlive a grid that is replaced. A year gets the week grid here too,
// although shownLayout already turns it into a week.
std::unique_ptr<QWidget> PlannerView::makeGrid(PlannerLayout shown) {
  switch (shown) {
    case PlannerLayout::day:
      return std::make_unique<MacPlannerDayView>(true, dayCoordinator_);
    case PlannerLayout::month:
      return std::make_unique<MacPlannerMonthView>(monthCoordinator_);
    case PlannerLayout::week:
    case PlannerLayout::year:
      return std::make_unique<PlannerWeekView>(weekCoordinator_);
  }
  return nullptr;
}

// Builds a new panel from the layout stored at that moment, so the mark is right each time it is
// built. Year is not offered; while it is the stored layout, no row is marked.
std::unique_ptr<QWidget> PlannerView::layoutList() {
  using namespace UI::Build;
  auto list = std::make_unique<QWidget>();
  const PlannerLayout stored = store_.state().plannerLayout.value();
  const auto row = [&](PlannerLayout layout) {
    return control(std::make_unique<PickerButton>(PickerButton::Props{
        .buttonStyle = ZelButtonStyle::primary,
        .iconColor = DC::gray(),
        .title = std::string(rawValue(layout)),
        .titleColor = DC::neutral(),
        .isSelected = stored == layout,
        .multiSelect = false,
        .isInsideOverlay = true,
        .autoSizing = true,
        .action = [this, layout] {
          // Only the stored layout changes here. The grid follows through the binding on the
          // layout, which calls render.
          store_.send(F::UpdatePlannerLayout{layout});
          // The page's own dismiss handler: nothing encloses the page, so this closes nothing;
          // the row closes its panel itself.
          selectorDismissHandler(*this)();
        }}));
  };
  UI::Box::make(list.get(), vstack({.spacing = 0, .alignment = UI::Alignment::leading},
                                   row(PlannerLayout::day), row(PlannerLayout::week), row(PlannerLayout::month))
                                .frame(layoutListWidth));
  return list;
}

// Steps back by one unit of the grid given, which the caller fixed when it set the button. Without
// a controller there is nothing to scroll and the call leaves the grid alone.
void PlannerView::goPrevious(PlannerLayout shown) {
  switch (shown) {
    case PlannerLayout::day:
      if (const auto controller = dayCoordinator_->controller()) controller->scrollToPreviousDay(true);
      return;
    case PlannerLayout::week:
    case PlannerLayout::year:
      // The time is noted before the scroll starts, and even without a controller, so that the
      // coordinator already counts the click as the latest user action when the grid begins to
      // move.
      weekCoordinator_->setLastUserInteractionAt(now());
      if (const auto controller = weekCoordinator_->controller()) controller->scrollToPreviousWeek(true);
      return;
    case PlannerLayout::month:
      if (auto* controller = monthCoordinator_->controller()) controller->shiftMonth(-1);
      return;
  }
}

// Reads the clock at the click, not when the button was set, so a page left open past midnight
// still goes to the new day. The week grid is the exception: it is told to go to today without
// being handed a date.
void PlannerView::goToday(PlannerLayout shown) {
  switch (shown) {
    case PlannerLayout::day:
      if (const auto controller = dayCoordinator_->controller()) {
        controller->scrollToDate(now(), ScrollAlignment::leading, true);
      }
      return;
    case PlannerLayout::week:
    case PlannerLayout::year:
      weekCoordinator_->setLastUserInteractionAt(now());
      if (const auto controller = weekCoordinator_->controller()) controller->scrollToToday(true);
      return;
    case PlannerLayout::month:
      if (auto* controller = monthCoordinator_->controller()) controller->scrollToMonth(now(), true, {});
      return;
  }
}

// The mirror of goPrevious, with the same note of the user's action for a week; a month moves by
// +1 instead of -1. A new layout needs a case in all three navigation methods and in makeGrid.
void PlannerView::goNext(PlannerLayout shown) {
  switch (shown) {
    case PlannerLayout::day:
      if (const auto controller = dayCoordinator_->controller()) controller->scrollToNextDay(true);
      return;
    case PlannerLayout::week:
    case PlannerLayout::year:
      weekCoordinator_->setLastUserInteractionAt(now());
      if (const auto controller = weekCoordinator_->controller()) controller->scrollToNextWeek(true);
      return;
    case PlannerLayout::month:
      if (auto* controller = monthCoordinator_->controller()) controller->shiftMonth(1);
      return;
  }
}

}  // namespace Vorna
