#include "platform/win32/win32_system_folders.h"

#include <string>

#include "platform/win32/win32_text.h"

namespace koropon {

namespace {

// The directory functions give the length they wrote, or the size they need when the
// buffer is too small: one retry with that size covers a folder longer than MAX_PATH.
template <typename Lookup>
std::u16string ReadFolder(Lookup lookup) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = lookup(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return FromWide(buffer.c_str(), length);
    buffer.assign(length + 1, L'\0');
  }
  return {};
}

}  // namespace

std::u16string Win32SystemFolders::WindowsFolder() {
  return ReadFolder(
      [](wchar_t* buffer, DWORD size) -> DWORD { return GetWindowsDirectoryW(buffer, size); });
}

std::u16string Win32SystemFolders::SystemFolder() {
  return ReadFolder(
      [](wchar_t* buffer, DWORD size) -> DWORD { return GetSystemDirectoryW(buffer, size); });
}

std::u16string Win32SystemFolders::TempFolder() {
  return ReadFolder([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

namespace {

// The shell's special-folder number (CSIDL) of each folder.
int ShellNumber(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::Documents:
      return CSIDL_PERSONAL;
    case KnownFolder::Favorites:
      return CSIDL_FAVORITES;
    case KnownFolder::Startup:
      return CSIDL_STARTUP;
    case KnownFolder::Fonts:
      return CSIDL_FONTS;
    case KnownFolder::SendTo:
      break;
  }
  return CSIDL_SENDTO;
}

}  // namespace

std::u16string ShellFolderPath(HWND owner, int csidl) {
  std::wstring buffer(MAX_PATH, L'\0');
  LPITEMIDLIST items = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(owner, csidl, &items)) && items != nullptr)
    SHGetPathFromIDListW(items, buffer.data());
  ILFree(items);  // the shell's own allocator: no need to load COM for it
  // A buffer the shell wrote nothing into (a folder with no file-system path) stays empty.
  return FromWide(buffer.c_str());
}

std::u16string UserAppDataPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr,
                              SHGFP_TYPE_CURRENT, buffer.data())))
    return {};
  return FromWide(buffer.c_str());
}

std::u16string Win32SystemFolders::SpecialFolder(KnownFolder folder) {
  return ShellFolderPath(owner_, ShellNumber(folder));
}

}  // namespace koropon
