#pragma once
// The shell's folder picker, SHBrowseForFolderW.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32/win32_api.h"
#include "ports/folder_picker.h"

namespace koropon {

// The shell may end a folder's path with `\` (Wine does for the documents folder); the
// caption rule reads the leaf name, so only a drive root keeps it.
std::u16string WithoutTrailingSeparator(std::u16string path);

class Win32FolderPicker : public FolderPicker {
 public:
  // `owner` is the hidden main window; the picker is modal to it.
  explicit Win32FolderPicker(HWND owner) : owner_(owner) {}
  // The main window made anew (the shell took the old one with it).
  void SetOwner(HWND owner) { owner_ = owner; }

  // While a picker is open (a tray menu still works then), a second request brings the open
  // picker to the front and answers "cancelled" instead of stacking a second one.
  std::optional<std::u16string> Browse(const std::u16string& title) override;
  // The open picker's window, or null.
  HWND OpenPickerWindow() const;

 private:
  HWND owner_;
  bool open_ = false;
};

}  // namespace koropon
