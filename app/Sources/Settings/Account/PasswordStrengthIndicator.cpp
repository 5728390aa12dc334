/*
 * Shows a password's rating as a coloured bar, a verdict line and three rows of checks. The rating
 * arrives finished in the props; apply passes it on to the two animated values behind the bar, to
 * the labels and to the symbols. The Box calls paintBar for the bar, which reads the current
 * animated values, so the fill can move between two ratings.
 */
#include "app/Sources/Settings/Account/PasswordStrengthIndicator.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Level = PasswordStrength::Level;
using ZelCore::TextStyle;

namespace {
// The order is shared with criterionMet and with the rows in symbols_ and texts_: index 1 is the
// number check in each. Reordering one means reordering the others.
constexpr const char* criterionKeys[] = {"5 characters minimum", "one number", "one uppercase character"};

QString indicatorText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }
std::unique_ptr<QLabel> indicatorLabel(bool wraps = true) {
  auto made = std::make_unique<QLabel>();
  made->setWordWrap(wraps);
  return made;
}

bool criterionMet(const PasswordStrength& strength, std::size_t row) {
  switch (row) {
    case 0: return strength.hasMinCharacters;
    case 1: return strength.hasNumber;
    default: return strength.hasUppercaseChar;
  }
}
}  // namespace

PasswordStrengthIndicator::PasswordStrengthIndicator(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Each call fills symbols_[i] and texts_[i], so it has to run for all three rows before apply
  // uses them. The cross set here is provisional; apply sets symbol, text and colour.
  const auto row = [this](std::size_t i) {
    return hstack({.spacing = criteriaSpacing, .alignment = UI::Alignment::center},
                  control(symbols_[i], ZelIcon::Props{.imageName = "xmark.circle", .style = TextStyle::footnote}),
                  // A check is a few words on one line: a wrapping label beside the symbol is
                  // measured at its own preferred width, two lines high, and spaced the rows apart.
                  control(indicatorLabel(false)).into(texts_[i]).maxSize(UI::infinity))
        .maxSize(UI::infinity);
  };
  // The bar's painter reads fill_ and fillColour_, which are created just after the Box because
  // they need it; both must exist before the first paint.
  box_ = UI::Box::make(
      this, vstack({.spacing = spacing, .alignment = UI::Alignment::leading},
                   shape([this](QPainter& p, const QRectF& r) { paintBar(p, r); })
                       .frame(std::nullopt, barHeight)
                       .maxSize(UI::infinity)
                       .key("bar"),
                   control(indicatorLabel()).into(verdict_).maxSize(UI::infinity),
                   vstack({.spacing = criteriaSpacing, .alignment = UI::Alignment::leading}, row(0), row(1), row(2))
                       .maxSize(UI::infinity)
                       .key("criteria")));
  // The Box draws the bar, so it is the one repainted while the fill glides.
  fill_ = std::make_unique<UI::Animated<double>>(box_, PasswordStrength::barLength(props_.strength.level));
  // Both values start at the initial rating, so the bar does not glide in from empty when the
  // indicator is created.
  fillColour_ = std::make_unique<UI::Animated<QColor>>(box_, color(levelColour(props_.strength.level)));
  textScaleChanged();
  apply(UI::Transaction::none());
}

PasswordStrengthIndicator::~PasswordStrengthIndicator() = default;

// The transaction is handed down to the bar's length and colour and to the showing of the rows.
void PasswordStrengthIndicator::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

ZelCore::ThemedColor PasswordStrengthIndicator::levelColour(Level level) {
  switch (level) {
    case Level::poor: return DC::red();
    case Level::medium: return DC::yellow();
    // Good and excellent share green; the bar's length, 0.75 against 1.0, and the verdict tell
    // them apart.
    case Level::good:
    case Level::excellent: return DC::green();
  }
  return DC::red();
}

// Computes the rows from the current props at each call and holds no state of its own, so apply
// and outside callers get the same result.
std::array<PasswordStrengthIndicator::Criterion, 3> PasswordStrengthIndicator::criteria() const {
  std::array<Criterion, 3> rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool met = criterionMet(props_.strength, i);
    rows[i] = {indicatorText(criterionKeys[i]), met ? "checkmark.circle" : "xmark.circle", met ? DC::green() : DC::red()};
  }
  return rows;
}

void PasswordStrengthIndicator::apply(const UI::Transaction& tx) {
  const Level level = props_.strength.level;
  fill_->set(PasswordStrength::barLength(level), tx);
  fillColour_->set(color(levelColour(level)), tx);
  // The level's name is localized first and then put into the localized sentence: medium gives
  // "Password strength: Medium" when no translation is found.
  const QString verdict =
      indicatorText(LocalizedStringKey("Password strength: %@", {indicatorText(std::string(PasswordStrength::label(level))).toStdString()}));
  verdict_->setText(verdict);
  verdict_->setAccessibleName(verdict);
  tint(*verdict_, levelColour(level));
  const auto rows = criteria();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    symbols_[i]->setProps({.imageName = rows[i].symbol, .style = TextStyle::footnote, .color = rows[i].colour});
    texts_[i]->setText(rows[i].text);
    texts_[i]->setAccessibleName(rows[i].text);
    tint(*texts_[i], rows[i].colour);
  }
  // The rows disappear from good upwards, where all checks are met. They stay at medium, although
  // a rating from PasswordStrength::rate passes all three there too.
  box_->item("criteria")->setShown(level == Level::poor || level == Level::medium, tx);
  box_->update();
}

bool PasswordStrengthIndicator::showsCriteria() const { return box_->item("criteria")->shown(); }

QRectF PasswordStrengthIndicator::barFrame() const { return box_->item("bar")->frame(); }

QRectF PasswordStrengthIndicator::criterionTextFrame(std::size_t row) const {
  const QLabel& text = *texts_.at(row);
  // at() throws for a row out of range. The label's origin is mapped into this widget's
  // coordinates, since its position is relative to its own parent.
  return QRectF(QRect(text.mapTo(this, QPoint(0, 0)), text.size()));
}

void PasswordStrengthIndicator::paintBar(QPainter& painter, const QRectF& frame) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const auto radii = UI::Shapes::CornerRadii::all(ZelCore::Radius::small);
  // The full-width track goes first, so the fill painted after it covers its left part.
  painter.fillPath(UI::Shapes::roundedRect(frame, radii), color(DC::border()));
  QRectF filled = frame;
  // Clamped so that a value outside 0 to 1 cannot draw beyond the track. With a frame 200 wide,
  // 0.75 gives a fill of 150 from the left edge.
  filled.setWidth(frame.width() * std::clamp(fill_->value(), 0.0, 1.0));
  painter.fillPath(UI::Shapes::roundedRect(filled, radii), fillColour_->value());
}

// Needs the verdict and row labels, so the constructor calls it after the Box is built. The
// symbols are not touched here.
void PasswordStrengthIndicator::textScaleChanged() {
  verdict_->setFont(customFont(TextStyle::footnote));
  for (QLabel* text : texts_) text->setFont(customFont(TextStyle::footnote));
}

}  // namespace Vorna
