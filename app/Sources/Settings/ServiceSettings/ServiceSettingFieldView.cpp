/*
 * Shows one setting as a label, a text entry and a refusal line that stays hidden until there is a
 * reason to show. Data comes in through setProps and render; user input goes out through the
 * onEdit, onCommit and onRevert callbacks, and no value is stored here. Typing and Return arrive
 * through the EditorTextField callbacks, while Escape and loss of focus are caught by an event
 * filter on the inner entry. An owner that is being destroyed calls stopReporting first.
 */
#include "app/Sources/Settings/ServiceSettings/ServiceSettingFieldView.hpp"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double fieldLineSpacing = 4;
}  // namespace

// The appearance is looked up from the owner at each paint, so no colour is kept between paints.
void ServiceSettingFieldView::paintEntrySurface(QPainter& painter, const QRectF& rect, const QWidget& owner) {
  RoundedBackground{.backgroundColor = DC::background(), .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::control,
                    .showBorder = true}
      .paint(painter, rect, Theme::appearanceOf(&owner));
}

ServiceSettingFieldView::ServiceSettingFieldView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The tree fills label_, field_ and refusal_ as it is built, so nothing may use them before this
  // statement ends. The key "refusal" is how render and showsRefusal find that row again; the
  // strings must stay the same.
  box_ = UI::Box::make(
      this, vstack({.spacing = fieldLineSpacing, .alignment = UI::Alignment::fill},
                   control(settingsLabel(settingsText(props_.label))).into(label_),
                   control(field_, EditorTextField::Props{.field = FieldType::title,
                                                          .placeholder = props_.placeholder,
                                                          .sourceText = props_.text})
                       .background([this](QPainter& painter, const QRectF& rect) { paintEntrySurface(painter, rect, *this); })
                       .maxSize(UI::infinity),
                   control(settingsLabel({}, true)).into(refusal_).key("refusal").hidden().maxSize(UI::infinity)));
  tint(*label_, DC::gray());
  tint(*refusal_, DC::red());
  UI::Accessibility::set(*refusal_, {.role = QAccessible::AlertMessage});
  // The filter sits on the inner entry, not on field_, because the entry is the widget that
  // receives the keys and the focus events.
  field_->entry().installEventFilter(this);
  textScaleChanged();
  render(UI::Transaction::none());
}

ServiceSettingFieldView::~ServiceSettingFieldView() = default;

void ServiceSettingFieldView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  render(tx);
}

// Both halves are needed: removing the filter stops the commit on focus loss, and clearing the
// callbacks silences typing and Return, which come through field_. A later setProps would bring
// the callbacks back.
void ServiceSettingFieldView::stopReporting() {
  field_->entry().removeEventFilter(this);
  props_.onEdit = nullptr;
  props_.onCommit = nullptr;
  props_.onRevert = nullptr;
}

bool ServiceSettingFieldView::showsRefusal() const { return box_->item("refusal")->shown(); }

void ServiceSettingFieldView::render(const UI::Transaction& tx) {
  // The two lambdas look in props_ when they are called instead of copying the callbacks, so a
  // callback cleared by stopReporting is not reached through them.
  field_->setProps({.field = FieldType::title,
                    .placeholder = props_.placeholder,
                    .sourceText = props_.text,
                    .onChange = [this](const std::string& text) {
                      if (props_.onEdit) props_.onEdit(text);
                    },
                    .onSubmit = [this](const std::string&) {
                      if (props_.onCommit) props_.onCommit();
                    }},
                   tx);
  // Named by its label: the placeholder is only the default value.
  field_->entry().setAccessibleName(settingsText(props_.label));
  const QString refusal = props_.refusal ? QString::fromStdString(*props_.refusal) : QString();
  // Must be worked out before setText below, while the label still holds the previous reason. A
  // screen reader is alerted when a reason appears or changes; rendering again with the same
  // reason stays silent, and an empty one just hides the row.
  const bool announce = !refusal.isEmpty() && refusal_->text() != refusal;
  refusal_->setText(refusal);
  refusal_->setAccessibleName(refusal);
  box_->item("refusal")->setShown(!refusal.isEmpty(), tx);
  if (announce) {
    QAccessibleEvent event(refusal_, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
  }
}

bool ServiceSettingFieldView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &field_->entry()) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      // clearFocus delivers FocusOut to this same filter before it returns. The flag keeps that
      // event from committing an edit that is being thrown away.
      reverting_ = true;
      if (props_.onRevert) props_.onRevert();
      // Puts the stored text straight into a line edit as well as asking the owner to revert. For
      // an entry of another type the cast gives null and the owner's next setProps has to bring
      // the text back.
      if (auto* line = qobject_cast<QLineEdit*>(&field_->entry())) line->setText(QString::fromStdString(props_.stored));
      field_->entry().clearFocus();
      reverting_ = false;
      return true;  // the field takes the key: the window stays open
    }
    // Return followed by leaving the field commits twice. The second time the feature finds the
    // value equal to the stored one and writes nothing. The event is not consumed, so the entry
    // still handles its own loss of focus.
    if (event->type() == QEvent::FocusOut && !reverting_ && props_.onCommit) props_.onCommit();
  }
  return ControlWidget::eventFilter(watched, event);
}

void ServiceSettingFieldView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  textScaleChanged();  // the appearance is known once the view sits in its window
}

void ServiceSettingFieldView::textScaleChanged() {
  // Changes a copy of the entry's palette, so the roles other than the placeholder colour keep
  // their values.
  QPalette palette = field_->entry().palette();
  palette.setColor(QPalette::PlaceholderText, color(DC::gray()));
  field_->entry().setPalette(palette);
  label_->setFont(customFont(ZelCore::TextStyle::subheadline));
  refusal_->setFont(customFont(ZelCore::TextStyle::footnote));
}

}  // namespace Vorna
