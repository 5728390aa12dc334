#pragma once

// The desktop's appearance settings, read through the desktop portal's Settings interface and
// followed live: the colour scheme (light or dark) and whether animations are reduced (GNOME's
// enable-animations, KDE's AnimationDurationFactor of 0). Without a session bus or portal the
// colour scheme falls back to the application palette. VORNA_REDUCE_MOTION=1 forces reduced
// motion. The reduced-motion value is handed to the Animator.

#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace Platform::UI {

enum class ColorScheme { light, dark };

class DesktopSettings final : public QObject {
  Q_OBJECT
 public:
  // The settings of the application (made on first use, owned by the application object).
  static DesktopSettings& shared();
  // Settings read from and followed on the bus at `address` instead of the session bus (a private
  // bus with a stand-in portal).
  static std::unique_ptr<DesktopSettings> onBus(const QString& address);
  ~DesktopSettings() override;

  ColorScheme colorScheme() const { return scheme_; }
  bool reduceMotion() const { return reduceMotion_; }
  bool portalAvailable() const { return portal_; }

  // The portal's "color-scheme" value (0 no preference, 1 dark, 2 light), the palette deciding
  // when there is no preference.
  static ColorScheme schemeFrom(std::optional<unsigned> portalValue, const QPalette& palette);
  // Reduced motion from one portal setting, or nullopt when the setting says nothing about it.
  static std::optional<bool> reduceMotionFrom(const QString& nameSpace, const QString& key, const QVariant& value);

 signals:
  void colorSchemeChanged(Platform::UI::ColorScheme scheme);
  void reduceMotionChanged(bool on);

 public:
  // One setting as the portal's SettingChanged signal reports it (the value in its variant).
  void settingChanged(const QString& nameSpace, const QString& key, const QVariant& value);

 private slots:
  void portalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  DesktopSettings(QObject* parent, const QString& busName);
  void read();
  void setScheme(ColorScheme s);
  void setReduceMotion(bool on);
  bool eventFilter(QObject* watched, QEvent* event) override;

  ColorScheme scheme_ = ColorScheme::light;
  std::optional<unsigned> portalScheme_;
  bool reduceMotion_ = false;
  bool forcedReduce_ = false;
  bool portal_ = false;
  QString busName_;  // empty: the session bus
};

}  // namespace Platform::UI
