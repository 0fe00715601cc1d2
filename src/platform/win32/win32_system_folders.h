#pragma once
// The Windows, system and temporary folders and the shell's special folders.
#include <cstdint>
#include <string>

#include "platform/win32/win32_api.h"
#include "ports/system_folders.h"

namespace koropon {

// The file-system path of the shell's special folder `csidl`; empty for a folder without one
// (the Control Panel) or a number the shell does not know.
std::u16string ShellFolderPath(HWND owner, int csidl);

// The user's application-data folder (%APPDATA%), named without checking that it is there
// and without the shell's item lists, which load COM: it is asked for at every start.
std::u16string UserAppDataPath();

class Win32SystemFolders : public SystemFolders {
 public:
  // `owner` is the window for any message the shell shows while it resolves a folder.
  explicit Win32SystemFolders(HWND owner) : owner_(owner) {}
  // The main window made anew (the shell took the old one with it).
  void SetOwner(HWND owner) { owner_ = owner; }

  std::u16string WindowsFolder() override;
  std::u16string SystemFolder() override;
  std::u16string TempFolder() override;
  std::u16string SpecialFolder(KnownFolder folder) override;

 private:
  HWND owner_;
};

}  // namespace koropon
