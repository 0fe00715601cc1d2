/*
 * Shows a message and returns only once it is closed; exec runs a nested event loop meanwhile.
 */
#include "platform/qt/qt_message_box.h"

#include <QMessageBox>

#include "platform/qt/qt_text.h"

namespace koropon {

void QtMessageBox::Show(const std::u16string& text, const std::u16string& title) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace koropon
