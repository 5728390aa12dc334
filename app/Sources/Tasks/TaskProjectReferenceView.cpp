/*
 * Resolves a task to a project and draws it as one line, a symbol followed by a title in the
 * footnote font. New props and changes of the shared project list both end in render(), which
 * resolves the project again, keeps it in shown_ and hides the widget when there is none. The box
 * is built first, because render() writes through the icon and title pointers that it fills in.
 */
#include "app/Sources/Tasks/TaskProjectReferenceView.hpp"

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double iconSpacing = 4;
QFont lineFont() { return customFont(TextStyle::footnote, FontWeight::regular); }
bool isBaseID(const std::string& id) { return id == "inbox" || id == "completed" || id == "deleted"; }
}  // namespace

std::optional<ZelCore::Project> TaskProjectReferenceView::resolvedProject(
    const ZelCore::TaskDo& task, const Platform::IdentifiedArray<ZelCore::Project>& projects) {
  // A task with projectID "completed" and beforeDoneProjectID "p1" is looked up as "p1", the same
  // as an open task whose projectID is "p1".
  const bool done = task.projectID == "completed" || task.projectID == "deleted";
  const std::string& id = done ? task.beforeDoneProjectID : task.projectID;
  // Built-in ids are answered before the list is searched, so the Inbox resolves even when the
  // list holds no record of it.
  if (isBaseID(id)) return ZelCore::Project::makeBaseProject(id);
  if (const auto* project = projects.find(id)) return *project;
  return std::nullopt;
}

TaskProjectReferenceView::TaskProjectReferenceView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), allProjects_(SharedKeys::allProjects) {
  using namespace UI::Build;
  const double side = ZelCore::FontSizeManager::scaledSize(TextStyle::footnote);
  box_ = UI::Box::make(this, hstack({.spacing = iconSpacing}, symbol("folder", {.size = side}).into(icon_),
                                    text({}, {.font = lineFont()}).into(title_), spacer(0)));
  tint(*icon_, DC::lightGray());
  tint(*title_, DC::lightGray());
  // The selector reads props_ when it runs, not when it is bound, so it follows the task given by
  // the latest setProps().
  host_.bind(allProjects_,
             [this](const Platform::IdentifiedArray<ZelCore::Project>& projects) {
               return resolvedProject(props_.task, projects);
             },
             [this](const std::optional<ZelCore::Project>&, const UI::Transaction& tx) { render(tx); });
  render(UI::Transaction::none());
}

TaskProjectReferenceView::~TaskProjectReferenceView() = default;

void TaskProjectReferenceView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  render(tx);
}

void TaskProjectReferenceView::render(const UI::Transaction&) {
  shown_ = resolvedProject(props_.task, allProjects_.value());
  setVisible(shown_.has_value());
  if (!shown_) return;
  icon_->setName(shown_->icon);
  title_->setText(QString::fromStdString(shown_->title));
  updateGeometry();
}

void TaskProjectReferenceView::textScaleChanged() { title_->setFont(lineFont()); }

}  // namespace Vorna
