#pragma once

#include <memory>
#include <string>

#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Vorna {

class AboutCardButton;
class WhatsNewView;

// The about page: the version with the release notes behind it, and who makes the program.
class AboutPageView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double sectionSpacing = 32, titleSpacing = ZelCore::SpacingManager::defaultSpacing, thanksSpacing = ZelCore::SpacingManager::defaultPadding;
  struct Props {};
  explicit AboutPageView(Props props = {}, QWidget* parent = nullptr);
  ~AboutPageView() override;
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}

  // "(unknown version number)" for an empty version.
  static std::string versionText(const std::string& version);
  AboutCardButton* versionCard() const { return version_; }
  AboutCardButton* developerCard() const { return developer_; }
  // The release notes window while it is open.
  WhatsNewView* whatsNew() const;
  void openWhatsNew();

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* aboutTitle_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* developerTitle_ = nullptr;
  QLabel* thanks_ = nullptr;
  AboutCardButton* version_ = nullptr;
  AboutCardButton* developer_ = nullptr;
  std::unique_ptr<WhatsNewView> whatsNew_;
  Platform::Dependency<AppTrackerKey> appTracker_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
