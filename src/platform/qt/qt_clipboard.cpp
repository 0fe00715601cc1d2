#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/qt_text.h"

namespace koropon {

std::u16string QtClipboard::GetText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return {};
  // text() gives only a text/plain offer; images, file lists and other data read as empty.
  return ToU16(clipboard->text(QClipboard::Clipboard));
}

void QtClipboard::SetText(const std::u16string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return;
  clipboard->setText(ToQString(text), QClipboard::Clipboard);
}

}  // namespace koropon
