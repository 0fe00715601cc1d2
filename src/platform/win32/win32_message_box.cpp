#include "platform/win32/win32_message_box.h"

#include "platform/win32/win32_text.h"

namespace koropon {

void Win32MessageBox::Show(const std::u16string& text, const std::u16string& title) {
  // No owner: the refused second instance has no window of its own.
  MessageBoxW(nullptr, Wide(text), Wide(title), MB_OK);
}

}  // namespace koropon
