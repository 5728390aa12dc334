#pragma once

// The Today pane's project selector: the all-projects board placed in exactly the space the pane
// gives it, at its top-leading corner, and laid out for that space's width whenever it changes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app/Sources/AllProjects/AllProjectsBoardSection.hpp"
#include "platform/UI/Transaction.hpp"

namespace Vorna {

class MacProjectsSelectorBoardController;

class TodayProjectSelectorView final : public QWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<AllProjectsBoardSection> sections;
    std::string selectedProjectID;
    std::function<void(const ZelCore::Project&)> onProjectSelected;
    std::function<void(const std::string& areaID)> onRequestEditArea;
  };
  explicit TodayProjectSelectorView(Props props, QWidget* parent = nullptr);
  ~TodayProjectSelectorView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  MacProjectsSelectorBoardController& board() const { return *board_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  std::unique_ptr<MacProjectsSelectorBoardController> board_;  // a child, filling this view
};

}  // namespace Vorna
