#include "platform/qt/qt_lifetime.h"

#include <QApplication>

namespace koropon {

int QtLifetime::Run() {
  running_ = true;
  const int status = QApplication::exec();
  running_ = false;
  return status;
}

void QtLifetime::Quit() {
  // Before Qt's own loop runs (the refusal of a second instance shows its box in the load
  // step), quit() does nothing: the box's loop is left instead, and the start ends.
  if (!running_) {
    QCoreApplication::exit(0);
    return;
  }
  QCoreApplication::quit();
}

}  // namespace koropon
