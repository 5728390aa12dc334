#pragma once

// One project's group in a Today list: a header with the project's icon and title in its colour,
// over the project's task rows. Depends on nothing but the list it is given.

#include "app/Sources/DayTasks/ProjectTasksList.hpp"
#include "app/Sources/Today/TodayListWidget.hpp"
#include "app/Sources/Today/TodayTaskRows.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ProjectTasksListView final : public TodayListWidget {
  Q_OBJECT
 public:
  struct Props {
    ProjectTasksList tasksList;
  };
  explicit ProjectTasksListView(Props props, QWidget* parent = nullptr);
  ~ProjectTasksListView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  const ProjectTasksList& tasksList() const { return props_.tasksList; }
  TodayTaskRows::List& rows() const { return *rows_; }

 protected:
  void textScaleChanged() override;

 private:
  void render(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  TodayTaskRows::List* rows_ = nullptr;
};

}  // namespace Vorna
