#pragma once

#include <QMainWindow>

namespace Vorna {

// The program's one window. Features place their views in it as they are built.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int minimumWidth = 1000;
  static constexpr int minimumHeight = 600;

  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace Vorna
