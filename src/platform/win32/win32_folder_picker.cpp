/*
 * Runs the shell's modal folder dialog and turns the chosen item into a path. Browse keeps open_
 * set around the blocking call, whose message loop can lead back into Browse. The nested call then
 * looks the dialog up by its owner, raises it and returns nullopt.
 */
#include "platform/win32/win32_folder_picker.h"

#include <string>

#include "platform/win32/win32_com_apartment.h"
#include "platform/win32/win32_text.h"

namespace koropon {

namespace {

struct PickerSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindPicker(HWND window, LPARAM search_address) {
  auto* search = reinterpret_cast<PickerSearch*>(search_address);
  if (GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window)) {
    search->found = window;
    // FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

// The chosen item's path; MAX_PATH first, then room for a long path, which the plain call
// cannot return (it would store the folder as unset).
std::u16string PathOf(PCIDLIST_ABSOLUTE items) {
  std::wstring path(MAX_PATH, L'\0');
  if (SHGetPathFromIDListW(items, path.data())) return FromWide(path.c_str());
  path.assign(32768, L'\0');
  if (SHGetPathFromIDListEx(items, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT))
    return FromWide(path.c_str());
  // An item without a file system path ends here; Browse returns this empty text as a value, not
  // as nullopt.
  return {};
}

}  // namespace

std::u16string WithoutTrailingSeparator(std::u16string path) {
  // "C:\" has three characters and stays whole, while "C:\Work\" becomes "C:\Work".
  const bool drive_root = path.size() == 3 && path[1] == u':';
  if (path.size() > 1 && path.back() == u'\\' && !drive_root) path.pop_back();
  return path;
}

HWND Win32FolderPicker::OpenPickerWindow() const {
  if (!open_) return nullptr;
  PickerSearch search{owner_, nullptr};
  // Searches the calling thread's windows only, so call it on the thread that runs Browse.
  EnumThreadWindows(GetCurrentThreadId(), FindPicker, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::optional<std::u16string> Win32FolderPicker::Browse(const std::u16string& title,
                                                        std::uint32_t flags) {
  if (open_) {
    if (HWND picker = OpenPickerWindow()) SetForegroundWindow(picker);
    return std::nullopt;
  }
  std::wstring display_name(MAX_PATH, L'\0');  // the picker writes the item's name; unused
  BROWSEINFOW request{};
  request.hwndOwner = owner_;
  request.pidlRoot = nullptr;
  request.pszDisplayName = display_name.data();
  request.lpszTitle = Wide(title);
  request.ulFlags = flags;
  request.lpfn = nullptr;
  request.lParam = 0;

  ComApartment::Enter();  // the picker's new-style dialog needs it
  open_ = true;
  PIDLIST_ABSOLUTE items = SHBrowseForFolderW(&request);
  open_ = false;
  if (items == nullptr) return std::nullopt;
  std::u16string path = WithoutTrailingSeparator(PathOf(items));
  // The caller owns the returned list and frees it once PathOf has read it.
  ILFree(items);
  return path;
}

}  // namespace koropon
