#pragma once

// The scrolling list of the list pickers (time, project, calendar): section headers and picker
// rows in one column, on a panel of a given width, either fixed in height or at most so high, its
// edges faded and its indicators hidden. The panel grows with the text scale so that no label is
// clipped. The rows are one Tab stop (entered on `focusEntry`, else the first row) and the arrows
// move between them, passing over the headers.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Geometry.hpp"

class QLabel;

namespace Platform::UI {
class KeyedGrid;
class ScrollView;
}  // namespace Platform::UI

namespace Vorna {

class ScrollGradientOverlay;

class PickerListView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Header {
    QString title;  // shown verbatim
    std::optional<std::string> icon;
    ZelCore::TextStyle style = ZelCore::TextStyle::headline;
    Platform::UI::Insets padding{};
    bool operator==(const Header&) const = default;
  };
  struct Item {
    std::string key;                // unique in the list
    std::optional<Header> header;   // a header, else a row
    PickerButton::Props row;
  };
  struct Props {
    std::vector<Item> items;
    double width = 180;
    std::optional<double> fixedHeight;  // else as tall as the rows, up to maxHeight
    double maxHeight = 320;
    Platform::UI::Insets contentPadding{};
    std::optional<std::string> focusEntry;
    // Shown instead of an empty list.
    std::optional<QString> emptyText;
  };
  explicit PickerListView(Props props, QWidget* parent = nullptr);
  ~PickerListView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The keys in order, headers included.
  std::vector<std::string> keys() const;
  PickerButton* row(const std::string& key) const;
  QWidget* item(const std::string& key) const;
  Platform::UI::KeyedGrid& grid() const { return *grid_; }
  Platform::UI::ScrollView& scrollView() const { return *scroll_; }
  bool showsEmptyText() const;
  // Scrolls without animation so that the item is centred in the list.
  void centre(const std::string& key);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class HeaderView;
  void apply(const Platform::UI::Transaction& tx);
  double scale() const;

  Props props_;
  Platform::UI::ScrollView* scroll_ = nullptr;
  Platform::UI::KeyedGrid* grid_ = nullptr;
  ScrollGradientOverlay* fade_ = nullptr;
  QLabel* empty_ = nullptr;
};

}  // namespace Vorna
