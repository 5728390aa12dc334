/*
 * Works out which small markers a task row carries (tags, a passed time, a reminder, a deadline)
 * and shows them in one line. The decision is a plain value made from the task, a moment and a
 * calendar, and rendering updates the widgets only when that value differs from the last one
 * drawn. The moment is read at each render, so red colours and day labels change with the next
 * setProps and not by the passing of time alone.
 */
#include "app/Sources/Tasks/TaskFlagsView.hpp"

#include "app/Sources/Data/Models/TaskTimedRange.hpp"

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Tasks/TaskRowLook.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
// The gap inside one marker, between its symbol and its texts; the gap between markers is
// TaskRowLook::contentSpacing.
constexpr double itemSpacing = 4;
constexpr double textPadding = 2;
constexpr double dayLeading = 8;

QFont flagFont() { return customFont(TextStyle::caption, FontWeight::semibold); }
double symbolSize() { return ZelCore::FontSizeManager::scaledSize(TextStyle::caption); }
}  // namespace

bool TaskFlagsView::isScheduledTimePassed(const ZelCore::TaskDo& task, Platform::Date now) {
  if (task.done) return false;
  if (task.projectID == "completed" || task.projectID == "deleted") return false;
  // The dereference below relies on this check. The end itself counts as passed: a range ending at
  // 10:00 is reported from 10:00 sharp.
  if (!hasTimedRange(task)) return false;
  return *task.endDate <= now;
}

TaskFlagsView::Content TaskFlagsView::content(const ZelCore::TaskDo& task, Platform::Date now,
                                              const Platform::Calendar& calendar) {
  Content out;
  out.tags = !task.tags.empty();
  out.timePassed = isScheduledTimePassed(task, now);
  if (task.projectID != "completed" && task.reminder) {
    Reminder r;
    const Platform::Date at = *task.reminder;
    // For a repeating task the stored reminder date is not compared with the present or turned
    // into text; only the bell is shown.
    if (task.isRepeating.value_or(false)) {
      r.bellOnly = true;
    } else {
      // With now at Tuesday 09:00, a reminder for 08:00 that day is red with its time alone, and
      // one for Monday 08:00 is red with a day label too. One for Wednesday 08:00 is grey and
      // shows only its time, without the day.
      r.red = at < now;
      if (r.red && !calendar.isDateInSameDayAs(at, now)) r.day = ZelCore::relativeDayLabel(at, now, calendar);
      r.time = ZelCore::timeString(at, calendar);
    }
    out.reminder = r;
  }
  if (task.projectID != "completed" && task.deadline) {
    const std::string text = ZelCore::DeadlineDisplayFormatter::text(*task.deadline, now, calendar);
    // A deadline for which the formatter gives no text gets no marker at all, not a flag standing
    // alone.
    if (!text.empty()) {
      // Whole days are compared, so a deadline today at 18:00 is already red at 09:00, while one
      // at 00:00 tomorrow is still grey.
      out.deadline = Deadline{.text = text,
                              .red = calendar.startOfDay(*task.deadline) <= calendar.startOfDay(now)};
    }
  }
  return out;
}

TaskFlagsView::TaskFlagsView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const double side = symbolSize();
  const UI::TextStyle textStyle{.font = flagFont(), .fixedSize = true};
  // Building the box fills in the leaf pointers and leaves every marker hidden, so the tints and
  // the first render must follow it.
  box_ = UI::Box::make(
      this,
      hstack({.spacing = TaskRowLook::contentSpacing},
             symbol("tag", {.size = side}).into(tag_).key("tag").hidden(),
             symbol("clock", {.size = side})
                 .into(clock_)
                 .accessibility({.label = QStringLiteral("Scheduled time has passed")})
                 .key("clock")
                 .hidden(),
             hstack({.spacing = itemSpacing},
                    text({}, textStyle)
                        .into(reminderDay_)
                        .padding(UI::Edges::vertical, textPadding)
                        .padding(UI::Edges::leading, dayLeading)
                        .key("reminderDay")
                        .hidden(),
                    text({}, textStyle)
                        .into(reminderTime_)
                        .padding(UI::Edges::vertical, textPadding)
                        .padding(UI::Edges::trailing, textPadding)
                        .key("reminderTime")
                        .hidden(),
                    symbol("bell", {.size = side}).into(bell_))
                 .key("reminder")
                 .hidden(),
             hstack({.spacing = itemSpacing}, symbol("flag.checkered", {.size = side}).into(flag_),
                    text({}, textStyle).into(deadline_).padding(textPadding))
                 .key("deadline")
                 .hidden()));
  tint(*tag_, DC::gray());
  tint(*clock_, DC::red());
  render(UI::Transaction::none());
}

TaskFlagsView::~TaskFlagsView() = default;

void TaskFlagsView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  render(tx);
}

void TaskFlagsView::render(const UI::Transaction& tx) {
  const Content next = content(props_.task, Platform::Dependency<Platform::DateKey>{}()());
  // The first call has to run to the end even when there is nothing to show, because the last
  // lines are what hide the whole view.
  if (rendered_ && next == shown_) return;
  rendered_ = true;
  shown_ = next;
  box_->item("tag")->setShown(shown_.tags, tx);
  box_->item("clock")->setShown(shown_.timePassed, tx);
  box_->item("reminder")->setShown(shown_.reminder.has_value(), tx);
  // Without a reminder its texts and colours are left as they were; hiding the group above covers
  // them.
  if (shown_.reminder) {
    const auto& r = *shown_.reminder;
    const auto colour = r.red ? DC::red() : DC::gray();
    reminderDay_->setText(QString::fromStdString(r.day.value_or("")));
    reminderTime_->setText(QString::fromStdString(r.time));
    box_->item("reminderDay")->setShown(r.day.has_value(), tx);
    box_->item("reminderTime")->setShown(!r.bellOnly, tx);
    // Grey is set as explicitly as red, since a leaf may still carry the red of earlier content.
    tint(*reminderDay_, colour, tx);
    tint(*reminderTime_, colour, tx);
    tint(*bell_, colour, tx);
  }
  box_->item("deadline")->setShown(shown_.deadline.has_value(), tx);
  if (shown_.deadline) {
    const auto colour = shown_.deadline->red ? DC::red() : DC::gray();
    deadline_->setText(QString::fromStdString(shown_.deadline->text));
    tint(*flag_, colour, tx);
    tint(*deadline_, colour, tx);
  }
  // An optional counts as true here when it holds a value, so one marker is enough to keep the
  // view visible.
  setVisible(shown_.tags || shown_.timePassed || shown_.reminder || shown_.deadline);
  updateGeometry();
}

// Sets the fonts directly, because render would return early when the content has not changed.
void TaskFlagsView::textScaleChanged() {
  for (auto* leaf : {reminderDay_, reminderTime_, deadline_}) leaf->setFont(flagFont());
}

}  // namespace Vorna
