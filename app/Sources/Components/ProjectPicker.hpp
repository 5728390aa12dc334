#pragma once

// The list a task's project is chosen from, shown in a selector panel: the built-in lists first
// ("Today", Inbox, Completed, Deleted as asked), then each area that has open projects, under its
// icon and name, areas and projects by their index. A search text keeps only the rows whose title
// contains it, and leaves out the areas it empties. Choosing a row marks it, hands the project to
// the owner and closes the panel.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class PickerListView;

class ProjectPicker final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<std::string> selectedProjectID;
    bool showToday = false;
    bool showCompleted = false;
    bool showDeleted = false;
    std::string searchText;
    std::function<void(const ZelCore::Project&)> onProjectSelected;
  };
  // One line of the list: an area's header, or a project's row.
  struct Entry {
    std::optional<ZelCore::Area> area;      // a header
    std::optional<ZelCore::Project> project;  // a row
  };
  static constexpr double width = 180;
  static constexpr double maxHeight = 320;

  explicit ProjectPicker(Props props, QWidget* parent = nullptr);
  ~ProjectPicker() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The "Today" entry: made on the spot, stored nowhere.
  static ZelCore::Project todayProject();
  static std::vector<Entry> entries(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                                    const Platform::IdentifiedArray<ZelCore::Project>& projects, const Props& props);

  PickerListView& list() const { return *list_; }

 private:
  void apply(const Platform::UI::Transaction& tx);
  void selectProject(const ZelCore::Project& project);

  Props props_;
  std::optional<std::string> selected_;
  PickerListView* list_ = nullptr;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::Area>> areas_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> projects_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
