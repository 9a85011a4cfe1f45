// Must not compile: a module above the platform reaching for Qt.
#include <QWidget>

int main() {
  QWidget* widget = nullptr;
  return widget != nullptr;
}
