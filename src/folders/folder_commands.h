#pragma once
// The commands of the folder menu and the help entry.
#include <array>
#include <cstdint>
#include <string>

#include "folders/folder_check.h"
#include "settings/settings_store.h"
#include "tray/application.h"

namespace koropon {

inline constexpr int kFolderCount = 14;
inline constexpr std::int16_t kClipboardFolderIndex = 13;
using FolderPaths = std::array<std::u16string, kFolderCount>;

// The three option marks as they stand at the moment of a click.
struct OptionMarks {
  bool explorer = false;     // エクスプローラで開く
  bool copy_path = false;    // フルパスをコピー
  bool always_open = false;  // いつでもフォルダを開く
};

// Entry 13: the folder of the path on the clipboard.
std::u16string ClipboardFolder(const std::u16string& clipboard_text, char16_t separator);

// The notification for a folder the open check refused: the reason and the path (its first
// 120 characters), or that there was no folder at all.
std::u16string RefusalMessage(const std::u16string& path, FolderAnswer answer);

class FolderCommands {
 public:
  FolderCommands(const AppContext& app, SettingsStore& store, Ports ports);

  // All fourteen entries for a click on entry `chosen`, in index order, afresh. The
  // clipboard is read only when its own entry (13) is chosen: no other entry waits for a
  // clipboard owner; entry 13 stays empty otherwise.
  FolderPaths BuildFolderPaths(std::int16_t chosen);
  // The folder command for entry `index` (0..13) of the folder menu.
  void OpenFolder(std::int16_t index, const OptionMarks& marks);
  // The Control Panel (3) or the Recycle Bin (10); other indexes do nothing.
  void OpenShellFolder(std::int16_t index);
  // Opens お読み.txt in the program directory.
  void OpenHelp();
  // The tray icon is gone for good (exit): a folder command still pausing must not bring
  // its image back.
  void ReleaseTray() { tray_released_ = true; }

 private:
  const AppContext& app_;
  SettingsStore& store_;
  Ports ports_;
  bool tray_released_ = false;
};

}  // namespace koropon
