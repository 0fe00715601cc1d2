#include "platform/win32/win32_clipboard.h"

#include <algorithm>
#include <cstring>

#include "ports/log.h"

namespace koropon {

bool Win32Clipboard::Open() {
  for (int attempt = 1; attempt <= kOpenTries; ++attempt) {
    if (OpenClipboard(owner_)) return true;
    if (attempt < kOpenTries) Sleep(kRetryDelayMs);
  }
  return false;
}

std::u16string Win32Clipboard::GetText() {
  if (!Open()) {
    LogFailure(LogArea::Clipboard, u"the clipboard stayed busy; read as empty");
    return {};
  }
  std::u16string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      // Another program's data need not end with a NUL: read no further than its block.
      const SIZE_T capacity = GlobalSize(data) / sizeof(char16_t);
      text.assign(chars, std::find(chars, chars + capacity, u'\0'));
      GlobalUnlock(data);
    }
  } else if (HANDLE files = GetClipboardData(CF_HDROP)) {
    // Files copied in Explorer: the first one counts as its path.
    const UINT length = DragQueryFileW(static_cast<HDROP>(files), 0, nullptr, 0);
    if (length > 0) {
      std::wstring path(length + 1, L'\0');
      const UINT got = DragQueryFileW(static_cast<HDROP>(files), 0, path.data(), length + 1);
      text.assign(path.begin(), path.begin() + std::min(got, length));
    }
  }
  CloseClipboard();
  return text;
}

void Win32Clipboard::SetText(const std::u16string& text) {
  if (!Open()) {
    LogFailure(LogArea::Clipboard, u"the clipboard stayed busy; the text was not copied");
    return;
  }
  if (EmptyClipboard()) {
    const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* target = GlobalLock(block)) {
        std::memcpy(target, text.c_str(), bytes);
        GlobalUnlock(block);
        // On success the clipboard owns the block; otherwise it is still ours to free.
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
      } else {
        GlobalFree(block);
      }
    }
  }
  CloseClipboard();
}

}  // namespace koropon
