/*
 * Decides from a task and a moment what the date chip shows, and displays it. The decision is a
 * plain value holding nothing, a start day with an optional time, or a completion day. Rendering
 * compares that value with the one on display and touches the labels only when something differs.
 * The constructor renders once and setProps renders again; no timer runs here, so a label such as
 * a relative day stays as it was until the next setProps.
 */
#include "app/Sources/Tasks/StartDateTagView.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/TextLeaf.hpp"
#include "app/Sources/Tasks/TaskRowLook.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double chipPadding = 2;
constexpr double chipSpacing = 6;
constexpr double chipOpacity = 0.25;
constexpr double completionWidth = 40;

QFont chipFont() { return customFont(TextStyle::footnote, FontWeight::medium); }
QFont completionFont() { return customFont(TextStyle::subheadline, FontWeight::medium); }
}  // namespace

// The list is checked before any start date, so a completed or deleted task never shows when it
// was due to start. The moment and the calendar are parameters, which makes the result depend on
// the arguments rather than on the widget.
StartDateTagView::Content StartDateTagView::content(const ZelCore::TaskDo& task, bool isTaskInToday, Platform::Date now,
                                                    const Platform::Calendar& calendar) {
  if (task.projectID == "completed") {
    // Without a completion date the chip stays empty; it does not fall back to the start day.
    if (!task.completionDate) return {};
    return {.kind = Content::Kind::completion,
            .day = ZelCore::friendlyDayText(*task.completionDate, true, false, now, calendar),
            .time = std::nullopt};
  }
  if (task.projectID == "deleted") return {};
  const auto start = task.effectiveStartDate(now);
  if (!start || isTaskInToday || task.isRepeating.value_or(false)) return {};
  Content out{.kind = Content::Kind::start, .day = ZelCore::relativeDayLabel(*start, now, calendar), .time = std::nullopt};
  // The day comes from the effective start but the time from the stored start date. A task that
  // has an effective start and no stored one therefore shows a day alone.
  if (task.startDate && task.startDateIncludesTime) out.time = ZelCore::timeString(*task.startDate, calendar);
  return out;
}

StartDateTagView::StartDateTagView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Both painters ask for their colour each time they run instead of keeping one from
  // construction.
  const auto fill = [this](QPainter& p, const QRectF& r) {
    p.fillPath(UI::Shapes::roundedRect(r, UI::Shapes::CornerRadii::all(ZelCore::Radius::small)), color(DC::gray().opacity(chipOpacity)));
  };
  const auto outline = [this](QPainter& p, const QRectF& r) {
    // The half-unit inset keeps the 1-wide outline inside the label's rectangle, as the pen is
    // centred on the path.
    p.setPen(QPen(color(DC::gray().opacity(chipOpacity)), 1));
    p.drawPath(UI::Shapes::roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), UI::Shapes::CornerRadii::all(ZelCore::Radius::small)));
  };
  box_ = UI::Box::make(
      this, zstack({.spacing = 0, .alignment = UI::Alignment::leading},
                   hstack({.spacing = chipSpacing},
                          text({}, {.font = chipFont(), .fixedSize = true}).into(day_).padding(chipPadding).background(fill),
                          text({}, {.font = chipFont(), .fixedSize = true})
                              .into(time_)
                              .padding(chipPadding)
                              .overlay(outline)
                              .key("time")
                              .hidden())
                      .padding(UI::Edges::top, 1)
                      .key("start")
                      .hidden(),
                   // At least 40 points, leading; a larger text scale widens it rather than cutting it.
                   text({}, {.font = completionFont(), .fixedSize = true})
                       .into(completion_)
                       .padding(UI::Edges::trailing, chipPadding)
                       .minSize(completionWidth)
                       .key("completion")
                       .hidden()));
  // The label pointers are filled in while the box is built, so tinting and the first render have
  // to come after it.
  tint(*day_, TaskRowLook::label());
  tint(*time_, TaskRowLook::label());
  tint(*completion_, DC::customAccent());
  render(UI::Transaction::none());
}

StartDateTagView::~StartDateTagView() = default;

void StartDateTagView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  render(tx);
}

void StartDateTagView::render(const UI::Transaction& tx) {
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const Content next = content(props_.task, props_.isTaskInToday, now);
  // The second test checks the widget itself: equal content is skipped only if the start group's
  // visibility also agrees with it.
  if (next == shown_ && box_->item("start")->shown() == (next.kind == Content::Kind::start)) return;
  shown_ = next;
  const bool start = shown_.kind == Content::Kind::start;
  // Labels that are not in use are emptied as well as hidden, so no old day or time stays behind
  // in them.
  day_->setText(QString::fromStdString(start ? shown_.day : std::string()));
  time_->setText(QString::fromStdString(shown_.time.value_or("")));
  completion_->setText(QString::fromStdString(shown_.kind == Content::Kind::completion ? shown_.day : std::string()));
  box_->item("start")->setShown(start, tx);
  // The time sits inside the start group but is hidden separately, since a start may have a day
  // and no time.
  box_->item("time")->setShown(start && shown_.time.has_value(), tx);
  box_->item("completion")->setShown(shown_.kind == Content::Kind::completion, tx);
  setVisible(shown_.kind != Content::Kind::none);
  // The size policy is fixed, so the surrounding layout must be told that the size hint has
  // changed.
  updateGeometry();
}

// Each label holds a font made at the earlier scale, so new ones are built. The text itself does
// not depend on the scale and needs no render.
void StartDateTagView::textScaleChanged() {
  day_->setFont(chipFont());
  time_->setFont(chipFont());
  completion_->setFont(completionFont());
}

}  // namespace Vorna
