/*
 * Shows one project's tasks under a header in the project's colour. The constructor builds the
 * widget tree once and keeps raw pointers to its icon, title and row list, and render fills those
 * same widgets from props_ afterwards. A changed list comes in through setProps, which renders
 * again, while a change of text scale touches just the title font.
 */
#include "app/Sources/Today/ProjectTasksListView.hpp"

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double listHeaderSpacing = 6;
constexpr double listHeaderTop = 12;
constexpr double listRowsInset = 4;
QFont listTitleFont() { return customFont(TextStyle::callout, FontWeight::semibold); }

// Falls back to the key itself when no localized text is found, so the name would then read
// "Project: %@" with its placeholder unfilled.
QString localizedWith(const char* key, const std::string& value) {
  return QString::fromStdString(LocalizedStringKey(key, {Platform::FormatArg(value)}).localizedText().value_or(key));
}
}  // namespace

ProjectTasksListView::ProjectTasksListView(Props props, QWidget* parent) : TodayListWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const double side = ZelCore::FontSizeManager::scaledSize(TextStyle::callout);
  auto rows = TodayTaskRows::make(false, listRowsInset);
  // The plain pointer has to be taken here, before the list is moved into the box below, because
  // render reaches the rows through it.
  rows_ = rows.get();
  box_ = UI::Box::make(
      this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                   hstack({.spacing = listHeaderSpacing, .alignment = UI::Alignment::center},
                          symbol("folder", {.size = side}).into(icon_).accessibility({.hidden = true}),
                          text({}, {.font = listTitleFont()}).into(title_), spacer(0))
                       .padding(UI::Edges::horizontal, ZelCore::SpacingManager::large)
                       .padding(UI::Edges::top, listHeaderTop),
                   control(std::unique_ptr<QWidget>(std::move(rows))).maxSize(UI::infinity).padding(UI::Edges::horizontal, listRowsInset)));
  // Runs last because render dereferences icon_, title_ and rows_, which are set by the statements
  // above.
  render(UI::Transaction::none());
}

ProjectTasksListView::~ProjectTasksListView() = default;

void ProjectTasksListView::setProps(Props props, const UI::Transaction& tx) {
  // Equality covers the id, the project and the tasks together, so the header is refreshed by the
  // same path as the rows.
  if (props.tasksList == props_.tasksList) {
    // The same tasks, perhaps picked from a newer read of the whole collection: the rows hold
    // copies, so the newer list is kept and the older collection it held can go.
    props_ = std::move(props);
    return;
  }
  // Stored before rendering, since render reads props_ and not its caller's argument.
  props_ = std::move(props);
  render(tx);
}

void ProjectTasksListView::render(const UI::Transaction& tx) {
  const ZelCore::Project& project = props_.tasksList.project;
  const ZelCore::ThemedColor tint = ZelCore::ThemedColor::same(ZelCore::Color::fromHex(project.color));
  icon_->setName(project.icon);
  this->tint(*icon_, tint);
  title_->setText(QString::fromStdString(project.title));  // the user's own title, never translated
  this->tint(*title_, tint);
  setAccessibleName(localizedWith("Project: %@", project.title));
  rows_->setAccessibleName(localizedWith("Tasks in %@", project.title));
  TodayTaskRows::apply(*rows_, props_.tasksList.tasks, false, tx);
  forgetHints();
  // The number of rows may have changed, so the parent layout is told to ask for the size hint
  // again.
  updateGeometry();
}

void ProjectTasksListView::textScaleChanged() { title_->setFont(listTitleFont()); }

}  // namespace Vorna
