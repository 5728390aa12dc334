#pragma once

// The event editor's location panel: a search field and, below it, the hint (or, with no place
// server set up, the note that suggestions are not set up), or the typed text itself followed by
// the place suggestions of a LocationService. Choosing a row, or Return in the field, hands the
// owner a location titled with the chosen text; the field's clear button calls onClear. The field
// has the focus when the panel comes on screen.

#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/LocationSearchCompletions.hpp"
#include "platform/CalendarStore/StoreStructuredLocation.hpp"
#include "platform/UI/FocusBinding.hpp"
#include "platform/UI/KeyedList.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}

namespace Vorna {

class EditorTextField;
class LocationService;
class PickerButton;

class LocationSuggestionListView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string search;  // the text the panel opens with
    std::function<void(const Platform::StoreStructuredLocation&)> onLocationSelected;
    std::function<void()> onClear;
  };

  static constexpr double maxHeight = 360;

  explicit LocationSuggestionListView(Props props, QWidget* parent = nullptr);
  ~LocationSuggestionListView() override;

  const std::string& search() const { return search_; }
  EditorTextField& field() const { return *field_; }
  // The rows as listed: the typed text first, then the suggestions' titles.
  std::vector<std::string> rowTitles() const;
  PickerButton* row(std::size_t index) const;
  // The line shown in place of the rows, or empty.
  QString note() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    std::string id;
    std::string title;
    std::string subTitle;
  };
  void searchChanged(const std::string& text);
  void refresh(const Platform::UI::Transaction& tx);
  void choose(const std::string& title);
  std::vector<Row> rows() const;

  Props props_;
  std::string search_;
  std::unique_ptr<LocationService> service_;
  Platform::UI::FocusBinding<FieldType> focus_{*this};
  EditorTextField* field_ = nullptr;
  Platform::UI::KeyedList<Row, PickerButton>* list_ = nullptr;
  Platform::UI::TextLeaf* note_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
