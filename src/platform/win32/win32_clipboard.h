#pragma once
// The clipboard's text as CF_UNICODETEXT; without text, the first file of a CF_HDROP list
// (files copied in Explorer) as its path.
#include <string>

#include "platform/win32/win32_api.h"
#include "ports/clipboard.h"

namespace koropon {

class Win32Clipboard : public Clipboard {
 public:
  // Another program may hold the clipboard open for a moment: a few short tries, then the
  // read gives empty text and the write is skipped, rather than the menu command hanging.
  static constexpr int kOpenTries = 5;
  static constexpr DWORD kRetryDelayMs = 5;

  // `owner` becomes the clipboard's owner on a write (a write without one fails).
  explicit Win32Clipboard(HWND owner) : owner_(owner) {}
  // The main window made anew (the shell took the old one with it).
  void SetOwner(HWND owner) { owner_ = owner; }

  std::u16string GetText() override;
  void SetText(const std::u16string& text) override;

 private:
  bool Open();
  HWND owner_;
};

}  // namespace koropon
