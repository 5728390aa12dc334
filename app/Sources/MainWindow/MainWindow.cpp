#include "app/Sources/MainWindow/MainWindow.hpp"

#include <QWidget>

namespace Vorna {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Vorna"));
  setMinimumSize(minimumWidth, minimumHeight);
  resize(1200, 760);
  setCentralWidget(new QWidget(this));  // owned by the window
}

}  // namespace Vorna
